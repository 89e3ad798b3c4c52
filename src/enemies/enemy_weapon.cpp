// EnemyWeapon: the cadence, the shot effects and the bullet.
#include "enemies/enemy_weapon.h"

#include "core/object_pools.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/templates.h"
#include "platform/render/particle_system.h"
#include "player/bullets.h"

namespace Gunward {

// Lets one shot through per cool-down: it closes canShoot_, starts the timer that reopens it,
// restarts the effects and spawns a pooled bullet at the muzzle. Once past that gate it returns
// true even when no bullet is made, because the cool-down has begun.
bool EnemyWeapon::Fire(Engine::Vec3 positionWhereToFire) {
  if (!canShoot_) return false;
  canShoot_ = false;
  DelayAction(ShootFrequency, [this] { canShoot_ = true; });
  if (Engine::AudioSource* sound = FireSound.Get()) {
    sound->Stop();
    sound->Play();
  }
  if (Engine::ParticleSystem* flash = FireParticleSystem.Get()) {
    flash->Stop();
    flash->Play();
  }
  Engine::GameObject* muzzle = BulletPosition.Get();
  Engine::Transform& from = muzzle ? muzzle->GetTransform() : GetTransform();
  // The turn must come before the spawn, since the bullet copies this rotation.
  from.LookAt(positionWhereToFire);
  if (BulletTemplate.empty()) return true;
  Engine::GameObject* copy =
      Norvik::Pool::ObjectPools::Spawn(BulletTemplate, from.Position(), from.Rotation());
  if (!copy) return true;
  if (auto* bullet = copy->GetComponentInChildren<EnemyBullet>(true))
    bullet->SetMasterOfBullet(&GetGameObject());
  return true;
}

}  // namespace Gunward
