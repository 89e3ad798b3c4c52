// The zombie's hit boxes.
#include "zombies/zombie_damagable.h"

#include "core/events.h"
#include "platform/core/game_object.h"
#include "zombies/zombie_behaviour.h"

namespace Gunward {

ZombieBehaviour* ZombieDamagable::FindZombie() const {
  return GetGameObject().GetComponentInParent<ZombieBehaviour>();
}

void ZombieDamagable::OnBulletHit(PlayerBullet* bullet) {
  if (ZombieBehaviour* zombie = FindZombie()) zombie->OnBulletHit(bullet, _damageMultiplier);
}

void ZombieDamagableHead::OnBulletHit(PlayerBullet* bullet) {
  ZombieBehaviour* zombie = GetGameObject().GetComponentInParent<ZombieBehaviour>();
  if (!zombie || !bullet) return;
  // A hit on a body that is already down is no headshot: no banner, no count.
  const bool wasAlive = zombie->IsAlive();
  zombie->OnBulletHit(bullet, _damageMultiplier);
  if (wasAlive) Norvik::Events::ZombieHeadshot.Call();
}

}  // namespace Gunward
