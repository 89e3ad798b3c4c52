// Each story level in the gameplay scene, headless: its checker counts exactly the soldiers that can
// die, every soldier, zombie, wave point, pick-up and end prop is reachable on the navigation surface
// from the spawn, and killing every soldier through the hit boxes wins the level and pays its
// reward once (levels 5, 10, 15, 20 through the door, the enter button and the ending first).
#include "content/gameplay/gameplay_scene.h"
#include "content/levels/story_loader.h"
#include "enemies/enemy_behaviour.h"
#include "enemies/enemy_damagable.h"
#include "input/input_controller.h"
#include "levels/enemy_check.h"
#include "levels/level_complete_b_ui.h"
#include "levels/spawn_controller.h"
#include "platform/animation/animation_system.h"
#include "platform/audio/audio_system.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "player/bullets.h"
#include "player/player_behaviour.h"
#include "testkit/headless_world.h"
#include "testkit/temp_dir.h"
#include "zombies/zombie_behaviour.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

using Engine::GameObject;
using Engine::Vec3;
namespace Story = Content::Story;

// The level plan: soldiers placed plus every wave's, and the cash of each level.
constexpr int PlannedSoldiers[20] = {4, 5, 6, 7, 8, 5, 7, 9, 10, 12, 9, 11, 12, 14, 16, 12, 14, 16, 18, 20};
// Indexed by level minus one: level 6 reads entry 5 and pays 350.
constexpr int Cash[20] = {250,  500,  1000, 1500, 2000, 350,  750,  1350, 1800, 2500,
                          1000, 1500, 1800, 2500, 3000, 1200, 1500, 1800, 2600, 3200};

// Depth first, a parent before its children. It appends to the list without clearing it, takes at
// most one component of the type from each object, and does not look at the active state, so
// components on hidden objects are found too.
template <class T>
void Collect(GameObject& g, std::vector<T*>& out) {
  if (T* c = g.GetComponent<T>()) out.push_back(c);
  for (int i = 0; i < g.GetTransform().ChildCount(); ++i)
    Collect(g.GetTransform().Child(i)->GetGameObject(), out);
}

// Gives an empty list when no scene is active. The pointers are raw and stepping the world may
// destroy what they point to, so callers gather the list again after a step instead of keeping it.
template <class T>
std::vector<T*> InScene() {
  std::vector<T*> out;
  if (Engine::Scene* s = Engine::SceneManager::GetActiveScene())
    for (GameObject* root : s->Roots())
      if (root && !root->IsDestroyed()) Collect(*root, out);
  return out;
}

class StoryLevel : public ::testing::TestWithParam<int> {
 protected:
  // The order matters: the store is open before values are written to it, and the engine services
  // are installed in the world before the scene that uses them loads. A failed ASSERT here ends
  // the set-up, and the test body is then not run.
  void SetUp() override {
    Engine::Store::Open(dir.Path());
    Engine::Physics::Install(world.Runtime());
    Engine::Navigation::Install(world.Runtime());
    Engine::Animation::Install(world.Runtime());
    Engine::Input::Install(world.Runtime());
    Engine::Tweens::Install(world.Runtime());
    Engine::EventSystem::Install(world.Runtime());
    Engine::Audio::Install(world.Runtime(), true);
    // These are statics shared by all tests of the process, so the values left by the previous
    // level are cleared before the scene can read them.
    Gunward::InputController::Reset();
    SpawnController::Spawnerlocation = 0;
    SpawnController::StoryStart1 = 0;
    // One cache of baked surfaces for every test process: each map bakes once.
    Content::Gameplay::SetNavigationCacheFolder(GUNWARD_TEST_NAV_CACHE);
    Story::SetDataFolder(GUNWARD_TEST_DATA_DIR);
    level = GetParam();
    Engine::Store::SetInt("startstory1", 1);
    // This key holds the level counted from one, the next one the same level counted from zero:
    // level 7 is stored as 7 and 6.
    Engine::Store::SetInt("spanwer", level);
    Engine::Store::SetInt("LevelNumberUI", level - 1);
    // The position in the list is the build index, so index 1 loaded below is the gameplay scene.
    // The menu at index 0 has an empty builder.
    Engine::SceneManager::SetBuildList({{"MainMenu_UI", {}}, {"Gameplay", Content::BuildGameplayScene}});
    Engine::SceneManager::LoadSceneAsync(1);
    // Loading is asynchronous, so the world is stepped until the controller exists and has picked
    // a level. The && keeps the controller from being used while it is still null, and the step
    // limit turns a load that never finishes into a failure instead of a hang.
    ASSERT_TRUE(world.StepUntil(
        [] { return SpawnController::instance1.Get() && SpawnController::instance1->CurrentLevel() != 0; },
        2000000));
    world.Step(2);
    data = Story::Story().Level(level);
    ASSERT_NE(data, nullptr);
    map = Story::Story().MapOf(*data);
  }
  // Runs before the members are destroyed, so the store is closed while its temporary folder still
  // exists. Members then go in reverse order of declaration, the world before the folder.
  void TearDown() override {
    Gunward::InputController::Reset();
    Content::Gameplay::SetNavigationCacheFolder({});
    Engine::Store::Close();
  }

