// A small fight ground for the soldier tests: real physics and navigation on a 100 m floor with a
// wall and a closed hideout, the tween, animation and audio facilities, the store in a temporary
// directory, the objective counter, a real player on a bare capsule, and counters of the
// soldiers' events.
//
//   wall:    x -5..5 at z = 10, 3 m high (going from z = 5 to z = 15 means walking round an end)
//   hideout: four 3 m walls round (30, 0, 30); a player inside is seen by nobody
#pragma once

#include "content/soldier/soldier_template.h"
#include "enemies/enemy_behaviour.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/navigation/nav_mesh.h"
#include "player/player_behaviour.h"
#include "testkit/headless_world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace EnemyTest {

inline constexpr float Frame = 1.0f / 60.0f;
inline const Engine::Vec3 Hideout{30, 0, 30};

class EnemyWorld : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  void Step(int frames = 1) { world.Step(frames); }
  bool StepUntil(const std::function<bool()>& condition, int maxFrames) {
    return world.StepUntil(condition, maxFrames);
  }

  // The player: a bare capsule with the real behaviour, standing at feet. Quiet and unarmed.
  Gunward::PlayerBehaviour* MakePlayer(Engine::Vec3 feet);
  // Moves the player's node (the capsule follows).
  void MovePlayer(Engine::Vec3 feet);
  // Makes the player as loud as a running car (30 m) without moving it.
  void SetPlayerLoud(bool loud);

  static Gunward::EnemyBehaviour* Enemy(Engine::GameObject* soldier);
  // A soldier of the given setup, facing yaw, with its hooks run (one frame stepped).
  Gunward::EnemyBehaviour* Place(const Content::SoldierSetup& setup, Engine::Vec3 feet, float yaw);
  // A static box that blocks sight (not part of the walkable surface).
  Engine::GameObject* Blocker(Engine::Vec3 center, Engine::Vec3 size);

  Testkit::HeadlessWorld world{Frame};
  Gunward::PlayerBehaviour* player = nullptr;  // valid while the test runs

  // Counts of the soldiers' events since SetUp.
  static inline int killed = 0;
  static inline int created = 0;
  static inline int headshots = 0;
  // Every soldier announced since SetUp, in order.
  static inline std::vector<Engine::Handle<Gunward::EnemyBehaviour>> createdSoldiers;

 private:
  static void OnKilled(Gunward::EnemyBehaviour*) { ++killed; }
  static void OnCreated(Gunward::EnemyBehaviour* e) {
    ++created;
    createdSoldiers.emplace_back(e);
  }
  static void OnHeadshot() { ++headshots; }

  static inline std::shared_ptr<Engine::NavMesh> mesh_;
  std::filesystem::path dir_;
};

}  // namespace EnemyTest
