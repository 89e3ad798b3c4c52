// A small level scene for the story tests: the level controller with every object it switches,
// twenty enemy groups each with its checker, the unlock component, the game manager, the sound
// service and the ad seam, on a real physics world with the store in a temporary directory.
#pragma once

#include "levels/enemy_check.h"
#include "levels/spawn_controller.h"
#include "platform/core/game_object.h"
#include "testkit/physics_world.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace LevelTests {

class LevelFixture : public ::testing::Test {
 public:
  // GameCompletd and GameFinished raised during the test.
  static inline int gameCompletd = 0;
  static inline int gameFinished = 0;

 protected:
  LevelFixture();
  ~LevelFixture() override;

  // Builds the level scene; the controller sets itself up on the next frame.
  SpawnController* BuildLevel(int opponentsLeft = 0);
  // Runs frames of 0.02 s; Seconds(t) runs t seconds of them.
  void Step(int frames = 1) { world.Step(frames); }
  void Seconds(float t) { Step(static_cast<int>(t / Testkit::PhysicsWorld::FrameTime + 0.5f)); }

  // Kills n soldiers through the checker's death report, as each soldier's death does.
  static void KillSoldiers(int n);
  static Gunward::EnemyCheck* Checker() { return Gunward::EnemyCheck::instance.Get(); }
  static SpawnController* Controller() { return SpawnController::instance1.Get(); }
  static std::string TextOf(const SpawnController::TextRef& text);
  static bool Active(const SpawnController::ObjectRef& obj);
  // Sounds started since the last call, by library clip name.
  static int SoundsStarted(const std::string& clip);

  Testkit::TempDir dir{"levels"};
  Testkit::PhysicsWorld world;
};

}  // namespace LevelTests
