// EnemyGenerator: spawns soldiers in waves at fixed points; the next wave comes once every
// soldier of the current wave is dead.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <string>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Gunward {

class EnemyBehaviour;

struct GenerationWave {
  std::string enemyTemplate;  // object template of a soldier
  // One soldier per point, with the point's position and rotation.
  std::vector<Engine::Handle<Engine::GameObject>> spawnPoints;
};

class EnemyGenerator : public Engine::Component {
 public:
  std::vector<GenerationWave> generationWaves;

  void Start() override;
  void OnDestroy() override;

  void SpawnEnemies();
  void OnEnemyKilled(EnemyBehaviour* enemy);

  int CurrentWaveIndex() const { return _currentWaveIndex; }
  int AliveEnemies() const { return _aliveEnemies; }

 private:
  int _currentWaveIndex = 0;
  int _aliveEnemies = 0;
  // The soldiers this generator made and that are still alive: only their deaths count.
  std::vector<Engine::Handle<EnemyBehaviour>> spawned_;
  bool subscribed_ = false;
};

}  // namespace Gunward