  // Both ends are first snapped to the surface within 1.5 units, then a complete path is required;
  // a partial path that stops short counts as unreachable. The reason is written only on failure,
  // so after a success it may still hold the text of an earlier call.
  static bool Reachable(Vec3 from, Vec3 to, std::string* why) {
    Engine::NavMeshHit a, b;
    if (!Engine::Navigation::SamplePosition(from, a, 1.5f)) return *why = "start off the surface", false;
    if (!Engine::Navigation::SamplePosition(to, b, 1.5f)) return *why = "end off the surface", false;
    Engine::NavMeshPath path;
    if (!Engine::Navigation::CalculatePath(a.position, b.position, path) ||
        path.Status() != Engine::NavMeshPathStatus::PathComplete)
      return *why = "no complete path", false;
    return true;
  }

  Testkit::TempDir dir;
  Testkit::HeadlessWorld world;
  int level = 0;
  const Story::LevelData* data = nullptr;
  const Story::MapData* map = nullptr;
};

TEST_P(StoryLevel, TheCheckerCountsEverySoldierThatCanDieAndTheZombiesAreThere) {
  SpawnController* controller = SpawnController::instance1.Get();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->CurrentLevel(), level);
  // The data's spawn is the controller's.
  const SpawnController::LevelSetup& setup = SpawnController::LevelSetups[static_cast<size_t>(level)];
  // LevelSetups is indexed by the level number itself, whereas PlannedSoldiers and EnemyBundle are
  // indexed from zero.
  EXPECT_EQ(data->spawn, setup.position);
  EXPECT_EQ(data->spawnYaw, setup.yaw);
  EXPECT_EQ(data->SoldierTotal(), PlannedSoldiers[level - 1]);
  Gunward::EnemyCheck* checker = Gunward::EnemyCheck::instance.Get();
  ASSERT_NE(checker, nullptr);
  // The checker's count after its start is the placed soldiers plus every wave point.
  EXPECT_EQ(checker->opponentsLeft, data->SoldierTotal());
  GameObject* group = controller->EnemyBundle[static_cast<size_t>(level - 1)].Get();
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(checker->GetTransform().IsChildOf(group->GetTransform()));
  // Counts the soldiers from the objects in the group, independently of the checker's running
  // count, so the two have to agree with the data separately. Zombies are compared on their own
  // below.
  EXPECT_EQ(Gunward::EnemyCheck::SoldiersThatCanDie(*group), data->SoldierTotal());
  EXPECT_EQ(InScene<Gunward::ZombieBehaviour>().size(), data->zombies.size());
  // The played map only.
  for (size_t m = 0; m < 4; ++m)
    EXPECT_EQ(controller->Story1Mapes[m]->ActiveSelf(), static_cast<int>(m) == (level - 1) / 5) << m;
}

