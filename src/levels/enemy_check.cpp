// EnemyCheck: registration, the count and its HUD text, the level end and the completion routines.
#include "levels/enemy_check.h"

#include "ads/admob_ads.h"
#include "core/events.h"
#include "core/game_manager.h"
#include "enemies/enemy_behaviour.h"
#include "enemies/enemy_generator.h"
#include "levels/spawn_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/templates.h"
#include "platform/ui/graphic.h"

#include <string>
#include <vector>

namespace Gunward {

using Norvik::Events;

int EnemyCheck::SoldiersThatCanDie(const Engine::GameObject& group) {
  std::vector<EnemyBehaviour*> placed;
  group.GetComponentsInChildren(placed, true);
  int count = static_cast<int>(placed.size());
  std::vector<EnemyGenerator*> generators;
  group.GetComponentsInChildren(generators, true);
  for (const EnemyGenerator* g : generators) {
    for (const GenerationWave& wave : g->generationWaves) {
      if (!Engine::Templates::Has(wave.enemyTemplate)) continue;  // the generator makes nobody
      for (const Engine::Handle<Engine::GameObject>& point : wave.spawnPoints)
        if (point) ++count;
    }
  }
  return count;
}

void EnemyCheck::Awake() {
  if (EnemyCheck* live = instance.Get(); live && live != this) {
    Engine::Destroy(&GetGameObject());
    return;
  }
  instance = this;
  registered_ = true;
  // The checker goes with its scene: a count kept across loads would start the next play (or a
  // replay) with the last one's remainder and a level that never ends.
  Events::PlayerDied.Subscribe(this, &EnemyCheck::OnPlayerDied);
}

void EnemyCheck::OnDestroy() {
  CanvasElement::OnDestroy();
  if (!registered_) return;
  Events::PlayerDied.Unsubscribe(this, &EnemyCheck::OnPlayerDied);
  if (instance.Get() == this) instance.Reset();
}

void EnemyCheck::Start() {
  if (!registered_) return;
  // The count must match the soldiers that can really die, or the level never ends.
  if (Engine::Transform* parent = GetTransform().Parent()) {
    const int soldiers = SoldiersThatCanDie(parent->GetGameObject());
    if (soldiers > 0 && opponentsLeft + 1 != soldiers) {
      Engine::Log::Errorf("EnemyCheck: '{}' expects {} soldier deaths but {} soldiers can die; counting {}.",
                          parent->GetGameObject().Name(), opponentsLeft + 1, soldiers, soldiers);
      opponentsLeft = soldiers - 1;
    }
  }
  opponentHasAppeared();
}

void EnemyCheck::Update() {
  if (opponentsLeft == shown_) return;
  shown_ = opponentsLeft;
  if (Engine::Text* t = TotalEnemyLeft.Get()) t->SetText(std::to_string(opponentsLeft));
}

void EnemyCheck::OnPlayerDied() {
  playerDied_ = true;
}

void EnemyCheck::opponentHasAppeared() {
  opponentsLeft += 1;
  Engine::Log::Infof("EnemyCheck: {} opponents left.", opponentsLeft);
  Update();
}

void EnemyCheck::opponentHasDied() {
  opponentsLeft -= 1;
  Engine::Log::Infof("EnemyCheck: {} opponents left.", opponentsLeft);
  if (opponentsLeft != 0) return;
  // A level is not won by a player already dead: that play is lost.
  if (playerDied_) return;
  SpawnController* controller = SpawnController::instance1.Get();
  if (!controller) return;
  for (int n = 1; n <= 20; ++n) {
    bool* flag = controller->LevelFlag(n);
    if (!*flag) continue;
    controller->EndLevel(n);
    if (n % 5 != 0) CallMe();
    *flag = false;
  }
}

bool EnemyCheck::BeginCompletion() {
  // One completion per play: an enter button bound to both the level controller and this checker
  // still opens the completion panel once.
  if (completing_) return false;
  completing_ = true;
  return true;
}

void EnemyCheck::CallMe() {
  if (!BeginCompletion()) return;
  if (SpawnController* c = SpawnController::instance1.Get()) {
    c->LevelCompleteMusicVolume();
    c->CriticalDamageHide();
  }
  StartCoroutine(Completion(CallMeWait, false));
}

void EnemyCheck::Level5End() {
  if (!BeginCompletion()) return;
  if (SpawnController* c = SpawnController::instance1.Get()) c->CriticalDamageHide();
  StartCoroutine(Completion(Level5Wait, true));
}

void EnemyCheck::Level10End() {
  if (!BeginCompletion()) return;
  if (SpawnController* c = SpawnController::instance1.Get()) c->CriticalDamageHide();
  StartCoroutine(Completion(Level10Wait, true));
}

void EnemyCheck::Level15End() {
  if (!BeginCompletion()) return;
  if (SpawnController* c = SpawnController::instance1.Get()) c->CriticalDamageHide();
  StartCoroutine(Completion(Level15Wait, true));
}

Engine::Routine EnemyCheck::Completion(float wait, bool musicAtEnd) {
  co_await Engine::WaitForSeconds{wait};
  if (AdmobAds* ads = AdmobAds::instance.Get()) {
    ads->ShowInterstitialAd_FallbackSkip();
    ads->RequestingBanners();
    ads->HideBannerTop_B();
    ads->ShowBannerBottomLeft_B();
    ads->ShowBannerMedium_B();
  }
  if (musicAtEnd)
    if (SpawnController* c = SpawnController::instance1.Get()) c->LevelCompleteMusicVolume();
  GameManager::SetIsGameCompleted(true);
  Events::GameCompletd.Call();
}

}  // namespace Gunward
