// The character capsule mover: sliding, steps, slopes, ledges, crouching, thin walls, placement.
#include "testkit/physics_world.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

class Mover : public ::testing::Test {
 protected:
  Testkit::PhysicsWorld world;
  // Walks by a horizontal velocity for a number of frames with the game's steady press down.
  void Walk(CharacterController* cc, Vec3 velocity, int frames) {
    for (int i = 0; i < frames; ++i) {
      // The press down goes first, the walk second, so flags, velocity and grounding read after
      // Walk are those left by the sideways move. Grounding therefore has to survive a move with
      // no downward part.
      cc->Move(Vec3(0, -50.0f, 0) * Testkit::PhysicsWorld::FrameTime);
      cc->Move(velocity * Testkit::PhysicsWorld::FrameTime);
      world.Step();
    }
  }
  // The transform sits at the bottom of the capsule, so y is 0 on the ground and needs no half
  // height taken off.
  Vec3 Feet(CharacterController* cc) { return cc->GetTransform().Position(); }
};

TEST_F(Mover, MoveIsImmediateAndStaysStillOnFlatGround) {
  world.Ground();
  CharacterController* cc = world.Character("Player", Vec3(0, 0.5f, 0));
  // Asks for 1 down from a height of 0.5, so the ground has to stop it halfway. The test itself
  // makes no world step: the result is there when Move returns.
  cc->Move(Vec3(0, -1, 0));
  EXPECT_TRUE(cc->IsGrounded());
  const float y = Feet(cc).y;
  EXPECT_NEAR(y, 0.0f, cc->SkinWidth() + 1e-3f);
  for (int i = 0; i < 50; ++i) {
    // Equality, not a bit test: pressing down on flat ground must report no side contact. The
    // repeats would reveal a slow drift in height.
    EXPECT_EQ(cc->Move(Vec3(0, -1, 0)), CollisionBelow);
    EXPECT_FLOAT_EQ(Feet(cc).y, y);
  }
  cc->Move(Vec3(1, 0, 0));
  EXPECT_NEAR(Feet(cc).x, 1.0f, 1e-4f);
  EXPECT_TRUE(cc->IsGrounded());
}

TEST_F(Mover, WalksIntoAWallAndSlidesAlongIt) {
  world.Ground();
  world.Box("Wall", Vec3(0, 1, 2), Vec3(20, 2, 0.4f));
  CharacterController* cc = world.Character("Player", Vec3(0, 0.02f, 0));
  Walk(cc, Vec3(3, 0, 3), 60);
  // The wall's near face is at 2 - 0.2 = 1.8, and the capsule's axis stops one radius before it.
  EXPECT_NEAR(Feet(cc).z, 2 - 0.2f - cc->Radius(), 0.05f);
  EXPECT_GT(Feet(cc).x, 3.0f);
  EXPECT_TRUE(cc->Flags() & CollisionSides);
  // The velocity is what was really covered, not the 3 that was asked for along z.
  EXPECT_NEAR(cc->Velocity().z, 0.0f, 0.1f);
}

TEST_F(Mover, ClimbsASmallStepButNotAMetre) {
  world.Ground();
  // Centre 0.15 and height 0.3 put the top at 0.3; the block beside it has its top at 1. Both
  // front faces are at z = 2, so the two walks differ in height alone.
  world.Box("Step", Vec3(0, 0.15f, 3), Vec3(4, 0.3f, 2));
  world.Box("Block", Vec3(10, 0.5f, 3), Vec3(4, 1, 2));
  CharacterController* low = world.Character("Low", Vec3(0, 0.02f, 0));
  CharacterController* high = world.Character("High", Vec3(10, 0.02f, 0));
  Walk(low, Vec3(0, 0, 3), 60);
  Walk(high, Vec3(0, 0, 3), 60);
  EXPECT_NEAR(Feet(low).y, 0.3f, 0.05f);
  // Beyond the front edge at 2, so it stands on the step and is not just leaning on its corner.
  EXPECT_GT(Feet(low).z, 2.5f);
  EXPECT_TRUE(low->IsGrounded());
  EXPECT_LT(Feet(high).z, 2.0f - high->Radius() + 0.05f);
  EXPECT_NEAR(Feet(high).y, 0.0f, 0.05f);
}

TEST_F(Mover, StaysGroundedOnAWalkableSlopeWithoutSlidingAndCannotClimbASteepOne) {
  world.Ground();
  GameObject* ramp = world.Box("Ramp", Vec3(0, 0, 10), Vec3(6, 0.2f, 20));
  ramp->GetTransform().SetRotation(Math::Euler(-25, 0, 0));  // rises towards +z
  GameObject* cliff = world.Box("Cliff", Vec3(20, 0, 10), Vec3(6, 0.2f, 20));
  cliff->GetTransform().SetRotation(Math::Euler(-70, 0, 0));
  CharacterController* cc = world.Character("Player", Vec3(0, 6, 10));
  Walk(cc, Vec3(0), 30);
  ASSERT_TRUE(cc->IsGrounded());
  const Vec3 rest = Feet(cc);
  Walk(cc, Vec3(0), 100);  // the steady press down does not slide it
  EXPECT_NEAR(Feet(cc).z, rest.z, 1e-3f);
  EXPECT_NEAR(Feet(cc).y, rest.y, 1e-3f);
  Walk(cc, Vec3(0, 0, -4), 20);  // walking down keeps it on the ground
  EXPECT_TRUE(cc->IsGrounded());
  // Twice as many frames up as were walked down, so it must end above its resting place.
  Walk(cc, Vec3(0, 0, 4), 40);
  EXPECT_GT(Feet(cc).y, rest.y);

  CharacterController* climber = world.Character("Climber", Vec3(20, 0.02f, -3));
  Walk(climber, Vec3(0, 0, 4), 100);
  EXPECT_LT(Feet(climber).y, 1.0f);
}