TEST_P(StoryLevel, EverythingTheLevelNeedsIsReachableFromTheSpawn) {
  const Vec3 spawn = data->spawn;
  std::string why;
  // Uses EXPECT, not ASSERT, so one run reports all the unreachable points of a level with their
  // coordinates.
  auto check = [&](Vec3 p, const std::string& what) {
    EXPECT_TRUE(Reachable(spawn, p, &why))
        << what << " at " << p.x << " " << p.y << " " << p.z << ": " << why;
  };
  for (size_t i = 0; i < data->soldiers.size(); ++i) {
    check(data->soldiers[i].at, "soldier " + std::to_string(i));
    for (const Vec3& w : data->soldiers[i].route) check(w, "waypoint of soldier " + std::to_string(i));
  }
  for (const Story::Wave& w : data->waves)
    for (const Story::WavePoint& p : w.points) check(p.at, "wave point");
  for (size_t i = 0; i < data->zombies.size(); ++i) check(data->zombies[i].at, "zombie " + std::to_string(i));
  for (const Story::PickUp& u : data->pickUps) check(u.at, "pick-up " + u.weapon);
  // True for levels 5, 10, 15 and 20 when their map has an end.
  if (level % 5 == 0 && map->end) {
    // The door is baked closed: the surface reaches it from the outside, and inside it reaches the
    // trigger; once the door is gone the player walks straight through.
    const Story::Room* room = map->FindRoom(map->end->room);
    ASSERT_NE(room, nullptr);
    for (const Story::Door& d : room->doors) {
      if (!d.end) continue;
      // The door's span runs along its wall, so its middle gives one coordinate and the wall gives
      // the other. A west door from 3 to 5 in a room whose x0 is 0 has its middle at z 4, with the
      // outside point at x -1.2 and the inside point at x 1.2.
      const float mid = (d.from + d.to) * 0.5f;
      const float out = 1.2f;
      Vec3 outside, inside;
      if (d.wall == 'N') outside = {mid, 0, room->rect.z1 + out}, inside = {mid, 0, room->rect.z1 - out};
      if (d.wall == 'S') outside = {mid, 0, room->rect.z0 - out}, inside = {mid, 0, room->rect.z0 + out};
      if (d.wall == 'E') outside = {room->rect.x1 + out, 0, mid}, inside = {room->rect.x1 - out, 0, mid};
      if (d.wall == 'W') outside = {room->rect.x0 - out, 0, mid}, inside = {room->rect.x0 + out, 0, mid};
      check(outside, "the end door's outside");
      // The path starts inside the room because the closed door cuts the surface in two. The
      // trigger's height is replaced by 0 so that the point is looked for at floor level.
      EXPECT_TRUE(Reachable(inside, {map->end->trigger.x, 0, map->end->trigger.z}, &why))
          << "the end prop: " << why;
    }
  }
}

TEST_P(StoryLevel, KillingEverySoldierWinsTheLevelAndPaysItsRewardOnce) {
  SpawnController* controller = SpawnController::instance1.Get();
  Gunward::EnemyCheck* checker = Gunward::EnemyCheck::instance.Get();
  ASSERT_TRUE(controller && checker);
  // The balances are read before the first kill, and the later checks compare against them, so the
  // starting amounts do not matter.
  const int cash = Engine::Store::GetInt("cash"), energy = Engine::Store::GetInt("energy");
  const int playerLevels = Engine::Store::GetInt("playerlevels");
  // This object serves as the argument of OnBulletHit and carries the damage; it is kept inactive
  // and is not fired.
  GameObject* bulletObject = GameObject::Create("TestBullet");
  bulletObject->SetActive(false);
  auto* bullet = bulletObject->AddComponent<Gunward::PlayerBullet>();
  bullet->damage = 30;
  int deaths = 0;
  // Soldiers of later waves are not there at the start, so the scene is searched again in each
  // frame. The limit of 3000 frames ends the loop if a wave never comes, and the checks after it
  // then fail.
  for (int frame = 0; frame < 3000 && checker->opponentsLeft > 0; ++frame) {
    // Every living soldier takes head shots through its hit box, as a player's bullet would give them.
    for (Gunward::EnemyBehaviour* e : InScene<Gunward::EnemyBehaviour>()) {
      // A dead soldier can still be in the scene on later frames; skipping it keeps the death
      // count at one per soldier.
      if (!e->IsAlive()) continue;
      std::vector<Gunward::EnemyDamagableHead*> heads;
      Collect(e->GetGameObject(), heads);
      // Guards the front() call below, which is undefined on an empty list.
      ASSERT_FALSE(heads.empty());
      while (e->IsAlive()) heads.front()->OnBulletHit(bullet);
      ++deaths;
    }
    world.Step();
  }
  EXPECT_EQ(checker->opponentsLeft, 0);
  EXPECT_EQ(deaths, data->SoldierTotal());
  // Levels 5, 10, 15 and 20 give 0, 1, 2 and 3. Other levels can give -1, as level 3 does, so the
  // index is used only inside the branch below.
  const int k = level / 5 - 1;
  if (level % 5 == 0) {
    // The last death opens the door and shows the prop; nothing is paid yet.
    world.Step(2);
    EXPECT_EQ(Engine::Store::GetInt("cash"), cash);
    // An opened door may be either destroyed or just switched off; both are accepted.
    GameObject* door = controller->Level5EndDoors[static_cast<size_t>(k)].Get();
    EXPECT_TRUE(!door || !door->ActiveSelf());
    ASSERT_TRUE(controller->Story1EndScene[static_cast<size_t>(k)].Get());
    EXPECT_TRUE(controller->Story1EndScene[static_cast<size_t>(k)]->ActiveInHierarchy());
    // At the prop the enter button shows; pressing it starts the ending.
    GameObject* player = controller->PlayerSpawnPosition.Get();
    ASSERT_NE(player, nullptr);
    // The player is placed directly at the prop, one unit below the trigger's point. Whether the
    // way there can be walked is checked by the reachability test.
    player->GetTransform().SetPosition(map->end->trigger - Vec3{0, 1, 0});
    GameObject* button = controller->EnterButton[static_cast<size_t>(k)].Get();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(world.StepUntil([button] { return button->ActiveInHierarchy(); }, 30));
    button->GetComponent<Engine::Button>()->Press();
    world.Step(1);
    EXPECT_EQ(Engine::Store::GetInt("cash"), cash);
    // The wait is in seconds and the world makes 60 steps for one, with 10 steps to spare: a wait
    // of 5 would give 310 steps.
    world.Step(static_cast<int>(SpawnController::EndingWaits[static_cast<size_t>(k)] * 60) + 10);
  } else {
    world.Step(2);
    EXPECT_EQ(Engine::Store::GetInt("cash"), cash + Cash[level - 1]);
  }
  EXPECT_EQ(Engine::Store::GetInt("energy"), energy + 5);
  // Levels 16 to 19 leave this counter as it was; the others, level 20 included, raise it by one.
  EXPECT_EQ(Engine::Store::GetInt("playerlevels"), playerLevels + (level >= 16 && level <= 19 ? 0 : 1));
  EXPECT_EQ(Engine::Store::GetInt(fmt::format("LEVEL{:02}", level)), 1);
  // The completion panel adds the stars' bonus; nothing else is paid, then or later.
  world.Step(300);
  // What remains after the level's reward is the star bonus: on level 3, a rise of 1000 leaves 0,
  // which means no bonus. Any other remainder, such as a second reward, fails the check.
  const int paid = Engine::Store::GetInt("cash") - cash - Cash[level - 1];
  EXPECT_TRUE(paid == 0 || paid == Gunward::PlayerBehaviour::TwoStarCash ||
              paid == Gunward::PlayerBehaviour::ThreeStarCash)
      << paid;
  // The bonus found above is now part of the expected balance, so another payment during these 300
  // steps would show.
  world.Step(300);
  EXPECT_EQ(Engine::Store::GetInt("cash"), cash + Cash[level - 1] + paid);
  EXPECT_EQ(Engine::Store::GetInt("energy"), energy + 5);
  EXPECT_EQ(Engine::Store::GetInt("playerlevels"), playerLevels + (level >= 16 && level <= 19 ? 0 : 1));
}

