// SpawnController: the gameplay scene's level controller, reached through its single instance.
//
// Seam: only the operations the game state manager and the player call exist yet, and they change
// nothing; they record the calls in Calls() so callers can be checked. The level controller's own work
// replaces this file with the level set-up, rewards and overlays.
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
  // Shows the low-health screen effect (the player is at 30 hit points or less).
  void CriticalDamageShow();
  // The completion panel's star images for one, two or three stars, and the effect of one star
  // lighting up.
  void Star1Show();
  void Star2Show();
  void Star3Show();
  void StarShowEffect();

  // Names of the operations called so far, in order (process-wide; tests clear it).
  static std::vector<std::string_view>& Calls();
};