TEST_F(Mover, FallsOffALedge) {
  world.Box("Platform", Vec3(0, 4.5f, 0), Vec3(4, 1, 4));
  world.Ground();
  CharacterController* cc = world.Character("Player", Vec3(0, 5.02f, 0));
  Walk(cc, Vec3(0), 2);
  ASSERT_TRUE(cc->IsGrounded());
  // The platform's top is at y = 5 and its edge at z = 2, so a move of 3 ends past it. The
  // sideways move alone must clear the grounded state.
  cc->Move(Vec3(0, 0, 3));
  EXPECT_FALSE(cc->IsGrounded());
  Walk(cc, Vec3(0), 10);
  EXPECT_NEAR(Feet(cc).y, 0.0f, 0.05f);
  EXPECT_TRUE(cc->IsGrounded());
}

TEST_F(Mover, CrouchingShrinksItAndALowCeilingIsDetectable) {
  world.Ground();
  world.Box("Ceiling", Vec3(0, 1.5f, 5), Vec3(4, 0.2f, 4));
  CharacterController* cc = world.Character("Player", Vec3(0, 0.02f, 0));
  Walk(cc, Vec3(0, 0, 3), 40);
  EXPECT_LT(Feet(cc).z, 3.0f - cc->Radius() + 0.05f) << "standing height is blocked";
  // Height and centre change together: a centre at half the height keeps the feet in place, here
  // spanning 0 to 1. The ceiling's underside is at 1.4, too low for the standing capsule.
  cc->SetHeight(1.0f);
  cc->SetCenter(Vec3(0, 0.5f, 0));
  Walk(cc, Vec3(0, 0, 3), 40);
  EXPECT_GT(Feet(cc).z, 4.0f) << "crouched it passes under";
  const Vec3 feet = Feet(cc);
  const float r = cc->Radius();
  // Probes the room needed to stand up, from 0.05 to 1.8 above the feet. The 0.05 keeps the probe
  // off the ground, which would otherwise count as an obstacle.
  EXPECT_TRUE(Physics::CheckCapsule(feet + Vec3(0, r + 0.05f, 0), feet + Vec3(0, 1.8f - r, 0), r, 1u));
  // The same probe 8 further on is clear of the ceiling, which ends at z = 7, so the two answers
  // must differ.
  EXPECT_FALSE(Physics::CheckCapsule(feet + Vec3(0, r + 0.05f, 0), feet + Vec3(0, 1.8f - r, 0), r, 1u) ==
               Physics::CheckCapsule(feet + Vec3(0, r + 0.05f, 8), feet + Vec3(0, 1.8f - r, 8), r, 1u));
  // Rays see the crouched shape.
  EXPECT_FALSE(Physics::Raycast(feet + Vec3(0, 1.2f, -3), Vec3s::Forward, 6.0f, 1u));
}

TEST_F(Mover, NeverPassesAThinWallHoweverFast) {
  world.Ground();
  world.Box("Thin", Vec3(0, 1, 5), Vec3(6, 2, 0.1f));
  CharacterController* cc = world.Character("Player", Vec3(0, 0.02f, 0));
  for (float speed : {1.0f, 10.0f, 50.0f, 400.0f}) {
    cc->GetTransform().SetPosition(Vec3(0, 0.02f, 0));
    // One single move, from 5.02 at speed 1 to 13 at speed 400, each far longer than the wall's
    // thickness of 0.1. Checking the end position alone would find free space behind the wall.
    cc->Move(Vec3(0, 0, speed * 0.02f + 5));
    EXPECT_LT(Feet(cc).z, 5.0f - cc->Radius()) << speed;
  }
}

TEST_F(Mover, StaysUprightFollowsItsNodeAndCanStopColliding) {
  world.Ground();
  world.Box("Wall", Vec3(0, 1, 3), Vec3(6, 2, 0.4f));
  CharacterController* cc = world.Character("Player", Vec3(0, 0.02f, 0));
  // A pitch of 90 degrees would lay the capsule flat if it followed the node's rotation. The ray
  // from above meets its top at 0.02 + 1.8 = 1.82, so it still stands.
  cc->GetTransform().SetRotation(Math::Euler(90, 30, 0));
  world.Step();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 5, 0), Vec3s::Down, hit));
  EXPECT_EQ(hit.collider, cc);
  EXPECT_NEAR(hit.point.y, 1.82f, 0.01f);
  // A direct write (a car seat) moves the capsule: for queries from the next frame on.
  cc->GetTransform().SetPosition(Vec3(-10, 0.02f, 0));
  world.Step();
  EXPECT_TRUE(Physics::Raycast(Vec3(-10, 5, 0), Vec3s::Down, hit));
  EXPECT_EQ(hit.collider, cc);
  cc->GetTransform().SetPosition(Vec3(0, 0.02f, 0));
  cc->SetDetectCollisions(false);
  // The ray may still meet the ground, so the test asks just that it does not meet the capsule.
  // The hit is read after a success, as it could otherwise hold the earlier result.
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 5, 0), Vec3s::Down, hit, 10, 1u) && hit.collider == cc);
  cc->Move(Vec3(0, 0, 5));
  EXPECT_NEAR(Feet(cc).z, 5.0f, 1e-4f);
  cc->SetDetectCollisions(true);
  cc->Move(Vec3(0, 0, -5));
  // The wall's far face is at 3.2, so coming back from 5 it is stopped there: the wall blocks
  // again as soon as detection is on.
  EXPECT_GT(Feet(cc).z, 3.2f);
}

}  // namespace
