// The player's movement: stick speed, running rules, gravity, crouch and jump, the aim point and
// the layer check.
#include "content/player/player_template.h"
#include "core/events.h"
#include "input/input_controller.h"
#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/character_controller.h"
#include "player/custom_extensions.h"
#include "player_fixture.h"

#include <cmath>

namespace PlayerTests {

using Engine::Vec3;
using Gunward::InputController;
using Gunward::PlayerBehaviour;

TEST_F(PlayerTest, StickAtTwentyPercentWalksAtFullForwardSpeedWhileTheAnimatorShowsTheDeflection) {
  PlayerBehaviour* p = MakePlayer();
  InputController::VerticalMovement = 0.2f;
  // Ten frames pass before the start position is read, so the measured second leaves out the first
  // moments of the movement.
  Step(10);
  const float z0 = p->GetTransform().Position().z;
  Step(60);
  // Sixty frames of 1/60 s make one second, so the distance along z is already the speed and needs
  // no division.
  const float speed = p->GetTransform().Position().z - z0;
  EXPECT_NEAR(speed, p->movementSettings.ForwardSpeed, 0.1f);
  // The animator gets the raw deflection of 0.2 although the speed is the full ForwardSpeed, so
  // neither value can be worked out from the other.
  EXPECT_NEAR(p->GetComponent<Engine::Animator>()->GetFloat("Forward"), 0.2f, 1e-5f);
  EXPECT_FALSE(p->IsRunning());
}

TEST_F(PlayerTest, RunningNeedsForwardInputWhenArmedAndAnyDirectionWhenUnarmed) {
  struct Case {
    bool armed;
    float forward, strafe;
    bool crouched;
    bool runs;
  };
  // The armed rows place the run threshold somewhere above 0.3 of forward input, and the last row
  // shows that crouching blocks a run even at full stick.
  const Case cases[] = {
      {true, 1.0f, 0, false, true},  {true, 0.3f, 0, false, false},  {true, -1.0f, 0, false, false},
      {true, 0, 1.0f, false, false}, {false, -1.0f, 0, false, true}, {false, 0, 1.0f, false, true},
      {true, 1.0f, 0, true, false},
  };
  for (const Case& c : cases) {
    PlayerBehaviour* p = MakePlayer(c.armed ? std::initializer_list<int>{0} : std::initializer_list<int>{});
    // The same event toggles the stance, so one call on a freshly built, standing player crouches
    // it.
    if (c.crouched) Norvik::Events::CrouchRequested.Call();
    InputController::VerticalMovement = c.forward;
    InputController::HorizontalMovement = c.strafe;
    InputController::IsRun = true;
    Step(30);
    EXPECT_EQ(p->IsRunning(), c.runs) << c.armed << " " << c.forward << " " << c.strafe << " " << c.crouched;
    // Distance is read along z alone, so the speed check fits only a run straight ahead, which in
    // this table is the first row.
    if (c.runs && c.forward > 0) {
      const Vec3 before = p->GetTransform().Position();
      Step(30);
      // Thirty frames are half a second, hence the doubling to get units per second.
      EXPECT_NEAR((p->GetTransform().Position().z - before.z) * 2, p->movementSettings.SprintSpeed, 0.2f);
    }
    // The input fields are static and outlive the player. Left set, they would steer the next
    // player while MakePlayer is still stepping frames for it.
    InputController::Reset();
    Engine::Destroy(&p->GetGameObject());
    Step(2);
  }
}

TEST_F(PlayerTest, FallingStartsAtOnePointTwoAndGrowsByGravityWhileTheGroundPressesAtFifty) {
  PlayerBehaviour* p = MakePlayer({0});
  EXPECT_TRUE(p->IsGrounded());
  EXPECT_FLOAT_EQ(p->Gravity(), 50.0f);
  // Off a ledge: lift the player well above the ground.
  p->GetTransform().SetPosition({0, 30, 0});
  Step(1);
  ASSERT_FALSE(p->IsGrounded());
  const float dt = 1.0f / 60.0f;
  // The first airborne frame already adds one step of growth: 1.2 + 9.81 / 60 is about 1.3635.
  EXPECT_NEAR(p->Gravity(), 1.2f + 9.81f * dt, 1e-4f);
  Step(59);
  // With the 59 further frames the fall has lasted 60 frames, one second, so the value is 1.2 +
  // 9.81 = 11.01.
  EXPECT_NEAR(p->Gravity(), 1.2f + 9.81f * 60 * dt, 1e-3f);
  ASSERT_TRUE(StepUntil([p] { return p->IsGrounded(); }, 300));
  // One frame more than the first grounded one, so the check does not depend on whether the
  // gravity value is updated before or after the contact within a frame.
  Step(1);
  EXPECT_FLOAT_EQ(p->Gravity(), 50.0f);
}

TEST_F(PlayerTest, JumpWhileCrouchedStandsUpAndOnlyTheNextRequestJumps) {
  PlayerBehaviour* p = MakePlayer();
  auto* capsule = p->GetComponent<Engine::CharacterController>();
  Norvik::Events::CrouchRequested.Call();
  EXPECT_TRUE(p->IsCrouching());
  EXPECT_FLOAT_EQ(capsule->Height(), 1.2f);
  // The centre stays at half the height, 1.2 / 2 = 0.6, so the capsule shrinks from the top and
  // its bottom stays at the feet.
  EXPECT_FLOAT_EQ(capsule->Center().y, 0.6f);
  Norvik::Events::JumpRequested.Call();
  EXPECT_FALSE(p->IsCrouching());
  EXPECT_FLOAT_EQ(capsule->Height(), 1.8f);
  Step(10);
  // The request was spent on standing up. Ten frames later the feet are still on the ground, while
  // the same wait after the next request finds them above 0.8.
  EXPECT_LT(p->GetTransform().Position().y, 0.05f);
  Norvik::Events::JumpRequested.Call();
  Step(10);
  EXPECT_GT(p->GetTransform().Position().y, 0.8f);
  // Asked again mid-air: ignored.
  const float noise = p->Noise();
  EXPECT_FLOAT_EQ(noise, 7.0f);
  Norvik::Events::JumpRequested.Call();
  // Both conditions are needed, because the first grounded frame may still carry the falling
  // value.
  ASSERT_TRUE(StepUntil([p] { return p->IsGrounded() && p->Gravity() == 50.0f; }, 240));
  // The jump state has its own wait, as it may last beyond the landing.
  EXPECT_TRUE(StepUntil([p] { return !p->IsJumping(); }, 120));
}

TEST_F(PlayerTest, StandingUpUnderALowCeilingKeepsThePlayerCrouched) {
  PlayerBehaviour* p = MakePlayer();
  Norvik::Events::CrouchRequested.Call();
  // The underside is at 1.5 - 0.1 = 1.4, which leaves room for the crouched capsule of 1.2 but not
  // for the standing one of 1.8.
  Box("LowCeiling", {0, 1.5f, 0}, {4, 0.2f, 4});
  Step(2);
  Norvik::Events::CrouchRequested.Call();
  EXPECT_TRUE(p->IsCrouching());
  Norvik::Events::JumpRequested.Call();
  EXPECT_TRUE(p->IsCrouching());
  EXPECT_FLOAT_EQ(p->GetComponent<Engine::CharacterController>()->Height(), 1.2f);
  // Out from under it, standing works again.
  p->GetTransform().SetPosition({6, 0, 0});
  // The ceiling spans x from -2 to 2 and the ground from -20 to 20, so at x = 6 there is floor
  // below and nothing overhead.
  Step(2);
  Norvik::Events::CrouchRequested.Call();
  EXPECT_FALSE(p->IsCrouching());
}

TEST_F(PlayerTest, WithNoCameraTheAimPointIsTheLookAtNodeAndNothingIsHit) {
  PlayerBehaviour* p = MakePlayer();
  Step(1);
  EXPECT_EQ(p->FireHitObject(), nullptr);
  const Vec3 look = p->IkSettings.LookAt->GetTransform().Position();
  EXPECT_NEAR(Engine::Math::Distance(p->FirePoint(), look), 0, 1e-4f);
}

TEST_F(PlayerTest, APlayerOffThePlayerLayerIsReportedAndStillWorks) {
  // The capture has to exist before a player is built, since the layer message is logged while the
  // component is being added.
  Engine::LogCapture log;
  PlayerBehaviour* good = MakePlayer();
  EXPECT_FALSE(log.Contains(Engine::LogLevel::Error, "Player has to be layered as Player"));
  Engine::Destroy(&good->GetGameObject());
  Step(1);
  Engine::GameObject* wrong = Engine::GameObject::Create("Wrong");
  auto* p = wrong->AddComponent<PlayerBehaviour>();
  // Read right after AddComponent with no frame stepped: the check runs on adding and reports
  // once.
  EXPECT_EQ(log.Count(Engine::LogLevel::Error, "PlayerBehaviour: Player has to be layered as Player."), 1);
  EXPECT_EQ(PlayerBehaviour::GetInstance(), p);
  EXPECT_TRUE(p->IsAlive());
}

TEST(CustomExtensionsTest, WrapAngleFoldsPositiveAnglesAndKeepsNegativeOnes) {
  // Taking off 360 turns 270 into -90 and 540 into 180, while 180 itself stays, so the upper end
  // is inclusive. Negative input is not folded: -270 does not become 90.
  const std::pair<float, float> cases[] = {{270, -90},  {180, 180}, {-270, -270}, {540, 180},
                                           {190, -170}, {0, 0},     {360, 0},     {45, 45}};
  for (auto [in, out] : cases) EXPECT_FLOAT_EQ(Gunward::CustomExtensions::WrapAngle(in), out) << in;
  EXPECT_FLOAT_EQ(Gunward::CustomExtensions::SetAlpha({0.2f, 0.3f, 0.4f, 1}, 0.5f).a, 0.5f);
}

}  // namespace PlayerTests

