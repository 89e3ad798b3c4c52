// The weapon phone panel: fire, reload and aim requests and its visibility rules.
#include "input/player_weapon_mobile_input.h"

#include "core/events.h"
#include "player/player_behaviour.h"

namespace Gunward::UI {

using Norvik::Events;

// Sends fire, reload and aim requests as events and keeps the weapon panel in step with the
// player's state. Events that could bring the panel back go through ShowIfAllowed, which asks
// NeedShow about the current player, while events that end its use hide it at once. The panel
// stores no armed or driving flag of its own, so the answer depends on what the player reports at
// the moment an event arrives. Subscribe and Unsubscribe must stay matched.
void PlayerWeaponMobileInput::Subscribe() {
  Events::SceneLoaded.Subscribe(this, &PlayerWeaponMobileInput::OnSceneLoaded);
  Events::GamePaused.Subscribe(this, &PlayerWeaponMobileInput::OnGamePaused);
  Events::GameResumed.Subscribe(this, &PlayerWeaponMobileInput::OnGameResumed);
  Events::GameFinished.Subscribe(this, &PlayerWeaponMobileInput::OnGameFinished);
  Events::GameCompletd.Subscribe(this, &PlayerWeaponMobileInput::OnGameCompletd);
  Events::PlayerGetInVehicle.Subscribe(this, &PlayerWeaponMobileInput::OnPlayerGetInVehicle);
  Events::PlayerGetOutVehicle.Subscribe(this, &PlayerWeaponMobileInput::OnPlayerGetOutVehicle);
  Events::PlayerShowWeapon.Subscribe(this, &PlayerWeaponMobileInput::OnPlayerShowWeapon);
  Events::PlayerHideWeapon.Subscribe(this, &PlayerWeaponMobileInput::OnPlayerHideWeapon);
  Events::PlayerDropWeapon.Subscribe(this, &PlayerWeaponMobileInput::OnPlayerDropWeapon);
}

void PlayerWeaponMobileInput::Unsubscribe() {
  Events::SceneLoaded.Unsubscribe(this, &PlayerWeaponMobileInput::OnSceneLoaded);
  Events::GamePaused.Unsubscribe(this, &PlayerWeaponMobileInput::OnGamePaused);
  Events::GameResumed.Unsubscribe(this, &PlayerWeaponMobileInput::OnGameResumed);
  Events::GameFinished.Unsubscribe(this, &PlayerWeaponMobileInput::OnGameFinished);
  Events::GameCompletd.Unsubscribe(this, &PlayerWeaponMobileInput::OnGameCompletd);
  Events::PlayerGetInVehicle.Unsubscribe(this, &PlayerWeaponMobileInput::OnPlayerGetInVehicle);
  Events::PlayerGetOutVehicle.Unsubscribe(this, &PlayerWeaponMobileInput::OnPlayerGetOutVehicle);
  Events::PlayerShowWeapon.Unsubscribe(this, &PlayerWeaponMobileInput::OnPlayerShowWeapon);
  Events::PlayerHideWeapon.Unsubscribe(this, &PlayerWeaponMobileInput::OnPlayerHideWeapon);
  Events::PlayerDropWeapon.Unsubscribe(this, &PlayerWeaponMobileInput::OnPlayerDropWeapon);
}

// A missing player counts as a no, so a scene that loads before the player instance exists leaves
// the panel as it was until a later event asks again.
bool PlayerWeaponMobileInput::NeedShow() const {
  const PlayerBehaviour* player = PlayerBehaviour::instance.Get();
  return player && !player->IsDrivingVehicle() && !player->IsUnarmedMode();
}

// Only ever shows: when the answer is no, a visible panel is not hidden, so hiding needs its own
// event.
void PlayerWeaponMobileInput::ShowIfAllowed() {
  if (NeedShow()) Show();
}

// Runs once per frame of the hold, so this can send many requests for one press; any limit on the
// rate of fire has to sit with the listener.
void PlayerWeaponMobileInput::OnFireStay() {
  Events::FireRequested.Call();
}
void PlayerWeaponMobileInput::OnReloadClick() {
  Events::ReloadRequested.Call();
}
void PlayerWeaponMobileInput::OnAimActivateClick() {
  Events::AimActivateRequested.Call();
}

void PlayerWeaponMobileInput::OnSceneLoaded() {
  ShowIfAllowed();
}
void PlayerWeaponMobileInput::OnGamePaused() {
  Hide();
}
// The weapon may have been away before the pause, so resuming checks again instead of simply
// undoing the hide.
void PlayerWeaponMobileInput::OnGameResumed() {
  ShowIfAllowed();
}
void PlayerWeaponMobileInput::OnGameFinished() {
  Hide();
}
void PlayerWeaponMobileInput::OnGameCompletd() {
  Hide();
}
void PlayerWeaponMobileInput::OnPlayerGetInVehicle() {
  Hide();
}
// Leaving a car is not enough by itself: a player who gets out unarmed keeps the panel hidden
// until PlayerShowWeapon arrives.
void PlayerWeaponMobileInput::OnPlayerGetOutVehicle() {
  ShowIfAllowed();
}
// Still checked, so a weapon shown while the player is driving does not bring up the panel.
void PlayerWeaponMobileInput::OnPlayerShowWeapon() {
  ShowIfAllowed();
}
void PlayerWeaponMobileInput::OnPlayerHideWeapon() {
  Hide();
}
// Hides for whichever weapon was dropped; the argument is there to match the event's signature.
void PlayerWeaponMobileInput::OnPlayerDropWeapon(PlayerWeapon* /*weapon*/) {
  Hide();
}

}  // namespace Gunward::UI
