// ShotPools: sizes the pools of what a fight makes while playing (bullets, their hit marks and
// bursts, the player's grenades with their blasts, the hit arrows of the interface) from the
// weapons, the player and the interface the scene holds.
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
  static constexpr int GrenadesPerPlayer = 2;
  // Room for marks kept under each surface that can be struck: one that moves (a soldier, a car)
  // and one that stands still (the ground, a wall), the latter at most all the marks there are.
  static constexpr int MarksOnMovingSurface = 8;
  static constexpr int MostMarksOnStillSurface = 128;

  // Frames the sounds of play may take to be made on their worker before they are waited for.
  static constexpr int MostFramesForSounds = 30;

  // After the first frame's Start calls, when the level has woken its groups: sizes the pools
  // once from the scene's content and has the engine make room for play; starts the sounds the
  // level may play and, as each is made (within MostFramesForSounds), gives it its device
  // voice; then switches itself off.
  void LateUpdate() override;
  // As the level is activated (while it loads): the sounds the level may play start being made.
  void Awake() override;

  // Sizes the pools from the active scene: the soldiers' weapons of the level being played, the
  // player's weapons (carried or not) and the interface's hit arrows.
  static void ReserveForScene();
  // ReserveForScene, then room made for play in the engine (Runtime::ReserveForPlay: its queues,
  // physics, the sound device's voices) and in the store. Also for a caller that adds fighters
  // to a loaded scene.
  static void ReserveForPlay();

 private:
  void StartPlaySounds();
  // Takes the sounds that are made (all of them when wait); true when none is left.
  bool FinishPlaySounds(bool wait);
  bool reserved_ = false;
  int framesWaited_ = 0;
};

}  // namespace Content
