// The sniper scope overlay follows the player's aiming.
#include "player/scope_overlay.h"

#include "core/events.h"
#include "player/player_behaviour.h"
#include "player/player_weapon.h"

namespace Gunward {

using Norvik::Events;

bool ScopeOverlay::IsShown() const {
  const Engine::GameObject* overlay = Overlay.Get();
  return overlay && overlay->ActiveSelf();
}

void ScopeOverlay::Awake() {
  Events::PlayerAimActivated.Subscribe(this, &ScopeOverlay::OnPlayerAimActivated);
  Events::PlayerAimDeactivated.Subscribe(this, &ScopeOverlay::OnPlayerAimDeactivated);
}

void ScopeOverlay::OnEnable() {
  Show(Scoping());
}

void ScopeOverlay::OnDisable() {
  Show(false);
}

void ScopeOverlay::OnDestroy() {
  Events::PlayerAimActivated.Unsubscribe(this, &ScopeOverlay::OnPlayerAimActivated);
  Events::PlayerAimDeactivated.Unsubscribe(this, &ScopeOverlay::OnPlayerAimDeactivated);
  // The overlay is a root of its own (a screen-space canvas), so it does not go with the player.
  if (Engine::GameObject* overlay = Overlay.Get()) Engine::Destroy(overlay);
}

void ScopeOverlay::OnPlayerAimActivated() {
  // Rifles aim over the shoulder: only a weapon that went to the eye is seen through its lens.
  Show(Scoping());
}

void ScopeOverlay::OnPlayerAimDeactivated() {
  Show(false);
}

bool ScopeOverlay::Scoping() const {
  const PlayerBehaviour* player = GetGameObject().GetComponent<PlayerBehaviour>();
  if (!player || !player->IsAiming()) return false;
  const PlayerWeapon* weapon = player->CurrentWeaponBehaviour();
  return weapon && weapon->IsScoping();
}

void ScopeOverlay::Show(bool shown) {
  Engine::GameObject* overlay = Overlay.Get();
  if (overlay && overlay->ActiveSelf() != shown) overlay->SetActive(shown);
}

}  // namespace Gunward
