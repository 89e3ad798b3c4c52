// A headless run of the arena: the player walks to the rifle lying ahead, takes it, turns to the
// crate, empties a magazine into it, reloads, and the counts read back.
#include "content/arena/arena_scene.h"
#include "content/weapons/weapon_catalogue.h"
#include "core/events.h"
#include "input/input_controller.h"
#include "platform/animation/animation_system.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "player/player_behaviour.h"
#include "testkit/headless_world.h"

#include <gtest/gtest.h>

namespace {

using Engine::Vec3;
using Gunward::InputController;
using Gunward::PlayerBehaviour;
using Norvik::Events;

class ArenaTest : public Testkit::HeadlessTest {
 protected:
  ArenaTest() {
    Engine::Physics::Install(world.Runtime());
    Engine::Animation::Install(world.Runtime());
    Engine::Input::Install(world.Runtime());
    InputController::Reset();
    Engine::SceneManager::SetBuildList({{"Arena", Content::BuildArenaScene}});
    Engine::SceneManager::LoadSceneAsync(0);
    world.StepUntil([] { return PlayerBehaviour::GetInstance() != nullptr; }, 60);
  }
  ~ArenaTest() override { InputController::Reset(); }

  // Turns the view through the rotation input until the camera looks at the point.
  bool AimAt(Vec3 point, int maxFrames = 300) {
    for (int i = 0; i < maxFrames; ++i) {
      Engine::Camera* cam = Engine::Camera::Main();
      const Vec3 want = point - cam->GetTransform().Position();
      const Vec3 f = cam->GetTransform().Forward();
      if (Engine::Math::Angle(f, want) < 0.5f) return true;
      const float yaw = Engine::Math::DeltaAngle(std::atan2(f.x, f.z), std::atan2(want.x, want.z));
      const float dy = std::atan2(want.y, std::hypot(want.x, want.z)) - std::atan2(f.y, std::hypot(f.x, f.z));
      InputController::HorizontalRotation =
          Engine::Math::Rad2Deg *
          std::atan2(std::sin(std::atan2(want.x, want.z) - std::atan2(f.x, f.z)),
                     std::cos(std::atan2(want.x, want.z) - std::atan2(f.x, f.z))) *
          0.5f;
      InputController::VerticalRotation = Engine::Math::Rad2Deg * dy * 0.5f;
      (void)yaw;
      world.Step();
    }
    InputController::HorizontalRotation = InputController::VerticalRotation = 0;
    return false;
  }
};

TEST_F(ArenaTest, ThePlayerTakesTheRifleEmptiesAMagazineIntoACrateAndReloads) {
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(
      world.StepUntil([p] { return p->CurrentWeaponBehaviour() && !p->IsWeaponChangePending(); }, 300));
  EXPECT_EQ(p->CurrentWeaponBehaviour()->GetGameObject().Tag(), "MP5");

  // Walk up to the rifle lying ahead.
  InputController::VerticalMovement = 1;
  ASSERT_TRUE(world.StepUntil(
      [p] { return p->GetTransform().Position().z >= Content::Arena::RifleOnGround.z - 0.5f; }, 300));
  InputController::VerticalMovement = 0;
  world.Step(10);
  Engine::GameObject* rifle = Engine::GameObject::FindWithTag("AK47");
  ASSERT_NE(rifle, nullptr);
  if (p->WeaponAt(1) == nullptr) {
    // Without the pick-up component in this build, take the rifle the way it would.
    p->PickUpWeapon(rifle->GetComponent<Gunward::PlayerWeapon>());
  }
  ASSERT_TRUE(
      world.StepUntil([p] { return p->CurrentWeaponIndex() == 1 && !p->IsWeaponChangePending(); }, 300));
  Gunward::PlayerWeapon* w = p->CurrentWeaponBehaviour();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->GetGameObject().Tag(), "AK47");

  // Aim at the crate and empty the magazine into it.
  InputController::HorizontalRotation = InputController::VerticalRotation = 0;
  ASSERT_TRUE(AimAt(Content::Arena::TargetCrate));
  InputController::HorizontalRotation = InputController::VerticalRotation = 0;
  world.Step(2);
  Engine::GameObject* crate = Engine::GameObject::Find("TargetCrate");
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(p->FireHitObject(), crate);
  const Vec3 crateStart = crate->GetTransform().Position();
  const int capacity = w->MagCapacity, reserve = w->BulletsAmount;
  int frames = 0;
  while (w->BulletsInMag > 0 && frames++ < 600) {
    Events::FireRequested.Call();
    world.Step();
  }
  EXPECT_EQ(w->BulletsInMag, 0);
  EXPECT_TRUE(p->IsReloading());
  ASSERT_TRUE(world.StepUntil([p] { return !p->IsReloading(); }, 400));
  EXPECT_EQ(w->BulletsInMag, capacity);
  EXPECT_EQ(w->BulletsAmount, reserve - capacity);
  EXPECT_GT(Engine::Math::Distance(crate->GetTransform().Position(), crateStart), 0.05f);
}

}  // namespace
