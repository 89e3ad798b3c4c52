// The on-foot phone panel: stick to InputController, buttons to request events, visibility.
#include "input/player_mobile_input.h"

#include "core/events.h"
#include "input/input_controller.h"
#include "player/player_behaviour.h"
#include "progress/my_audio_manager.h"
#include "progress/stored_keys.h"

namespace Gunward::UI {

using Norvik::Events;

// Copies the stick into the movement and run fields of InputController each frame, and turns the
// on-foot buttons into request events that other code acts on. Game and vehicle events decide when
// the panel shows, and OnEnable and OnDisable both leave neutral values behind. The movement
// fields are shared with VehicleMobileInput, so this panel gives way while the player drives.
// Subscribe and Unsubscribe must list the same handlers.
void PlayerMobileInput::Subscribe() {
  Events::SceneLoaded.Subscribe(this, &PlayerMobileInput::OnSceneLoaded);
  Events::GamePaused.Subscribe(this, &PlayerMobileInput::OnGamePaused);
  Events::GameResumed.Subscribe(this, &PlayerMobileInput::OnGameResumed);
  Events::GameFinished.Subscribe(this, &PlayerMobileInput::OnGameFinished);
  Events::GameCompletd.Subscribe(this, &PlayerMobileInput::OnGameCompletd);
  Events::PlayerGetInVehicle.Subscribe(this, &PlayerMobileInput::OnPlayerGetInVehicle);
  Events::PlayerGetOutVehicle.Subscribe(this, &PlayerMobileInput::OnPlayerGetOutVehicle);
}

void PlayerMobileInput::Unsubscribe() {
  Events::SceneLoaded.Unsubscribe(this, &PlayerMobileInput::OnSceneLoaded);
  Events::GamePaused.Unsubscribe(this, &PlayerMobileInput::OnGamePaused);
  Events::GameResumed.Unsubscribe(this, &PlayerMobileInput::OnGameResumed);
  Events::GameFinished.Unsubscribe(this, &PlayerMobileInput::OnGameFinished);
  Events::GameCompletd.Unsubscribe(this, &PlayerMobileInput::OnGameCompletd);
  Events::PlayerGetInVehicle.Unsubscribe(this, &PlayerMobileInput::OnPlayerGetInVehicle);
  Events::PlayerGetOutVehicle.Unsubscribe(this, &PlayerMobileInput::OnPlayerGetOutVehicle);
}

// Without a stick nothing is written, so the fields keep their last values rather than dropping to
// 0.
void PlayerMobileInput::Update() {
  VirtualJoystick* stick = joystick.Get();
  if (!stick) return;
  InputController::HorizontalMovement = stick->HorizontalValue();
  InputController::VerticalMovement = stick->VerticalValue();
  InputController::IsRun = stick->IsRun();
}

void PlayerMobileInput::OnEnable() {
  WriteNeutral();
}

void PlayerMobileInput::OnDisable() {
  // The stick's own disable may come after this one: let go of it first, then pass that on, so the
  // player does not keep walking on a stale stick after the panel went away.
  if (VirtualJoystick* stick = joystick.Get()) stick->Release();
  // Written directly as well, because Update is what normally carries the stick's values over and
  // it also does nothing when there is no stick.
  WriteNeutral();
  CanvasElement::OnDisable();
}

// Clears only the fields this panel writes; camera rotation and the hand brake belong to other
// panels.
void PlayerMobileInput::WriteNeutral() {
  InputController::HorizontalMovement = 0;
  InputController::VerticalMovement = 0;
  InputController::IsRun = false;
}

void PlayerMobileInput::OnCrouchClick() {
  Events::CrouchRequested.Call();
}
void PlayerMobileInput::OnJumpClick() {
  Events::JumpRequested.Call();
}

// The stored count is only read here: with 1 grenade the request goes out and the count is still 1
// on return, while with 0 the press ends at the error sound.
void PlayerMobileInput::OnGrenadeThrowDown() {
  const int grenades = StoredKeys::grenades.Get();
  if (grenades <= 0) {
    if (MyAudioManager* audio = MyAudioManager::For("Error")) audio->ErrorSound();
    return;
  }
  // The player spends the grenade when the throw really starts, so a refused request costs none.
  Events::GrenadeStartThrowRequest.Call();
}

// No record is kept of whether the press was accepted, so listeners can receive a finish with no
// start before it.
void PlayerMobileInput::OnGrenadeThrowUp() {
  Events::GrenadeFinishThrowRequest.Call();
}

void PlayerMobileInput::OnWeaponChooseRequest() {
  if (MyAudioManager* audio = MyAudioManager::For("UI_Next")) audio->NextSound();
  Events::WeaponChooseStartRequest.Call();
}

void PlayerMobileInput::OnSceneLoaded() {
  Show();
}
void PlayerMobileInput::OnGamePaused() {
  Hide();
}

// A pause can happen in a car, and then this panel must stay hidden on resume. With no player
// instance it shows anyway, unlike the weapon and driving panels, which need one.
void PlayerMobileInput::OnGameResumed() {
  PlayerBehaviour* player = PlayerBehaviour::instance.Get();
  if (!player || !player->IsDrivingVehicle()) Show();
}

void PlayerMobileInput::OnGameFinished() {
  Hide();
}
void PlayerMobileInput::OnGameCompletd() {
  Hide();
}
void PlayerMobileInput::OnPlayerGetInVehicle() {
  Hide();
}
// Shows without asking IsDrivingVehicle, since the event itself says that the player is out.
void PlayerMobileInput::OnPlayerGetOutVehicle() {
  Show();
}

}  // namespace Gunward::UI