namespace PlayerTests {

TEST_F(PlayerTest, GettingOutOfACarBringsCollisionsBackTwoPhysicsStepsLaterAndTheWeaponAtOnce) {
  PlayerBehaviour* p = MakePlayer({1});
  auto* capsule = p->GetComponent<Engine::CharacterController>();
  Gunward::PlayerWeapon* w = p->CurrentWeaponBehaviour();
  // The flag is set before the event, here and on getting out, so a handler that reads it finds
  // the new state.
  p->SetIsDrivingVehicle(true);
  Norvik::Events::PlayerGetInVehicle.Call();
  EXPECT_FALSE(capsule->DetectCollisions());
  EXPECT_FALSE(w->GetGameObject().ActiveSelf());
  EXPECT_FLOAT_EQ(p->Noise(), 30.0f);
  Norvik::Events::JumpRequested.Call();  // ignored in a car
  Step(5);
  p->SetIsDrivingVehicle(false);
  Norvik::Events::PlayerGetOutVehicle.Call();
  EXPECT_TRUE(w->GetGameObject().ActiveSelf());
  Step(1);
  // One frame of 0.0167 s is shorter than a physics step of 0.02 s, so at most one step can have
  // run and collisions must still be off.
  EXPECT_FALSE(capsule->DetectCollisions());
  Step(3);  // 2 × 0.02 s of game time have passed
  EXPECT_TRUE(capsule->DetectCollisions());
  EXPECT_FLOAT_EQ(p->Noise(), 0.0f);
}

}  // namespace PlayerTests
