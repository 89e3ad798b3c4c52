// The level's interface in a story level of the gameplay scene, headless: the objective and the
// enemies left as the level controller and the counter give them, a soldier ahead and a zombie
// behind on the radar, and winning the level: the headshot count, the completion panel with its
// stars, the level's reward and the cash, and "next" choosing the following level and loading it.
#include "content/gameplay/gameplay_scene.h"
#include "content/levels/story_loader.h"
#include "core/auto_loader.h"
#include "drive.h"
#include "drive_session.h"
#include "enemies/enemy_behaviour.h"
#include "enemies/enemy_damagable.h"
#include "input/input_controller.h"
#include "levels/enemy_check.h"
#include "levels/spawn_controller.h"
#include "platform/animation/animation_system.h"
#include "platform/audio/audio_system.h"
#include "platform/core/rect_transform.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"
#include "platform/ui/event_system.h"
#include "platform/window/screen.h"
#include "player/bullets.h"
#include "player/player_behaviour.h"
#include "testkit/headless_world.h"
#include "testkit/temp_dir.h"
#include "ui/radar.h"
#include "zombies/zombie_behaviour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Engine::GameObject;
using Gunward::PlayerBehaviour;

// Walks the object and its children depth first, adding at most one T per object and a parent's
// before its children's. It makes no check for active objects, so hidden branches are walked too.
template <class T>
void Collect(GameObject& g, std::vector<T*>& out) {
  if (T* c = g.GetComponent<T>()) out.push_back(c);
  for (int i = 0; i < g.GetTransform().ChildCount(); ++i)
    Collect(g.GetTransform().Child(i)->GetGameObject(), out);
}

// Gives raw pointers as they stand at this moment, and an empty list when no scene is active.
// Stepping the world may destroy what they point to, so callers collect again after a step.
template <class T>
std::vector<T*> InScene() {
  std::vector<T*> out;
  if (Engine::Scene* s = Engine::SceneManager::GetActiveScene())
    for (GameObject* root : s->Roots())
      if (root && !root->IsDestroyed()) Collect(*root, out);
  return out;
}

constexpr int Level = 9;  // a level with zombies, on the map of the next one

class StoryLevelInterface : public Testkit::HeadlessTest {
 protected:
  StoryLevelInterface() {
    Engine::Screen::SetSize(1920, 1080);
    Engine::Store::Open(dir.Path());
    Engine::Physics::Install(world.Runtime());
    Engine::Navigation::Install(world.Runtime());
    Engine::Animation::Install(world.Runtime());
    Engine::Input::Install(world.Runtime());
    Engine::Tweens::Install(world.Runtime());
    Engine::EventSystem::Install(world.Runtime());
    Engine::Audio::Install(world.Runtime(), true);
    Norvik::Core::AutoLoader::LoadAutoLoadableObjects();
    Gunward::InputController::Reset();
    App::DriveSession::Get().SetStepper([this] { world.Step(); });
    // These statics keep their values from one test to the next in the same process, so they are
    // cleared before the scene that uses them is loaded.
    SpawnController::Spawnerlocation = 0;
    SpawnController::StoryStart1 = 0;
    // Both folders are set before the load starts, so they are in place when the gameplay scene is
    // built.
    Content::Gameplay::SetNavigationCacheFolder(GUNWARD_TEST_NAV_CACHE);
    Content::Story::SetDataFolder(GUNWARD_TEST_DATA_DIR);
    Engine::Store::SetInt("startstory1", 1);
    Engine::Store::SetInt("spanwer", Level);
    // The shown number runs one behind the stored level: 8 while level 9 is played, and choosing
    // the next level moves both up by one.
    Engine::Store::SetInt("LevelNumberUI", Level - 1);
    Engine::Store::SetInt("energy", 7);
    Engine::SceneManager::SetBuildList({{"MainMenu_UI", {}}, {"Gameplay", Content::BuildGameplayScene}});
    Engine::SceneManager::LoadSceneAsync(1);
    // The controller can exist before it has settled on a level, and its level is 0 until then, so
    // both conditions are needed before a test may look at the HUD.
    world.StepUntil(
        [] { return SpawnController::instance1.Get() && SpawnController::instance1->CurrentLevel() != 0; },
        2000000);
    world.Step(3);
  }
  ~StoryLevelInterface() override {
    Gunward::InputController::Reset();
    Content::Gameplay::SetNavigationCacheFolder({});
    Engine::Input::Reset();
    Engine::Store::Close();
  }
  std::string Drive(const std::string& line) {
    App::DriveReply r = App::RunDriveLine(line);
    EXPECT_TRUE(r.ok) << line << ": " << r.text;
    return r.text;
  }

