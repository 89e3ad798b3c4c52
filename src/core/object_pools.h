// Pools of template copies: what appears and disappears while playing (bullets, hit marks, bursts)
// is built once, waits inactive under a holder object, and is placed again instead of being
// instantiated and destroyed. A pool is keyed by the template's name; it is sized when a level
// loads and grows, with a log line, when it runs dry.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine

namespace Norvik::Pool {

class ObjectPools {
 public:
  // Makes at least count copies of the template exist (waiting or handed out) in the current scene.
  // Reserving raises the size below which running dry is expected and not logged.
  static void Reserve(std::string_view templateName, int count);

  // A copy of the template placed at position and rotation (under parent when given) and active:
  // a waiting one, else the pool grows by half its size (at least one copy) and logs it. Particle
  // effects that play on awake start again. Null when the template builds nothing (logged).
  static Engine::GameObject* Spawn(std::string_view templateName, Engine::Vec3 position,
                                   Engine::Quat rotation, Engine::Transform* parent = nullptr);

  // Gives a copy back after delaySeconds of game time (at once when 0): it is deactivated and waits
  // under its holder again. A later Spawn of the same copy cancels a
  // pending return. An object that came from no pool is destroyed instead, after the same delay.
  static void Release(Engine::GameObject* object, float delaySeconds = 0);

  // Copies alive (waiting or handed out) and copies waiting, for the template.
  static int CopyCount(std::string_view templateName);
  static int WaitingCount(std::string_view templateName);
  struct PoolSize {
    std::string_view templateName;
    int copies;    // alive, waiting or handed out
    int reserved;  // asked for at level load
    int waiting;
  };
  // Every pool made since start-up, by template name.
  static void Sizes(std::vector<PoolSize>& out);
  // How many times any pool has grown past its reserved size since start-up.
  static int GrowthCount();
};

// The pool's mark on a copy it made: which pool, and when the copy goes back.
class PooledObject final : public Engine::Component {
 public:
  void Update() override;

  // Kept by the pools.
  void* pool_ = nullptr;
  double returnAt_ = -1;  // game time of a pending return, or < 0
  bool handedOut_ = false;
};

}  // namespace Norvik::Pool
