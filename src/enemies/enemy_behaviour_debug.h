// Read-only access to a soldier's perception caches for an editor overlay, and the overlay's
// component (no behaviour in the game).
#pragma once

#include "enemies/enemy_behaviour.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace Gunward {

class EnemyBehaviourDebugFriend {
 public:
  explicit EnemyBehaviourDebugFriend(const EnemyBehaviour& enemy) : enemy_(&enemy) {}

  // The two ends of the last sight line and the point where it hit.
  Engine::Vec3 GetVisionPos() const { return enemy_->visionPos; }
  Engine::Vec3 GetPlayerVisionPos() const { return enemy_->playerPos; }
  Engine::Vec3 GetHitPos() const { return enemy_->playerRaycastHit.point; }
  // The current state is the attack state (standing or strafing).
  bool IsAttacking() const {
    return enemy_->currentState && enemy_->currentState == enemy_->attackState.get();
  }

 private:
  const EnemyBehaviour* enemy_;  // lives within one call
};

class EnemyBehaviourDebug : public Engine::Component {};

}  // namespace Gunward
