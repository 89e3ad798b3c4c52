// EnemyCheck: the level's objective counter, reached through its single instance.
//
// Seam: only the operation the soldiers call exists yet, and it changes nothing; it records the
// call in Calls() so callers can be checked. The objective counter's own work replaces this file
// with the count, the HUD text and the level completion.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <string_view>
#include <vector>

namespace Gunward {

class EnemyCheck : public Engine::Component {
 public:
  // The scene's objective counter; empty when the scene has none.
  static inline Engine::Handle<EnemyCheck> instance;

  void Awake() override;
  void OnDestroy() override;

  // One enemy soldier has died.
  void opponentHasDied();

  // Names of the operations called so far, in order (process-wide; tests clear it).
  static std::vector<std::string_view>& Calls();
};

}  // namespace Gunward
