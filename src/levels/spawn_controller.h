// SpawnController: the gameplay scene's level controller, reached through its single instance.
//
// Seam: only the operation the game state manager calls exists yet, and it changes nothing; it
// records the call in Calls() so callers can be checked. The level controller's own work replaces
// this file with the level set-up, rewards and overlays.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <string_view>
#include <vector>

class SpawnController : public Engine::Component {
 public:
  // The scene's level controller; empty when the scene has none.
  static inline Engine::Handle<SpawnController> instance1;

  void Awake() override;
  void OnDestroy() override;

  // Removes the low-health screen effect.
  void CriticalDamageHide();

  // Names of the operations called so far, in order (process-wide; tests clear it).
  static std::vector<std::string_view>& Calls();
};
