// ShotPools: sizes the pools of what a fight makes while playing (bullets, their hit marks and
// bursts, the hit arrows of the interface) from the weapons and the interface the scene holds.
#pragma once

#include "platform/core/component.h"

namespace Content {

class ShotPools final : public Engine::Component {
 public:
  // Seconds of shooting whose bullets may be in the air at once, per weapon.
  static constexpr float BulletsInFlightSeconds = 1.0f;
  // Most bullets one weapon is expected to have in the air.
  static constexpr int MostBulletsPerWeapon = 8;
  // Hit marks and bursts per weapon in the scene (marks stay for seconds after the hit).
  static constexpr int MarksPerWeapon = 8;
  static constexpr int MinHitArrows = 6;

  // After the first frame's Start calls, when the level has woken its groups: sizes the pools
  // once from the scene's content, then switches itself off.
  void LateUpdate() override;

  // Sizes the pools from the active scene: the soldiers' weapons of the level being played, the
  // player's weapons (carried or not) and the interface's hit arrows.
  static void ReserveForScene();
};

}  // namespace Content