// A level whose file was rejected is not played: the scene says so and goes back to the menu.
TEST(StoryLevelUnavailable, TheGameplaySceneGoesBackToTheMenu) {
  // The data is copied because one file in it gets broken, and the shared folder must stay intact
  // for the other tests.
  Testkit::TempDir dir, data;
  std::filesystem::copy(GUNWARD_TEST_DATA_DIR, data.Path(), std::filesystem::copy_options::recursive);
  // The stream is a temporary, so the file is truncated, written and closed by the end of this
  // statement, before anything loads it.
  std::ofstream(data.Path() / Story::LevelFile(7)) << "{ broken";
  Testkit::HeadlessWorld world;
  Engine::Store::Open(dir.Path());
  Story::SetDataFolder(data.Path());
  Engine::Store::SetInt("spanwer", 7);
  Engine::SceneManager::SetBuildList({{"MainMenu_UI", {}}, {"Gameplay", Content::BuildGameplayScene}});
  // Created before the load starts, so that the messages logged while the scene is being built are
  // captured.
  Engine::LogCapture log;
  Engine::SceneManager::LoadSceneAsync(1);
  EXPECT_TRUE(world.StepUntil(
      [] {
        Engine::Scene* s = Engine::SceneManager::GetActiveScene();
        return s && s->BuildIndex() == 0;
      },
      600));
  // Levels 7 and 8 are played on the same map, so level 8 staying available shows that the
  // rejection stops at the one level file.
  EXPECT_FALSE(Story::LevelAvailable(7));
  EXPECT_TRUE(Story::LevelAvailable(8));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "levels/level07.json: not valid JSON"));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "level 7 is not available"));
  // The data folder is a global setting and the copy is deleted at the end of this test, so later
  // tests must be pointed back to the real folder.
  Story::SetDataFolder(GUNWARD_TEST_DATA_DIR);
  Engine::Store::Close();
}

// The upper bound is exclusive, so this runs levels 1 to 20. The number is padded to two digits,
// which makes level 7 appear as Level07.
INSTANTIATE_TEST_SUITE_P(Levels, StoryLevel, ::testing::Range(1, 21),
                         [](const ::testing::TestParamInfo<int>& p) {
                           return fmt::format("Level{:02}", p.param);
                         });

}  // namespace
