// The level pilot on a story level, in process: with every round spent and nothing lying near it
// asks for the pause panel and plays the level again from it (the pause stops game time, so its
// presses there run on real seconds), and it plays on in the fresh level with full magazines.
#include "autopilot/driver.h"
#include "content/gameplay/gameplay_scene.h"
#include "content/levels/story_loader.h"
#include "input/input_controller.h"
#include "levels/spawn_controller.h"
#include "platform/animation/animation_system.h"
#include "platform/audio/audio_system.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"
#include "platform/ui/event_system.h"
#include "platform/window/screen.h"
#include "player/player_behaviour.h"
#include "player/player_weapon.h"
#include "testkit/headless_world.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

namespace {

namespace Autopilot = Gunward::Autopilot;
using Gunward::PlayerBehaviour;

class LevelPilotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Screen::SetSize(1920, 1080);
    Engine::Store::Open(dir.Path());
    Engine::Physics::Install(world.Runtime());
    Engine::Navigation::Install(world.Runtime());
    Engine::Animation::Install(world.Runtime());
    Engine::Input::Install(world.Runtime());
    Engine::Tweens::Install(world.Runtime());
    Engine::EventSystem::Install(world.Runtime());
    Engine::Audio::Install(world.Runtime(), true);
    Gunward::InputController::Reset();
    SpawnController::Spawnerlocation = 0;
    SpawnController::StoryStart1 = 0;
    Content::Gameplay::SetNavigationCacheFolder(GUNWARD_TEST_NAV_CACHE);
    Content::Story::SetDataFolder(GUNWARD_TEST_DATA_DIR);
    Engine::SceneManager::SetBuildList({{"MainMenu_UI", {}}, {"Gameplay", Content::BuildGameplayScene}});
    loads_ = Engine::SceneManager::AddSceneLoadedListener([this](Engine::Scene&) { ++scenesLoaded; });
  }
  void TearDown() override {
    Engine::SceneManager::RemoveSceneLoadedListener(loads_);
    Gunward::InputController::Reset();
    Engine::Input::Reset();
    Content::Gameplay::SetNavigationCacheFolder({});
    Engine::Store::Close();
  }

  // Level n set up as the menu leaves it (past the opening cutscene).
  void Load(int level) {
    Engine::Store::SetInt("startstory1", 1);
    Engine::Store::SetInt("spanwer", level);
    Engine::Store::SetInt("LevelNumberUI", level - 1);
    Engine::SceneManager::LoadSceneAsync(1);
    ASSERT_TRUE(world.StepUntil([level] { return Player() && Level() == level; }, 2000000));
  }
  static PlayerBehaviour* Player() { return PlayerBehaviour::instance.Get(); }
  static int Level() {
    SpawnController* sc = SpawnController::instance1.Get();
    return sc ? sc->CurrentLevel() : 0;
  }
  static int Rounds() {
    int n = 0;
    for (int i = 0; i < 9; ++i)
      if (const Gunward::PlayerWeapon* w = Player()->WeaponAt(i)) n += w->BulletsInMag + w->BulletsAmount;
    return n;
  }
  // A frame as the program runs it with the autopilot.
  void Frame(Autopilot::Driver& d) {
    d.BeforeFrame();
    world.Step();
    d.AfterFrame();
  }

  Testkit::TempDir dir;
  Testkit::HeadlessWorld world;
  int scenesLoaded = 0;
  int loads_ = -1;
};

TEST_F(LevelPilotTest, OutOfRoundsWithNothingLyingNearItPlaysTheLevelAgainFromThePausePanel) {
  Load(1);  // no weapon lies in level 1
  Autopilot::Config config;
  config.level = 1;
  auto driver = Autopilot::MakeDriver(config);
  Frame(*driver);
  for (int i = 0; i < 9; ++i)
    if (Gunward::PlayerWeapon* w = Player()->WeaponAt(i)) w->BulletsInMag = w->BulletsAmount = 0;
  Engine::LogCapture log;
  const int loadsBefore = scenesLoaded;
  bool paused = false;
  for (int f = 0; f < 60 * 30 && scenesLoaded == loadsBefore && !driver->Finished(); ++f) {
    Frame(*driver);
    paused = paused || Engine::Time::TimeScale() == 0;
  }
  EXPECT_TRUE(paused) << "the pause panel was never asked for";
  ASSERT_GT(scenesLoaded, loadsBefore) << "the level was not played again";
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "out of rounds with 4 foes left"));
  ASSERT_TRUE(world.StepUntil([] { return Player() && Level() == 1; }, 600));
  EXPECT_GT(Rounds(), 0);
  // The replay is no death and no end of the run: the pilot plays on.
  for (int f = 0; f < 120; ++f) Frame(*driver);
  EXPECT_FALSE(driver->Finished()) << driver->Record().reason;
  EXPECT_GT(Engine::Time::TimeScale(), 0.0f);
}

}  // namespace
