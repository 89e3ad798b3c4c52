// Taking a grenade in hand, letting it go on the throw clip's release moment, and the throw's
// velocity.
#include "core/events.h"
#include "platform/animation/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/templates.h"
#include "platform/render/camera.h"
#include "player/grenades.h"
#include "player/player_behaviour.h"

#include "core/object_pools.h"
#include "progress/stored_keys.h"

namespace Gunward {

using Engine::Vec3;
using Norvik::Events;

void PlayerBehaviour::OnGrenadeStartThrowRequest() {
  if (!isAlive_ || grenadeSettings.GrenadeTemplate.empty() || isThrowingGrenade_ || isReloading_ ||
      isDrivingVehicle_)
    return;
  // The count is checked and spent here, where the throw really starts: a refused request costs
  // nothing, and every input (button, key, drive) pays the same way.
  const int grenades = StoredKeys::grenades.Get();
  if (grenades <= 0) return;
  StoredKeys::grenades.Set(grenades - 1);
  GrenadeStartThrow();
}

void PlayerBehaviour::GrenadeStartThrow() {
  if (isAiming_) DeactivateAiming();
  if (auto* a = animator_.Get()) a->SetTrigger(animationsParameters.standGrenadeTrigger);
  isThrowingGrenade_ = true;
  Engine::GameObject* hand = grenadeSettings.GrenadePosition.Get();
  Engine::GameObject* arm = grenadeSettings.GrenadeArmParent.Get();
  const Engine::Transform& place = hand ? hand->GetTransform() : GetTransform();
  // From the level's pool: a grenade goes back to it once its blast has played.
  Engine::GameObject* copy =
      Norvik::Pool::ObjectPools::Spawn(grenadeSettings.GrenadeTemplate, place.Position(), place.Rotation(),
                                       arm ? &arm->GetTransform() : nullptr);
  AbstractGrenade* grenade = copy ? copy->GetComponent<AbstractGrenade>() : nullptr;
  if (!grenade) {
    Engine::Log::Error("PlayerBehaviour: the grenade template has no grenade.");
    if (copy) Norvik::Pool::ObjectPools::Release(copy);
  }
  _currentGrenade = grenade;
  if (grenade) grenade->OnReady();
  Events::PlayerStartGrenadeThrow.Call();
}

void PlayerBehaviour::OnGrenadeFinishThrowRequest() {
  if (isThrowingGrenade_) GrenadeFinishThrow();
}

void PlayerBehaviour::GrenadeFinishThrow() {
  if (auto* a = animator_.Get()) a->SetTrigger(animationsParameters.standThrowGrenadeTrigger);
}

void PlayerBehaviour::GrenadeStartFlying() {
  if (AbstractGrenade* grenade = _currentGrenade.Get(); grenade && grenade->IsInHand())
    grenade->Throw(GetGreandeVelocity());
  Events::PlayerFinishGreandeThrow.Call();
}

void PlayerBehaviour::GrenadeThrown() {
  isThrowingGrenade_ = false;
}

AbstractGrenade* PlayerBehaviour::CurrentGrenade() const {
  AbstractGrenade* grenade = _currentGrenade.Get();
  // A grenade that has gone off is no longer the player's, even while its blast plays out.
  return grenade && !grenade->HasExploded() ? grenade : nullptr;
}

Vec3 PlayerBehaviour::GetGreandeVelocity() const {
  const Engine::Camera* camera = Engine::Camera::Main();
  const Vec3 forward = camera ? camera->GetTransform().Forward() : GetTransform().Forward();
  return forward * 10.0f + Vec3(0, 7, 0);
}

}  // namespace Gunward
