// Weapon sway and head bob, the two small motions of the first-person scope view, on views beside
// a real player carrying a rifle: they move only while the player aims, by the amounts and at the
// speeds a player feels, and put the view back at rest when aiming or walking stops.
#include "content/player/player_template.h"
#include "core/events.h"
#include "input/input_controller.h"
#include "platform/animation/animation_system.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "player/head_bob.h"
#include "player/player_behaviour.h"
#include "player/weapon_sway.h"
#include "testkit/headless_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using Engine::Vec3;
using Gunward::InputController;
using Gunward::PlayerBehaviour;

constexpr Vec3 Rest{0.12f, 1.55f, 0.3f};  // the views' local position at rest

class ScopeView : public Testkit::HeadlessTest {
 protected:
  ScopeView() {
    Engine::Physics::Install(world.Runtime());
    Engine::Animation::Install(world.Runtime());
    Engine::Input::Install(world.Runtime());
    InputController::Reset();
    Engine::GameObject* ground = Engine::GameObject::Create("Ground");
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<Engine::BoxCollider>()->SetSize({60, 1, 60});
    player = Content::BuildPlayerCharacter({1}, {0, 0.05f, 0})->GetComponent<PlayerBehaviour>();
    world.StepUntil([this] { return player->CurrentWeaponBehaviour() && !player->IsWeaponChangePending(); },
                    300);
    // Each effect on a view of its own under the player, as the scope view hangs there.
    swayView = View("SwayView");
    sway = swayView->AddComponent<Gunward::WeaponSway>();
    bobView = View("BobView");
    bob = bobView->AddComponent<Gunward::HeadBob>();
    world.Step();
  }
  ~ScopeView() override {
    InputController::Reset();
    Engine::Time::SetTimeScale(1);
  }

  Engine::GameObject* View(const char* name) {
    Engine::GameObject* g = Engine::GameObject::Create(name);
    g->GetTransform().SetParent(&player->GetTransform(), false);
    g->GetTransform().SetLocalPosition(Rest);
    return g;
  }
  void Aim(bool on) {
    if (player->IsAiming() != on) Norvik::Events::AimActivateRequested.Call();
    ASSERT_TRUE(world.StepUntil([&] { return player->IsAiming() == on; }, 60));
  }
  Vec3 SwayOffset() const { return swayView->GetTransform().LocalPosition() - Rest; }
  float BobOffset() const { return bobView->GetTransform().LocalPosition().y - Rest.y; }

  PlayerBehaviour* player = nullptr;
  Engine::GameObject* swayView = nullptr;
  Engine::GameObject* bobView = nullptr;
  Gunward::WeaponSway* sway = nullptr;
  Gunward::HeadBob* bob = nullptr;
};

TEST_F(ScopeView, SwayLeansAgainstTheTurnUpToItsLimitAndEasesThere) {
  Aim(true);
  world.Step(5);
  ASSERT_NEAR(SwayOffset().x, 0.0f, 1e-6f);
  struct Case {
    float yaw, pitch;  // degrees of turn per frame
    float x, y;        // where the view settles, metres from rest
  };
  const Case cases[] = {
      {2, 0, -0.01f, 0},         // turning right leans the view left, 5 mm per degree
      {0, 3, 0, -0.015f},        // looking up lowers it
      {-4, -1, 0.02f, 0.005f},   // both at once
      {20, -30, -0.03f, 0.03f},  // a fast flick stops at 3 cm either way
  };
  for (const Case& c : cases) {
    InputController::HorizontalRotation = c.yaw;
    InputController::VerticalRotation = c.pitch;
    world.Step(90);
    EXPECT_NEAR(SwayOffset().x, c.x, 1e-4f) << c.yaw << "," << c.pitch;
    EXPECT_NEAR(SwayOffset().y, c.y, 1e-4f) << c.yaw << "," << c.pitch;
    EXPECT_NEAR(SwayOffset().z, 0.0f, 1e-6f);
  }
}

