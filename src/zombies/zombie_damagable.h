// The zombie's hit boxes: components on the colliders of its body parts that turn a player
// bullet's hit into damage on the zombie above them, with a per-part multiplier. The head variant
// also announces a headshot.
#pragma once

#include "enemies/enemy_damagable.h"
#include "platform/core/component.h"

namespace Gunward {

class PlayerBullet;
class ZombieBehaviour;

class ZombieDamagable : public Engine::Component {
 public:
  float _damageMultiplier = 1;  // damage = bullet damage × this

  // A player bullet hit this hit box: the zombie on this node or its nearest ancestor takes it.
  // A hit box with no zombie above it drops the hit.
  virtual void OnBulletHit(PlayerBullet* bullet);

 protected:
  ZombieBehaviour* FindZombie() const;
};

// A head hit box. It is an EnemyDamagable, so a bullet's first look-up (for a soldier's hit box)
// finds it, and it passes the hit to the zombie instead; its multiplier is the inherited one.
class ZombieDamagableHead : public EnemyDamagable {
 public:
  // As a body part, then fires ZombieHeadshot when the hit reached a living zombie.
  void OnBulletHit(PlayerBullet* bullet) override;
};

}  // namespace Gunward