  Testkit::TempDir dir;
};

TEST_F(StoryLevelInterface, TheHudShowsTheObjectiveTheEnemiesLeftAndTheRadarBearings) {
  ASSERT_NE(SpawnController::instance1.Get(), nullptr);
  EXPECT_EQ(Drive("text LevelInterface/Objective/DoneText"), "Get Inside Hostile Area");
  EXPECT_EQ(Drive("text LevelInterface/Objective/NextText"), "Eliminate All Hostile");
  Gunward::EnemyCheck* checker = Gunward::EnemyCheck::instance.Get();
  ASSERT_NE(checker, nullptr);
  // The expected number is read from the counter itself, so the test does not depend on how many
  // enemies the level's data holds.
  EXPECT_EQ(Drive("text LevelInterface/Objective/Enemies/Value"), std::to_string(checker->opponentsLeft));
  EXPECT_EQ(Drive("active LevelInterface/Radar"), "true");
  EXPECT_EQ(Drive("active LevelInterface/PlayerCrosshair/Peaceful"), "true");

  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  Gunward::UI::Radar* radar = Gunward::UI::Radar::GetInstance();
  ASSERT_TRUE(p && radar);
  auto soldiers = InScene<Gunward::UI::EnemyRadarableObject>();
  auto zombies = InScene<Gunward::UI::ZombieRadarableObject>();
  ASSERT_FALSE(soldiers.empty());
  ASSERT_FALSE(zombies.empty());
  const Engine::Vec3 at = p->GetTransform().Position(), forward = p->GetTransform().Forward();
  soldiers[0]->GetTransform().SetPosition(at + forward * 25.0f);
  zombies[0]->GetTransform().SetPosition(at - forward * 15.0f);
  radar->PlaceIcons();
  const float r = radar->RadarImageHalfHeight() - soldiers[0]->ImageHalfHeight();
  const Engine::Vec3 s = soldiers[0]->IconRect()->LocalPosition(),
                     z = zombies[0]->IconRect()->LocalPosition();
  // With x given first, atan2 measures the angle clockwise from straight up: an icon at (0, 10)
  // gives 0 degrees and one at (10, 0) gives 90.
  EXPECT_NEAR(std::atan2(s.x, s.y) * Engine::Math::Rad2Deg, 0, 1);  // ahead: straight up
  // Length and angle are checked apart: 25 m of the radar's 50 m is half of r, and the zombie's 15
  // m below is three tenths of it.
  EXPECT_NEAR(std::hypot(s.x, s.y), r * 25 / 50, 0.5f);
  // Straight down can come out as 180 or -180 depending on the sign of a tiny x, so the absolute
  // value is compared.
  EXPECT_NEAR(std::fabs(std::atan2(z.x, z.y) * Engine::Math::Rad2Deg), 180, 1);  // behind: straight down
  EXPECT_NEAR(std::hypot(z.x, z.y), r * 15 / 50, 0.5f);
}

