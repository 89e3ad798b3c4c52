// A headless run of the fight scene through the drive commands: the fighters are there in scene
// order, and a player who stands still at the spawn is found and killed, after which the game
// finishes two seconds later and the death is stored.
#include "content/fight/fight_scene.h"
#include "core/events.h"
#include "drive.h"
#include "drive_session.h"
#include "input/input_controller.h"
#include "platform/animation/animation_system.h"
#include "platform/audio/audio_system.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"
#include "player/player_behaviour.h"
#include "testkit/headless_world.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using Gunward::PlayerBehaviour;
using Norvik::Events;

struct Heard {
  static inline double diedAt = -1;
  static inline double finishedAt = -1;
  static void OnDied() { diedAt = Engine::Time::GameTimeAsDouble(); }
  static void OnFinished() { finishedAt = Engine::Time::GameTimeAsDouble(); }
};

class FightTest : public Testkit::HeadlessTest {
 protected:
  FightTest() {
    Engine::Store::Open(dir.Path());
    Engine::Physics::Install(world.Runtime());
    Engine::Navigation::Install(world.Runtime());
    Engine::Animation::Install(world.Runtime());
    Engine::Input::Install(world.Runtime());
    Engine::Tweens::Install(world.Runtime());
    Engine::Audio::Install(world.Runtime(), true);
    Gunward::InputController::Reset();
    Heard::diedAt = Heard::finishedAt = -1;
    Events::PlayerDied.Subscribe(&Heard::OnDied);
    Events::GameFinished.Subscribe(&Heard::OnFinished);
    App::DriveSession::Get().SetStepper([this] { world.Step(); });
    Engine::SceneManager::SetBuildList({{"Fight", Content::BuildFightScene}});
    Engine::SceneManager::LoadSceneAsync(0);
    // The surface bakes on a worker thread while the frames go on.
    world.StepUntil([] { return PlayerBehaviour::GetInstance() != nullptr; }, 200000);
  }
  ~FightTest() override {
    Events::PlayerDied.Unsubscribe(&Heard::OnDied);
    Events::GameFinished.Unsubscribe(&Heard::OnFinished);
    Gunward::InputController::Reset();
    Engine::Store::Close();
  }

  std::string Drive(const std::string& line) {
    App::DriveReply r = App::RunDriveLine(line);
    EXPECT_TRUE(r.ok) << line << ": " << r.text;
    return r.text;
  }

  Testkit::TempDir dir;
};

TEST_F(FightTest, APlayerStandingAtTheSpawnIsFoundAndKilledAndTheGameFinishesTwoSecondsLater) {
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  ASSERT_NE(p, nullptr);
  world.Step(2);
  // Seven soldiers, the first wave of two, four zombies; all alive, read in scene order.
  EXPECT_EQ(Drive("count soldier"), "9");
  EXPECT_EQ(Drive("count zombie"), "4");
  EXPECT_EQ(Drive("get soldier[0].IsAlive"), "true");
  EXPECT_NE(Drive("get soldier[1].State"), "None");
  EXPECT_EQ(Drive("get zombie[2].GetHP"), "100");
  EXPECT_EQ(Drive("get player.HP"), "100");
  EXPECT_FALSE(App::RunDriveLine("get soldier[9].IsAlive").ok);
  // The interface counts every soldier that can die: the seven placed and both waves' four.
  EXPECT_EQ(Drive("text LevelInterface/Objective/Enemies/Value"), "11");

  // The spawn yard's walls hide the player at the start: nobody fires for the first ten seconds.
  const double start = Engine::Time::GameTimeAsDouble();
  world.Step(600);
  EXPECT_EQ(Drive("get player.HP"), "100");
  for (int i = 0; i < 9; ++i) {
    const std::string state = Drive("get soldier[" + std::to_string(i) + "].State");
    EXPECT_TRUE(state == "IdleState" || state == "PatrolState") << i << ": " << state;
  }
  ASSERT_TRUE(world.StepUntil([p] { return !p->IsAlive(); }, 60 * 170)) << "still alive after three minutes";
  EXPECT_LE(Heard::diedAt - start, 180.0);
  EXPECT_EQ(Drive("get player.IsAlive"), "false");
  EXPECT_EQ(Drive("get player.HP"), "0");
  EXPECT_EQ(Engine::Store::GetInt("playerdeaths"), 1);
  // Soldiers freeze on the player's death.
  EXPECT_EQ(Drive("get soldier[0].State"), "PlayerDiedState");

  ASSERT_TRUE(world.StepUntil([] { return Heard::finishedAt >= 0; }, 60 * 3));
  EXPECT_NEAR(Heard::finishedAt - Heard::diedAt, 2.0, 0.05);
  EXPECT_EQ(Engine::Store::GetInt("playerdeaths"), 1);
}

}  // namespace
