// Hit boxes: EnemyDamagable sits on a collider of a soldier's body part and turns a player
// bullet's hit into damage on the soldier with the part's multiplier; EnemyDamagableHead also
// announces a headshot. Player bullets look these up on the node they hit.
#pragma once

#include "platform/core/component.h"

namespace Gunward {

class EnemyBehaviour;
class PlayerBullet;

class EnemyDamagable : public Engine::Component {
 public:
  float _damageMultiplier = 1;  // bullet damage is multiplied by this (larger on the head)

  // Passes the hit to the soldier on this node or its nearest ancestor; dropped without one.
  virtual void OnBulletHit(PlayerBullet* bullet);

 protected:
  EnemyBehaviour* Owner() const;
};

class EnemyDamagableHead : public EnemyDamagable {
 public:
  // As a body part, then fires EnemyHeadshot when the soldier was alive before the hit.
  void OnBulletHit(PlayerBullet* bullet) override;
};

}  // namespace Gunward
