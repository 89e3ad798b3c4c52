// Rigid bodies: gravity, pose write-back, force modes, kinematic bodies, sleeping, explosions.
#include "platform/core/time.h"
#include "testkit/physics_world.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Engine;

namespace {

class Bodies : public ::testing::Test {
 protected:
  Testkit::PhysicsWorld world;
};

TEST_F(Bodies, BodyFallsRestsOnTheGroundAndWritesItsPoseBack) {
  world.Ground();
  GameObject* crate = world.BodyBox("Crate", Vec3(0, 3, 0), Vec3(1, 1, 1));
  world.Step(10);
  EXPECT_LT(crate->GetTransform().Position().y, 3.0f);
  EXPECT_LT(crate->GetComponent<Rigidbody>()->Velocity().y, -1.0f);
  world.Step(150);
  EXPECT_NEAR(crate->GetTransform().Position().y, 0.5f, 0.05f);
  EXPECT_NEAR(Math::Magnitude(crate->GetComponent<Rigidbody>()->Velocity()), 0.0f, 0.05f);
}

TEST_F(Bodies, NothingMovesAtTimeScaleZero) {
  GameObject* ball = world.BodySphere("Ball", Vec3(0, 10, 0), 0.5f);
  world.Step(5);
  const Vec3 before = ball->GetTransform().Position();
  Time::SetTimeScale(0);
  world.Step(20);
  EXPECT_EQ(ball->GetTransform().Position(), before);
  Time::SetTimeScale(1);
  world.Step(1);
  EXPECT_LT(ball->GetTransform().Position().y, before.y);
}

TEST_F(Bodies, ForceModesGiveTheirVelocityChanges) {
  // The default mode acts for one fixed step: force × 0.02 s as an impulse.
  struct Case {
    ForceMode mode;
    float expected;  // m/s for 100 units on a 2 kg body
  } cases[] = {{ForceMode::Force, 1.0f},
               {ForceMode::Impulse, 50.0f},
               {ForceMode::VelocityChange, 100.0f},
               {ForceMode::Acceleration, 2.0f}};
  int i = 0;
  for (const Case& c : cases) {
    GameObject* g = world.BodySphere("Ball" + std::to_string(i), Vec3(10.0f * i, 50, 0), 0.5f, 2.0f);
    ++i;
    auto* rb = g->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    world.Step();
    rb->AddForce(Vec3(100, 0, 0), c.mode);
    EXPECT_NEAR(rb->Velocity().x, c.expected, 1e-3f) << static_cast<int>(c.mode);
  }
  GameObject* g = world.BodySphere("Default", Vec3(0, 80, 0), 0.5f, 2.0f);
  auto* rb = g->GetComponent<Rigidbody>();
  rb->SetUseGravity(false);
  rb->AddForce(Vec3(0, 0, 100));  // before the body joined the world: applied when it does
  world.Step();
  EXPECT_NEAR(rb->Velocity().z, 1.0f, 1e-3f);
}

TEST_F(Bodies, KinematicBodyIgnoresGravityFollowsItsNodeAndPushesDynamicOnes) {
  world.Ground();
  GameObject* pusher = world.BodyBox("Pusher", Vec3(-2, 0.5f, 0), Vec3(1, 1, 1));
  pusher->GetComponent<Rigidbody>()->SetIsKinematic(true);
  GameObject* crate = world.BodyBox("Crate", Vec3(0, 0.5f, 0), Vec3(1, 1, 1));
  world.Step(20);
  EXPECT_NEAR(pusher->GetTransform().Position().y, 0.5f, 1e-5f);
  for (int i = 0; i < 60; ++i) {
    pusher->GetTransform().SetPosition(pusher->GetTransform().Position() + Vec3(0.05f, 0, 0));
    world.Step();
  }
  EXPECT_NEAR(pusher->GetComponent<Rigidbody>()->Position().x, 1.0f, 1e-4f);
  EXPECT_GT(crate->GetTransform().Position().x, 1.5f);
}

TEST_F(Bodies, BodyAtRestFallsAsleepAndAForceWakesIt) {
  world.Ground();
  GameObject* crate = world.BodyBox("Crate", Vec3(0, 0.51f, 0), Vec3(1, 1, 1));
  auto* rb = crate->GetComponent<Rigidbody>();
  world.Step(200);
  EXPECT_TRUE(rb->IsSleeping());
  rb->AddForce(Vec3(0, 500, 0));
  EXPECT_FALSE(rb->IsSleeping());
  world.Step(3);
  EXPECT_GT(crate->GetTransform().Position().y, 0.55f);
}

TEST_F(Bodies, ExplosionPushesNearBodiesAwayAndLeavesFarOnes) {
  Physics::SetGravity(Vec3(0));
  GameObject* near = world.BodySphere("Near", Vec3(2, 0, 0), 0.5f);
  GameObject* mid = world.BodySphere("Mid", Vec3(0, 0, -3.5f), 0.5f);
  GameObject* far = world.BodySphere("Far", Vec3(-8, 0, 0), 0.5f);
  world.Step();
  std::vector<Collider*> hits;
  Physics::OverlapSphere(Vec3(0), 5.0f, hits);
  EXPECT_EQ(hits.size(), 2u);
  for (GameObject* g : {near, mid, far}) g->GetComponent<Rigidbody>()->AddExplosionForce(1000, Vec3(0), 5);
  const Vec3 vNear = near->GetComponent<Rigidbody>()->Velocity();
  const Vec3 vMid = mid->GetComponent<Rigidbody>()->Velocity();
  EXPECT_GT(vNear.x, 0);
  EXPECT_LT(vMid.z, 0);
  // Linear fall-off with the distance to the body's nearest point: 1.5 m and 3 m of 5.
  EXPECT_NEAR(Math::Magnitude(vNear), 1000 * 0.02f * (1 - 1.5f / 5), 0.05f);
  EXPECT_NEAR(Math::Magnitude(vMid), 1000 * 0.02f * (1 - 3.0f / 5), 0.05f);
  EXPECT_EQ(far->GetComponent<Rigidbody>()->Velocity(), Vec3(0));
  // The upwards modifier lifts.
  GameObject* lifted = world.BodySphere("Lifted", Vec3(2, 0, 10), 0.5f);
  world.Step();
  lifted->GetComponent<Rigidbody>()->AddExplosionForce(1000, Vec3(0, 0, 10), 5, 2);
  EXPECT_GT(lifted->GetComponent<Rigidbody>()->Velocity().y, 1.0f);
}

TEST_F(Bodies, DirectWriteTeleportsADynamicBodyAndCompoundChildrenCollide) {
  world.Ground();
  GameObject* cart = world.BodyBox("Cart", Vec3(0, 5, 0), Vec3(2, 0.2f, 2));
  GameObject* leg = GameObject::Create("Leg");
  leg->GetTransform().SetParent(&cart->GetTransform(), false);
  leg->GetTransform().SetLocalPosition(Vec3(0, -1, 0));
  leg->AddComponent<BoxCollider>()->SetSize(Vec3(1.5f, 2, 1.5f));
  world.Step();
  cart->GetTransform().SetPosition(Vec3(10, 5, 0));
  world.Step(200);
  // Standing on its leg: the leg's two metres (from y 0 to 2) put the cart's centre at 2.
  EXPECT_NEAR(cart->GetTransform().Position().x, 10.0f, 0.5f);
  EXPECT_GT(cart->GetTransform().Position().y, 1.0f);
}

// A static collider written to a new place frame after frame (a hit box on an animated bone) while
// nothing awake could meet it: whatever asks Bullet afterwards finds it where it is now.
TEST_F(Bodies, AStaticBoxMovedFrameAfterFrameIsMetWhereItIsNow) {
  world.Ground();
  GameObject* box = world.Box("Moved", Vec3(0, 0.5f, 0), Vec3(1, 1, 1));
  for (int i = 1; i <= 60; ++i) {
    box->GetTransform().SetPosition(Vec3(0.1f * static_cast<float>(i), 0.5f, 0));
    world.Step();
  }
  auto* collider = box->GetComponent<BoxCollider>();
  std::vector<Collider*> found;
  Physics::OverlapSphere(Vec3(6, 0.5f, 0), 0.3f, found);
  EXPECT_NE(std::find(found.begin(), found.end(), collider), found.end());
  found.clear();
  Physics::OverlapSphere(Vec3(0, 0.5f, 0), 0.3f, found);
  EXPECT_EQ(std::find(found.begin(), found.end(), collider), found.end());
  std::vector<RaycastHit> hits;
  ASSERT_GE(Physics::RaycastAll(Vec3(6, 5, 0), Vec3(0, -1, 0), hits, 10), 1);
  EXPECT_EQ(hits.front().collider, collider);
  EXPECT_NEAR(hits.front().distance, 4.0f, 1e-3f);
  // Walked on again, then a crate dropped on its new place rests on the box, a metre up, not on
  // the ground beside it.
  for (int i = 1; i <= 30; ++i) {
    box->GetTransform().SetPosition(Vec3(6, 0.5f, 0.1f * static_cast<float>(i)));
    world.Step();
  }
  GameObject* crate = world.BodyBox("Crate", Vec3(6, 3, 3), Vec3(0.5f, 0.5f, 0.5f));
  world.Step(150);
  EXPECT_NEAR(crate->GetTransform().Position().y, 1.25f, 0.05f);
  // Moved once more and destroyed before anything asked: nothing is left behind to meet.
  box->GetTransform().SetPosition(Vec3(-6, 0.5f, 0));
  Physics::SyncTransforms();
  Destroy(box);
  world.Step();
  found.clear();
  Physics::OverlapSphere(Vec3(-6, 0.5f, 0), 0.3f, found);
  for (Collider* c : found) EXPECT_NE(c->GetGameObject().Name(), "Moved");
}

}  // namespace
