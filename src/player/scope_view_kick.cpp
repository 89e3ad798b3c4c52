// The scope kick on the view.
#include "player/scope_view_kick.h"

#include "core/events.h"
#include "platform/core/time.h"
#include "player/player_behaviour.h"
#include "player/player_weapon.h"

namespace Gunward {

namespace {
// The drawn weapon while its first-person scope is up, else null.
PlayerWeapon* ScopedWeapon() {
  PlayerBehaviour* player = PlayerBehaviour::instance.Get();
  return player && player->IsLookingThroughScope() ? player->CurrentWeaponBehaviour() : nullptr;
}
}  // namespace

void ScopeViewKick::Awake() {
  Norvik::Events::PlayerFire.Subscribe(this, &ScopeViewKick::OnPlayerFire);
}

void ScopeViewKick::OnDestroy() {
  Norvik::Events::PlayerFire.Unsubscribe(this, &ScopeViewKick::OnPlayerFire);
}

void ScopeViewKick::OnPlayerFire() {
  PlayerWeapon* weapon = ScopedWeapon();
  if (!weapon) return;
  GetTransform().SetLocalEulerAngles(weapon->ScopeSettings.WeaponRotationShooting);
  kicked_ = true;
}

void ScopeViewKick::LateUpdate() {
  if (!kicked_) return;
  Engine::Transform& t = GetTransform();
  const Engine::Quat rest(1, 0, 0, 0);
  if (!ScopedWeapon() || Engine::Math::Angle(t.LocalRotation(), rest) <= 0.005f) {
    t.SetLocalRotation(rest);
    kicked_ = false;
    return;
  }
  if (Engine::Time::DeltaTime() <= 0) return;  // paused: the view holds still
  t.SetLocalRotation(Engine::Math::Slerp(t.LocalRotation(), rest, PlayerWeapon::BackSpeed));
}

}  // namespace Gunward