TEST_F(ScopeView, SwayTakesAboutATenthOfASecondToFollow) {
  Aim(true);
  world.Step(5);
  // Smoothing over six frames (0.1 s at 60 frames a second): the first frame covers under a
  // twentieth of the way, the view is most of the way there after 0.2 s, and never overshoots.
  InputController::HorizontalRotation = 2;
  world.Step();
  const float first = SwayOffset().x;
  EXPECT_LT(first, 0.0f);
  EXPECT_GT(first, -0.01f * 0.05f);
  float previous = first;
  for (int frame = 2; frame <= 12; ++frame) {
    world.Step();
    EXPECT_LE(SwayOffset().x, previous + 1e-7f) << frame;
    EXPECT_GE(SwayOffset().x, -0.01f - 1e-6f) << frame;
    previous = SwayOffset().x;
  }
  EXPECT_LT(previous, -0.01f * 0.6f);
}

TEST_F(ScopeView, SwayHoldsStillUntilAimingAndSnapsBackWhenAimingEnds) {
  InputController::HorizontalRotation = 5;
  world.Step(30);
  EXPECT_EQ(SwayOffset(), Vec3(0, 0, 0));
  Aim(true);
  world.Step(30);
  EXPECT_LT(SwayOffset().x, -0.02f);
  Aim(false);
  world.Step();
  EXPECT_EQ(SwayOffset(), Vec3(0, 0, 0));
  // While paused (no frame time) an aimed view holds where it is.
  Aim(true);
  world.Step(3);
  const Vec3 held = SwayOffset();
  Engine::Time::SetTimeScale(0);
  world.Step(5);
  EXPECT_EQ(SwayOffset(), held);
}

TEST_F(ScopeView, BobRisesAndFallsWithTheWalkScaledByFrameTimeAndInput) {
  Aim(true);
  struct Case {
    float frameTime;
    float horizontal, vertical;
    float strength;  // |h| + |v|, at most 1
  };
  const Case cases[] = {
      {1.0f / 60, 0, 1, 1},        // walking forward
      {1.0f / 60, 0.3f, 0, 0.3f},  // a slight strafe bobs less
      {1.0f / 60, 0.8f, 0.9f, 1},  // diagonal: no more than straight
      {1.0f / 30, 0, -1, 1},       // at half the frame rate the bob is twice as tall
  };
  for (const Case& c : cases) {
    world.SetFrameTime(c.frameTime);
    InputController::HorizontalMovement = 0;
    InputController::VerticalMovement = 0;
    world.Step();
    ASSERT_EQ(BobOffset(), 0.0f);
    InputController::HorizontalMovement = c.horizontal;
    InputController::VerticalMovement = c.vertical;
    world.Step();
    EXPECT_EQ(BobOffset(), 0.0f) << "each walk starts at the bottom of the wave";
    // One period of the wave is 2π / 12 s; the view goes up the first half and down the second.
    const int period = static_cast<int>(std::lround(2 * Engine::Math::Pi / 12 / c.frameTime));
    float peak = 0, trough = 0;
    for (int i = 0; i < period; ++i) {
      world.Step();
      peak = std::max(peak, BobOffset());
      trough = std::min(trough, BobOffset());
    }
    const float amplitude = 0.1f * c.frameTime * c.strength;
    EXPECT_NEAR(peak, amplitude, amplitude * 0.03f)
        << c.frameTime << " " << c.horizontal << "," << c.vertical;
    EXPECT_NEAR(trough, -amplitude, amplitude * 0.03f)
        << c.frameTime << " " << c.horizontal << "," << c.vertical;
  }
}

TEST_F(ScopeView, BobSettlesWhenTheWalkStopsOrAimingEndsAndNeverMovesXOrZ) {
  InputController::VerticalMovement = 1;
  world.Step(20);
  EXPECT_EQ(BobOffset(), 0.0f) << "no bob without aiming";
  Aim(true);
  world.Step(8);
  ASSERT_GT(BobOffset(), 0.0f);
  EXPECT_EQ(bobView->GetTransform().LocalPosition().x, Rest.x);
  EXPECT_EQ(bobView->GetTransform().LocalPosition().z, Rest.z);
  InputController::VerticalMovement = 0;
  world.Step();
  EXPECT_EQ(BobOffset(), 0.0f);
  InputController::VerticalMovement = 1;
  world.Step(8);
  ASSERT_GT(BobOffset(), 0.0f);
  Aim(false);
  world.Step();
  EXPECT_EQ(BobOffset(), 0.0f);
}

}  // namespace