TEST_F(StoryLevelInterface, WinningShowsTheStarsTheRewardAndTheCashAndNextLoadsTheFollowingLevel) {
  Gunward::EnemyCheck* checker = Gunward::EnemyCheck::instance.Get();
  ASSERT_NE(checker, nullptr);
  Engine::Store::SetInt("cash", 100);
  GameObject* bulletObject = GameObject::Create("TestBullet");
  // The bullet only carries the damage passed to OnBulletHit, so it is kept inactive and takes no
  // part in the world.
  bulletObject->SetActive(false);
  auto* bullet = bulletObject->AddComponent<Gunward::PlayerBullet>();
  bullet->damage = 40;
  int heads = 0;
  // The soldiers are collected anew each frame, so any that appear later are found as well. The
  // frame limit ends the loop if the counter never reaches zero, and the check after it then
  // fails.
  for (int frame = 0; frame < 3000 && checker->opponentsLeft > 0; ++frame) {
    for (Gunward::EnemyBehaviour* e : InScene<Gunward::EnemyBehaviour>()) {
      if (!e->IsAlive()) continue;
      std::vector<Gunward::EnemyDamagableHead*> hitBoxes;
      Collect(e->GetGameObject(), hitBoxes);
      ASSERT_FALSE(hitBoxes.empty());
      // Counts hits and not kills: a soldier who needs three hits to die adds three to heads, and
      // the stored total has to agree.
      while (e->IsAlive()) {
        hitBoxes.front()->OnBulletHit(bullet);
        ++heads;
      }
    }
    world.Step();
  }
  ASSERT_EQ(checker->opponentsLeft, 0);
  EXPECT_EQ(Engine::Store::GetInt("totalheads"), heads);  // the banner counted every head hit
  ASSERT_TRUE(world.StepUntil([this] { return Drive("active LevelPanels/Completed") == "true"; }, 400));
  world.Step(3);
  // Full health: three stars and their 150, on top of the level's 1800.
  EXPECT_EQ(Drive("active LevelPanels/Completed/Frame/Star3"), "true");
  EXPECT_EQ(Drive("active LevelPanels/Completed/Frame/Reward3"), "true");
  EXPECT_EQ(Drive("text LevelPanels/Completed/Frame/Reward/Value"), "1800");
  // The total is read from the store, 100 + 1800 + 150 = 2050; the label with the same sum is read
  // a little later, after more frames.
  EXPECT_EQ(Engine::Store::GetInt("cash"), 100 + 1800 + 150);
  world.Step(2);
  EXPECT_EQ(Drive("text LevelPanels/Completed/Frame/Cash/Value"), "2050");
  const int energy = Engine::Store::GetInt("energy");
  // Winning gives 5 energy, 7 to 12, and choosing the next level spends 5 again, so the player is
  // back at 7 after the click.
  EXPECT_EQ(energy, 7 + 5);
  Drive("click LevelPanels/Completed/Frame/Next");
  // No frame is stepped between the click and these checks, so the new level, the energy and the
  // loading panel must all be set by the click itself.
  EXPECT_EQ(Engine::Store::GetInt("spanwer"), Level + 1);
  EXPECT_EQ(Engine::Store::GetInt("LevelNumberUI"), Level);
  EXPECT_EQ(Engine::Store::GetInt("energy"), energy - 5);
  EXPECT_EQ(Drive("active LevelPanels/Downloading"), "true");
  // Enter pressed again while the next level loads (the panel is still fading): nothing is paid or
  // chosen again, and the next level's load is not replaced by one going home.
  {
    // The braces limit the capture to the frames around the second key press, so only messages
    // logged during them are searched.
    Engine::LogCapture log;
    world.Step(1);
    Engine::Input::InjectKey(Engine::KeyCode::Return, true);
    world.Step(1);
    Engine::Input::InjectKey(Engine::KeyCode::Return, false);
    world.Step(1);
    EXPECT_EQ(Engine::Store::GetInt("spanwer"), Level + 1);
    EXPECT_EQ(Engine::Store::GetInt("energy"), energy - 5);
    EXPECT_EQ(Engine::Store::GetInt("InGame"), 0);
    for (const Engine::LogEntry& e : log.Entries())
      EXPECT_EQ(e.message.find("replaced"), std::string::npos) << e.message;
  }
  // The gameplay scene is built again and set up for the next level, well within a bounded run.
  world.Step(10);
  // The load must still be running here; otherwise the wait below would not be watching the scene
  // change it is meant to follow.
  EXPECT_TRUE(Engine::SceneManager::IsLoading());
  ASSERT_TRUE(world.StepUntil(
      [] {
        SpawnController* next = SpawnController::instance1.Get();
        // The pointer can be null while the scenes change, and the old controller still reports
        // level 9, so the wait asks for a finished load, a live controller and level 10 together.
        return !Engine::SceneManager::IsLoading() && next && next->CurrentLevel() == Level + 1;
      },
      20000));
  world.Step(3);
  EXPECT_EQ(SpawnController::instance1->CurrentLevel(), Level + 1);
  EXPECT_EQ(Engine::SceneManager::GetActiveScene()->Name(), "Gameplay");
  EXPECT_EQ(Drive("active LevelPanels/Completed"), "false");
  // The level was left through its completion panel, so the next one has to start with time
  // running at its normal speed.
  EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
}

}  // namespace
