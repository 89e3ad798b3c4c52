// The player's hit points: enemy bullets, zombie strikes and the player's own grenades, health
// kits, death, and the level's stars with their cash.
#include "core/events.h"
#include "levels/spawn_controller.h"
#include "platform/animation/animator.h"
#include "platform/physics/character_controller.h"
#include "player/bullets.h"
#include "player/grenades.h"
#include "player/player_behaviour.h"
#include "progress/stored_keys.h"
#include "zombies/zombie_behaviour.h"

#include <algorithm>

namespace Gunward {

using Norvik::Events;

// Takes damage as a negative delta and healing as a positive one. The clamp stops overkill at
// exactly zero: 10 points less 25 gives 0, not -15. PlayerChangedHP goes out before Die, so its
// subscribers hear of the last hit ahead of PlayerDied.
void PlayerBehaviour::AddDeltaHP(float deltaHP) {
  hp_ = std::clamp(hp_ + deltaHP, 0.0f, MaxHP);
  Events::PlayerChangedHP.Call();
  if (hp_ <= 0) Die();
  // Also after healing that stays low, and after death: the effect follows the hit points.
  if (hp_ <= CriticalHP)
    if (SpawnController* level = SpawnController::instance1.Get()) level->CriticalDamageShow();
}

void PlayerBehaviour::FullHP() {
  if (hp_ != MaxHP) hp_ = MaxHP;
}

void PlayerBehaviour::OnBulletHit(EnemyBullet* bullet) {
  if (!bullet) return;
  // Damage comes before the event, so on a killing shot PlayerDied is raised before
  // PlayerBulletHit.
  AddDeltaHP(-bullet->damage);
  Events::PlayerBulletHit.Call(bullet);
}

void PlayerBehaviour::OnZombieHit(ZombieBehaviour* zombie) {
  if (!zombie) return;
  if (sounds.HitSound) sounds.PlaySound(sounds.HitSound);
  AddDeltaHP(-zombie->damage);
  Events::PlayerZombieHit.Call(zombie);
}

void PlayerBehaviour::OnGrenadeHit(AbstractGrenade* grenade) {
  if (!grenade) return;
  const float distance =
      Engine::Math::Distance(GetTransform().Position(), grenade->GetTransform().Position());
  // All or nothing: inside the radius the player dies whatever the hit points, and at exactly the
  // radius or beyond nothing is lost.
  if (distance < GrenadeLethalRadius) Die();
}

void PlayerBehaviour::Die() {
  // AddDeltaHP calls this for each hit taken at zero points; the guard keeps the death count, the
  // trigger and PlayerDied to one per death.
  if (!isAlive_) return;
  isAlive_ = false;
  if (auto* cc = controller_.Get()) cc->SetDetectCollisions(false);
  StoredKeys::playerdeaths.Add(1);
  if (auto* a = animator_.Get()) {
    // A driver gets no death animation, but the aiming flag below is cleared either way.
    if (!isDrivingVehicle_) {
      a->SetTrigger(animationsParameters.dieTrigger);
      a->SetBool(animationsParameters.deadBool, true);
    }
    a->SetBool(animationsParameters.aimingBool, false);
  }
  // A grenade in hand is let go before anyone hears of the death.
  if (isThrowingGrenade_) Events::GrenadeFinishThrowRequest.Call();
  if (isAiming_) DeactivateAiming();
  Events::PlayerDied.Call();
}

// --- Stars ---

void PlayerBehaviour::CheckingStar() {
  // The bounds differ: exactly 70 earns three stars, while exactly 40 earns only one.
  if (hp_ >= 70)
    ShowStar3();
  else if (hp_ > 40)
    ShowStar2();
  else
    ShowStar1();
}

void PlayerBehaviour::ShowStar1() {
  if (SpawnController* level = SpawnController::instance1.Get()) level->Star1Show();
  StartCoroutine(StarEffects(1));
}

void PlayerBehaviour::ShowStar2() {
  if (SpawnController* level = SpawnController::instance1.Get()) level->Star2Show();
  StartCoroutine(StarEffects(2));
  StoredKeys::cash.Add(TwoStarCash);
}

void PlayerBehaviour::ShowStar3() {
  if (SpawnController* level = SpawnController::instance1.Get()) level->Star3Show();
  StartCoroutine(StarEffects(3));
  StoredKeys::cash.Add(ThreeStarCash);
}

Engine::Routine PlayerBehaviour::StarEffects(int stars) {
  for (int i = 0; i < stars; ++i) {
    // The wait comes before each effect, and the level is looked up afresh after it because it may
    // be gone by then.
    co_await Engine::WaitForSeconds{StarEffectInterval};
    if (SpawnController* level = SpawnController::instance1.Get()) level->StarShowEffect();
  }
}

}  // namespace Gunward
