// The zombie's hit boxes: components on the colliders of its body parts that turn a player
// bullet's hit into damage on the zombie above them, with a per-part multiplier. The head variant
// also announces a headshot.
#pragma once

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

class ZombieDamagableHead : public Engine::Component {
 public:
  float _damageMultiplier = 1;  // damage = bullet damage × this

  // As a body part, then fires ZombieHeadshot when the hit reached a living zombie.
  virtual void OnBulletHit(PlayerBullet* bullet);
};

}  // namespace Gunward
