// A headless run of the arena through the keys, the mouse and the drive commands a player or the
// autopilot uses: walk to the rifle lying ahead and take it, aim at the crate, empty a magazine
// into it, reload, and read the counts back.
#include "content/arena/arena_scene.h"
#include "drive.h"
#include "drive_session.h"
#include "input/input_controller.h"
#include "platform/animation/animation_system.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/tween/tween.h"
#include "player/player_behaviour.h"
#include "testkit/headless_world.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Engine::Vec3;
using Gunward::PlayerBehaviour;

class ArenaTest : public Testkit::HeadlessTest {
 protected:
  ArenaTest() {
    Engine::Physics::Install(world.Runtime());
    Engine::Animation::Install(world.Runtime());
    Engine::Input::Install(world.Runtime());
    Engine::Tweens::Install(world.Runtime());
    Gunward::InputController::Reset();
    App::DriveSession::Get().SetStepper([this] { world.Step(); });
    Engine::SceneManager::SetBuildList({{"Arena", Content::BuildArenaScene}});
    Engine::SceneManager::LoadSceneAsync(0);
    world.StepUntil([] { return PlayerBehaviour::GetInstance() != nullptr; }, 60);
  }
  ~ArenaTest() override { Gunward::InputController::Reset(); }

  std::string Drive(const std::string& line) {
    App::DriveReply r = App::RunDriveLine(line);
    EXPECT_TRUE(r.ok) << line << ": " << r.text;
    return r.text;
  }
  int DriveInt(const std::string& line) { return std::atoi(Drive(line).c_str()); }
};

TEST_F(ArenaTest, ThePlayerTakesTheRifleEmptiesAMagazineIntoACrateAndReloads) {
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(
      world.StepUntil([p] { return p->CurrentWeaponBehaviour() && !p->IsWeaponChangePending(); }, 300));
  EXPECT_EQ(Drive("get weapon.Tag"), "MP5");
  EXPECT_EQ(Drive("get player.IsAlive"), "true");
  EXPECT_EQ(Drive("get player.WeaponCount"), std::to_string(Content::Arena::CarriedWeapons.size()));

  // Walk up to the rifle lying ahead with the forward key.
  Engine::Input::InjectKey('w', true);
  ASSERT_TRUE(world.StepUntil(
      [p] { return p->GetTransform().Position().z >= Content::Arena::RifleOnGround.z - 0.3f; }, 300));
  Engine::Input::InjectKey('w', false);
  world.Step(10);
  // Walking into it took it into the first free slot; it comes out at the change's swap moment.
  const int slot = static_cast<int>(Content::Arena::CarriedWeapons.size());
  EXPECT_EQ(DriveInt("get player.WeaponCount"), slot + 1);
  ASSERT_TRUE(world.StepUntil(
      [p, slot] { return p->CurrentWeaponIndex() == slot && !p->IsWeaponChangePending(); }, 300));
  EXPECT_EQ(Drive("get weapon.Tag"), "AK47");

  // Aim at the crate through the mouse and empty the magazine into it.
  const Vec3 crate = Content::Arena::TargetCrate;
  const std::string aimAt = "aim " + App::FormatVec3(crate.x, crate.y, crate.z);
  Drive(aimAt);
  Drive("step 2");
  EXPECT_EQ(Drive("get player.FireHitObject"), "TargetCrate");
  Engine::GameObject* crateObject = Engine::GameObject::Find("TargetCrate");
  ASSERT_NE(crateObject, nullptr);
  const Vec3 crateStart = crateObject->GetTransform().Position();
  const int capacity = DriveInt("get weapon.MagCapacity");
  const int reserve = DriveInt("get weapon.BulletsAmount");
  EXPECT_EQ(DriveInt("get weapon.BulletsInMag"), capacity);
  Engine::Input::InjectMouseButton(0, true);
  ASSERT_TRUE(world.StepUntil([p] { return p->CurrentWeaponBehaviour()->BulletsInMag == 0; }, 600));
  Engine::Input::InjectMouseButton(0, false);
  // The last round asks for the reload at once.
  EXPECT_EQ(Drive("get player.IsReloading"), "true");
  world.Step(2);
  ASSERT_TRUE(world.StepUntil([p] { return !p->IsReloading(); }, 400));
  EXPECT_EQ(DriveInt("get weapon.BulletsInMag"), capacity);
  EXPECT_EQ(DriveInt("get weapon.BulletsAmount"), reserve - capacity);
  EXPECT_GT(Engine::Math::Distance(crateObject->GetTransform().Position(), crateStart), 0.05f);
}

TEST_F(ArenaTest, GetRepliesErrorForUnknownNamesAndAimReachesAWallPoint) {
  for (const char* bad : {"get player.Bogus", "get nobody.IsAlive", "get player", "get soldier[x].HP"})
    EXPECT_FALSE(App::RunDriveLine(bad).ok) << bad;
  App::DriveReply aim = App::RunDriveLine("aim 11 1.5 2");
  EXPECT_TRUE(aim.ok) << aim.text;
  EXPECT_EQ(Drive("get player.FireHitObject"), "WallFrontLeft");
}

}  // namespace
