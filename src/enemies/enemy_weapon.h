// EnemyWeapon: a soldier's gun. It keeps the firing cadence, plays the shot sound and muzzle flash
// and launches one enemy bullet straight at the requested point (no magazine, no spread).
#pragma once

#include "core/base.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

#include <string>

namespace Engine {
class AudioSource;
class GameObject;
class ParticleSystem;
}  // namespace Engine

namespace Gunward {

class EnemyWeapon : public Norvik::Core::Base {
 public:
  std::string BulletTemplate;                                 // object template carrying an EnemyBullet
  Engine::Handle<Engine::GameObject> BulletPosition;          // the muzzle: bullets start here
  float ShootFrequency = 0.14f;                               // minimum seconds of game time between shots
  Engine::Handle<Engine::AudioSource> FireSound;              // optional
  Engine::Handle<Engine::ParticleSystem> FireParticleSystem;  // optional muzzle flash

  // False while the weapon cools down after a shot.
  bool CanShoot() const { return canShoot_; }

  // Fires one bullet at the point; false (and nothing else) while cooling down.
  bool Fire(Engine::Vec3 positionWhereToFire);

  // Disabling stops the cool-down's timer, so a weapon that comes back is ready.
  void OnEnable() override { canShoot_ = true; }

 private:
  bool canShoot_ = true;
};

}  // namespace Gunward
