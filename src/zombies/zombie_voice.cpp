// The zombie's sounds.
#include "zombies/zombie_voice.h"

#include "platform/core/random.h"
#include "platform/core/time.h"
#include "zombies/zombie_behaviour.h"

namespace Gunward {

void ZombieVoice::Start() {
  zombie = GetComponent<ZombieBehaviour>();
  if (ZombieBehaviour* z = zombie.Get()) {
    z->onDied.Subscribe(Norvik::Handler<>(this, &ZombieVoice::OnZombieDied));
    // Lets OnDestroy skip unsubscribing when Start never ran or found no zombie.
    subscribed_ = true;
  }
  ScheduleGrowl();
}

void ZombieVoice::OnDestroy() {
  if (!subscribed_) return;
  subscribed_ = false;
  if (ZombieBehaviour* z = zombie.Get())
    z->onDied.Unsubscribe(Norvik::Handler<>(this, &ZombieVoice::OnZombieDied));
}

bool ZombieVoice::IsActive() const {
  const ZombieBehaviour* z = zombie.Get();
  // A zombie frozen by the player's death falls silent with the rest of the level.
  return z && z->IsAlive() && z->CurrentState() != z->GetPlayerDiedState();
}

void ZombieVoice::ScheduleGrowl() {
  untilGrowl_ = Engine::Random::Range(growlInterval.x, growlInterval.y);
}

void ZombieVoice::Update() {
  if (!IsActive()) return;
  // The countdown stands still while IsActive is false, as Update returns before reaching it.
  untilGrowl_ -= Engine::Time::DeltaTime();
  if (untilGrowl_ > 0) return;
  Growl();
  // Runs even when Growl found nothing to play, so the next attempt waits a full interval too.
  ScheduleGrowl();
}

void ZombieVoice::Growl() {
  Engine::AudioSource* s = source.Get();
  if (!s || growls.empty()) return;
  // The pick is used as an index, so the upper bound must be exclusive: three clips give 0, 1 or
  // 2.
  const int pick = Engine::Random::Range(0, static_cast<int>(growls.size()));
  if (growls[static_cast<size_t>(pick)]) s->PlayOneShot(growls[static_cast<size_t>(pick)]);
}

void ZombieVoice::OnStrike() {
  Engine::AudioSource* s = source.Get();
  // A strike frame that arrives after death makes no sound.
  if (s && strike && IsActive()) s->PlayOneShot(strike);
}

void ZombieVoice::OnZombieDied() {
  // Calls Growl without asking IsActive, which would refuse a dead zombie.
  Growl();
}

}  // namespace Gunward
