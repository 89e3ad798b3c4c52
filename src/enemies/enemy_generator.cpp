// EnemyGenerator: waves of soldiers.
#include "enemies/enemy_generator.h"

#include "core/events.h"
#include "enemies/enemy_behaviour.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/templates.h"

#include <algorithm>

namespace Gunward {

void EnemyGenerator::Start() {
  // The first wave is spawned at once; each later one comes from OnEnemyKilled.
  SpawnEnemies();
  Norvik::Events::EnemyKilled.Subscribe(this, &EnemyGenerator::OnEnemyKilled);
  subscribed_ = true;
}

void EnemyGenerator::OnDestroy() {
  if (subscribed_) Norvik::Events::EnemyKilled.Unsubscribe(this, &EnemyGenerator::OnEnemyKilled);
  subscribed_ = false;
}

void EnemyGenerator::SpawnEnemies() {
  // An index past the last wave ends the spawning quietly, which is how the sequence finishes.
  if (_currentWaveIndex < 0 || _currentWaveIndex >= static_cast<int>(generationWaves.size())) return;
  const GenerationWave& wave = generationWaves[static_cast<size_t>(_currentWaveIndex)];
  for (const Engine::Handle<Engine::GameObject>& handle : wave.spawnPoints) {
    Engine::GameObject* point = handle.Get();
    if (!point) continue;
    const Engine::Transform& t = point->GetTransform();
    Engine::GameObject* copy = Engine::Templates::Instantiate(wave.enemyTemplate, t.Position(), t.Rotation());
    if (!copy) continue;
    // Inactive children are searched as well, so a template whose soldier starts switched off
    // still counts.
    EnemyBehaviour* soldier = copy->GetComponentInChildren<EnemyBehaviour>(true);
    if (!soldier) {
      // It could never die, so it would hold the next wave back for good.
      Engine::Log::Errorf("EnemyGenerator: template {} has no EnemyBehaviour; it is not counted.",
                          wave.enemyTemplate);
      continue;
    }
    // The list and the counter grow and shrink together; a soldier in only one of them would upset
    // the wave count.
    spawned_.emplace_back(soldier);
    ++_aliveEnemies;
  }
}

void EnemyGenerator::OnEnemyKilled(EnemyBehaviour* enemy) {
  // Soldiers placed in the level by other means do not move this generator's waves on.
  auto it = std::find_if(spawned_.begin(), spawned_.end(),
                         [enemy](const Engine::Handle<EnemyBehaviour>& h) { return h.Get() == enemy; });
  // The null test matters because a handle to a destroyed soldier may also compare equal to null.
  if (!enemy || it == spawned_.end()) return;
  spawned_.erase(it);
  --_aliveEnemies;
  // With three soldiers, the first two kills stop here at 2 and 1; the third reaches 0 and starts
  // the next wave.
  if (_aliveEnemies != 0) return;
  ++_currentWaveIndex;
  SpawnEnemies();
}

}  // namespace Gunward
