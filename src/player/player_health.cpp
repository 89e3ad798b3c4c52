// The player's hit points, the damage of enemy bullets and death.
#include "core/events.h"
#include "platform/animation/animator.h"
#include "platform/physics/character_controller.h"
#include "platform/store/store.h"
#include "player/bullets.h"
#include "player/player_behaviour.h"

#include <algorithm>

namespace Gunward {

using Norvik::Events;

void PlayerBehaviour::AddDeltaHP(float deltaHP) {
  hp_ = std::clamp(hp_ + deltaHP, 0.0f, MaxHP);
  Events::PlayerChangedHP.Call();
  if (hp_ <= 0) Die();
  // The low-health screen effect of the level controller (at 30 or less) is shown from here once
  // the level controller offers it.
}

void PlayerBehaviour::FullHP() {
  if (hp_ != MaxHP) hp_ = MaxHP;
}

void PlayerBehaviour::OnBulletHit(EnemyBullet* bullet) {
  if (!bullet) return;
  AddDeltaHP(-bullet->damage);
  Events::PlayerBulletHit.Call(bullet);
}

void PlayerBehaviour::Die() {
  if (!isAlive_) return;
  isAlive_ = false;
  if (auto* cc = controller_.Get()) cc->SetDetectCollisions(false);
  Engine::Store::SetInt("playerdeaths", Engine::Store::GetInt("playerdeaths", 0) + 1);
  if (auto* a = animator_.Get()) {
    if (!isDrivingVehicle_) a->SetTrigger(animationsParameters.dieTrigger);
    a->SetBool(animationsParameters.aimingBool, false);
  }
  if (isThrowingGrenade_) Events::GrenadeFinishThrowRequest.Call();
  if (isAiming_) DeactivateAiming();
  Events::PlayerDied.Call();
}

}  // namespace Gunward
