// Hit boxes of the soldiers.
#include "enemies/enemy_damagable.h"

#include "core/events.h"
#include "enemies/enemy_behaviour.h"
#include "platform/core/game_object.h"

namespace Gunward {

EnemyBehaviour* EnemyDamagable::Owner() const {
  return GetGameObject().GetComponentInParent<EnemyBehaviour>();
}

void EnemyDamagable::OnBulletHit(PlayerBullet* bullet) {
  if (EnemyBehaviour* enemy = Owner()) enemy->OnBulletHit(bullet, _damageMultiplier);
}

void EnemyDamagableHead::OnBulletHit(PlayerBullet* bullet) {
  // A corpse's head is no headshot: only a hit on a living soldier counts (and the killing one
  // does).
  EnemyBehaviour* enemy = Owner();
  const bool wasAlive = enemy && enemy->IsAlive();
  EnemyDamagable::OnBulletHit(bullet);
  if (wasAlive && bullet) Norvik::Events::EnemyHeadshot.Call();
}

}  // namespace Gunward
