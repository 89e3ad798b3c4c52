// A whole fight, headless: the fight scene with its level, navigation surface and managers, topped
// up with soldiers and zombies around the player, every engine facility installed as the program
// installs it (audio on the loopback device, no window), on a fixed frame time of 1/60 s with
// physics steps of 0.02 s. The player stands at the spawn and shoots back through the mouse, as a
// player at the desk would, and is healed to full at every hit so the fight lasts.
// Shared by the fight benchmark and the determinism test.
#pragma once

#include "platform/core/math.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace Engine {
class Runtime;
}

namespace FightWorkload {

inline constexpr float FrameTime = 1.0f / 60.0f;  // seconds per frame
inline constexpr float PhysicsStep = 0.02f;       // seconds per physics step

struct Setup {
  int soldiers = 30;  // soldiers in the fight at the start, the scene's own included
  int zombies = 20;   // zombies likewise
  uint64_t seed = 1;  // the game's random source
  // The player aims at the nearest living enemy and holds the trigger.
  bool playerShoots = true;
  // Heals the player to full at every change of its hit points, before a hit can kill.
  bool keepPlayerAlive = true;
};

class Fight {
 public:
  // Builds the runtime and its facilities and opens the store in storeDir (which must exist and
  // outlive the fight). Load() must follow.
  Fight(const Setup& setup, const std::filesystem::path& storeDir);
  ~Fight();
  Fight(const Fight&) = delete;
  Fight& operator=(const Fight&) = delete;

  // Loads the scene and places the extra fighters; false if the player has not appeared within
  // maxFrames frames.
  bool Load(int maxFrames = 600);
  // One frame: the player's input for this frame, then the runtime's step.
  void Step();
  // The player's input for the next frame alone (a benchmark times the runtime's step apart).
  void GiveInput();

  Engine::Runtime& Runtime();
  int Soldiers() const;  // soldiers present (alive or dying)
  int Zombies() const;
  int LivingSoldiers() const;
  int LivingZombies() const;
  bool PlayerAlive() const;
  // Shots the player fired since the load.
  int PlayerShots() const;
  // Soldiers and zombies killed since the load.
  int Kills() const;
  // Hit points the player lost since the load (healed back at once while keepPlayerAlive holds).
  float PlayerDamageTaken() const;
  // FNV-1a over the exact bits of every character's position and hit points, in scene order.
  uint64_t StateHash() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace FightWorkload
