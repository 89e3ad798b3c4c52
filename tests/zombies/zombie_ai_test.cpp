// The zombie's states in a real world: the 1 m / 2 m bands, hearing beyond the detection radius,
// giving up a search, patrol, falling, and freezing when the player dies.
#include "zombie_fixture.h"

#include "platform/navigation/nav_mesh.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/nav_mesh_physics.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "player/kill_plane.h"
#include "testkit/navigation_worlds.h"
#include "zombies/zombie_behaviour.h"
#include "zombies/zombie_states.h"

#include <algorithm>
#include <cmath>

namespace ZombieTests {
namespace {

using Engine::Vec3;
using Gunward::ZombieBehaviour;

// Which state the zombie is in, as a name for readable failures.
const char* StateName(ZombieBehaviour* z) {
  auto* s = z->CurrentState();
  if (s == z->GetIdleState()) return "idle";
  if (s == z->GetPatrolState()) return "patrol";
  if (s == z->GetSearchState()) return "search";
  if (s == z->GetChaseState()) return "chase";
  if (s == z->GetAttackState()) return "attack";
  if (s == z->GetDeathState()) return "death";
  if (s == z->GetPlayerDiedState()) return "playerDied";
  return "none";
}

struct BandCase {
  float start;      // metres between zombie and player at the first frame
  float then;       // where the player stands afterwards
  const char* at;   // state after the start
  const char* end;  // state once the player stood at `then` for a while
};

class ZombieBands : public ZombieTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(ZombieBands, SeenPlayerStartsAndKeepsStatesByDistance) {
  const BandCase c = GetParam();
  // Far from the wall, the zombie looks along +z at a silent player.
  auto* player = MakePlayer({-10, 0, c.start});
  auto* z = MakeZombie({-10, 0, 0});
  Step(3);
  EXPECT_STREQ(StateName(z), c.at);
  PlacePlayer(player, {-10, 0, c.then});
  Step(20);
  EXPECT_STREQ(StateName(z), c.end);
}

INSTANTIATE_TEST_SUITE_P(Distances, ZombieBands,
                         ::testing::Values(
                             // Between 1 and 2 m neither begins: an idle zombie stays idle...
                             BandCase{1.5f, 1.5f, "idle", "idle"},
                             // ...and an attacking one keeps attacking.
                             BandCase{0.8f, 1.5f, "attack", "attack"},
                             BandCase{0.8f, 1.9f, "attack", "attack"},
                             // Backing off to 2 m and beyond turns the attack into a chase.
                             BandCase{0.8f, 6.0f, "attack", "chase"},
                             BandCase{6.0f, 6.0f, "chase", "chase"}));

TEST_F(ZombieTest, ChasingZombieRunsUpAndAttacksWithinOneMetre) {
  MakePlayer({-10, 0, 8});
  auto* z = MakeZombie({-10, 0, 0});
  Step(2);
  ASSERT_STREQ(StateName(z), "chase");
  EXPECT_TRUE(AnimatorBool(z, ZombieBehaviour::RunHash));
  ASSERT_TRUE(StepUntil([&] { return z->CurrentState() == z->GetAttackState(); }, 60 * 6));
  EXPECT_FALSE(AnimatorBool(z, ZombieBehaviour::RunHash));
  EXPECT_TRUE(AnimatorBool(z, ZombieBehaviour::AttackHash));
  EXPECT_LE(Engine::Math::Distance(z->GetTransform().Position(), Vec3(-10, 0, 8)), 1.0f + 0.05f);
}

TEST_F(ZombieTest, PlayerBeyondDetectionRadiusIsNotChased) {
  MakePlayer({-10, 0, 12});
  auto* z = MakeZombie({-10, 0, 0});
  z->playerDetectionRadius = 10;
  Step(10);
  EXPECT_STREQ(StateName(z), "idle");
}

TEST_F(ZombieTest, HeardPlayerBehindWallBeyondDetectionRadiusIsSearched) {
  // Noise 30 (the loudest the player gets) carries 16 m over the wall; sight does not.
  auto* player = MakePlayer({8, 0, 0});
  player->SetIsDrivingVehicle(true);
  auto* z = MakeZombie({-8, 0, 0}, 90);
  z->playerDetectionRadius = 10;
  Step(2);
  EXPECT_STREQ(StateName(z), "search");
  EXPECT_TRUE(AnimatorBool(z, ZombieBehaviour::RunHash));
}

TEST_F(ZombieTest, SilentPlayerIsNeitherHeardNorSearchedBehindWall) {
  MakePlayer({8, 0, 0});
  auto* z = MakeZombie({-8, 0, 0}, 90);
  Step(10);
  EXPECT_STREQ(StateName(z), "idle");
}

TEST_F(ZombieTest, SearchForUnreachablePointEndsIdleAtTheEndOfThePath) {
  // The player stands on ground the walkable surface does not cover, behind a wall: heard once,
  // then silent. The zombie runs to the edge nearest the point and gives up there.
  Box("Screen", {21.5f, 1.5f, 0}, {0.5f, 3, 10});
  auto* player = MakePlayer({24, 0, 0});
  player->SetIsDrivingVehicle(true);
  auto* z = MakeZombie({12, 0, 0}, 90);
  Step(2);
  ASSERT_STREQ(StateName(z), "search");
  player->SetIsDrivingVehicle(false);
  ASSERT_TRUE(StepUntil([&] { return z->CurrentState() == z->GetIdleState(); }, 60 * 8)) << StateName(z);
  EXPECT_GT(z->GetTransform().Position().x, 18.0f);
  EXPECT_FALSE(AnimatorBool(z, ZombieBehaviour::RunHash));
}

TEST_F(ZombieTest, SearchGivesUpAtRememberedPointWhenPlayerIsBeyondDetectionRadius) {
  // Heard behind the wall's end, then the player falls silent and goes off 35 m: in sight from the
  // remembered point, but too far to chase.
  auto* player = MakePlayer({2, 0, 10});
  player->SetIsDrivingVehicle(true);
  auto* z = MakeZombie({-2, 0, 10}, 90);
  z->playerDetectionRadius = 6;
  Step(2);
  ASSERT_STREQ(StateName(z), "search");
  player->SetIsDrivingVehicle(false);
  PlacePlayer(player, {2, 0, -25});
  ASSERT_TRUE(StepUntil([&] { return z->CurrentState() == z->GetIdleState(); }, 60 * 8)) << StateName(z);
  EXPECT_LE(Engine::Math::Distance(z->GetTransform().Position(), Vec3(2, 0, 10)), 0.6f);
}

TEST_F(ZombieTest, PatrolWalksTheRouteAndWaitsAtEachStop) {
  Engine::GameObject* a = Engine::GameObject::Create("A");
  a->GetTransform().SetPosition({-15, 0, -5});
  Engine::GameObject* b = Engine::GameObject::Create("B");
  b->GetTransform().SetPosition({-15, 0, 5});
  auto* z = MakeZombie({-15, 0, -5}, 0, {{a, 0.5f}, {b, 0.5f}});
  Step(2);
  ASSERT_STREQ(StateName(z), "patrol");
  // At A on the first frame: it waits there, then walks to B.
  EXPECT_FALSE(AnimatorBool(z, ZombieBehaviour::WalkHash));
  StepSeconds(0.6f);
  EXPECT_TRUE(AnimatorBool(z, ZombieBehaviour::WalkHash));
  ASSERT_TRUE(StepUntil([&] { return !AnimatorBool(z, ZombieBehaviour::WalkHash); }, 60 * 10));
  EXPECT_LT(Engine::Math::Distance(z->GetTransform().Position(), Vec3(-15, 0, 5)), 1.05f);
  EXPECT_EQ(z->GetComponent<Engine::NavMeshAgent>()->Speed(), ZombieBehaviour::MaxWalkSpeed);
  // And back to A after the wait.
  ASSERT_TRUE(StepUntil(
      [&] { return Engine::Math::Distance(z->GetTransform().Position(), Vec3(-15, 0, -5)) < 1.05f; },
      60 * 10));
}

TEST_F(ZombieTest, WalkingUpARampTheZombieLooksUpTheSlopeWhileItsBodyStaysUpright) {
  // A 14 degree ramp up to a platform 2.5 m high, with the navigation surface baked over it.
  RemoveNavigationSurface();
  Engine::GameObject* level = Engine::GameObject::Create("Level");
  auto add = [level](const char* name, Vec3 centre, Vec3 size, Vec3 euler) {
    Engine::GameObject* g = Engine::GameObject::Create(name);
    g->GetTransform().SetParent(&level->GetTransform(), false);
    g->GetTransform().SetPosition(centre);
    g->GetTransform().SetEulerAngles(euler);
    g->AddComponent<Engine::BoxCollider>()->SetSize(size);
  };
  const float slope = std::atan(2.5f / 10) * Engine::Math::Rad2Deg;
  add("Ramp", {-15, 1.153f, 10.02f}, {4, 0.2f, 10.31f}, {-slope, 0, 0});
  add("Platform", {-15, 1.25f, 18}, {4, 2.5f, 6}, {0, 0, 0});
  Engine::NavMeshGeometry geometry;
  TestKit::AppendFloor(geometry.vertices, geometry.indices, 40);
  Engine::Physics::CollectStaticGeometry(*level, geometry.vertices, geometry.indices,
                                         Engine::LayerMask::AllLayers);
  Engine::NavMeshBuildSettings settings;
  settings.agentRadius = 0.35f;
  settings.agentHeight = 1.8f;
  std::shared_ptr<const Engine::NavMesh> mesh(Engine::NavMesh::Bake(geometry, settings));
  ASSERT_TRUE(mesh);
  Engine::Navigation::Get()->AddSurface(mesh);

  Engine::GameObject* top = Engine::GameObject::Create("Top");
  top->GetTransform().SetPosition({-15, 2.5f, 18});
  Engine::GameObject* foot = Engine::GameObject::Create("Foot");
  foot->GetTransform().SetPosition({-15, 0, 0});
  auto* z = MakeZombie({-15, 0, 0}, 0, {{foot, 0}, {top, 5}});
  float rampPitch = 0, tilt = 0;
  auto pitchOf = [](Engine::Quat q) {
    return -std::asin(Engine::Math::Rotate(q, Vec3(0, 0, 1)).y) * Engine::Math::Rad2Deg;
  };
  ASSERT_TRUE(StepUntil(
      [&] {
        const Vec3 at = z->GetTransform().Position();
        if (at.z > 7 && at.z < 13) rampPitch = std::min(rampPitch, pitchOf(z->Look()));
        tilt = std::max(tilt,
                        Engine::Math::Angle(Engine::Math::Rotate(z->GetTransform().Rotation(), Vec3(0, 1, 0)),
                                            Vec3(0, 1, 0)));
        return at.y > 2.3f && at.z > 16;
      },
      60 * 20));
  EXPECT_LT(rampPitch, -0.6f * slope) << "on the ramp it looks up the slope";
  EXPECT_LT(tilt, 0.01f) << "the body stays upright";
}

TEST_F(ZombieTest, OneStopPatrolStandsAtItsStop) {
  Engine::GameObject* a = Engine::GameObject::Create("A");
  a->GetTransform().SetPosition({-15, 0, 3});
  auto* z = MakeZombie({-15, 0, 0}, 0, {{a, 0.2f}});
  ASSERT_TRUE(StepUntil(
      [&] { return Engine::Math::Distance(z->GetTransform().Position(), Vec3(-15, 0, 3)) < 1; }, 60 * 5));
  Step(2);
  // Arrived: it stands, and the wrap onto the same stop never sets it walking again.
  for (int i = 0; i < 60; ++i) {
    Step();
    ASSERT_FALSE(AnimatorBool(z, ZombieBehaviour::WalkHash)) << "frame " << i;
  }
  EXPECT_FALSE(z->ContainsSequence(ZombieBehaviour::PatrolState::WaitSequenceID));
}

TEST_F(ZombieTest, AirborneZombieFallsWithGravityUntilGrounded) {
  // Without a walkable surface nothing but gravity moves the zombie.
  RemoveNavigationSurface();
  auto* z = MakeZombie({-10, 3, 0});
  auto* cc = z->GetComponent<Engine::CharacterController>();
  StepSeconds(0.5f);
  // Free fall covers g t² / 2 = 1.23 m in half a second.
  EXPECT_LT(z->GetTransform().Position().y, 3.0f - 1.0f);
  EXPECT_FALSE(cc->IsGrounded());
  StepSeconds(0.5f);
  EXPECT_TRUE(cc->IsGrounded());
  EXPECT_NEAR(z->GetTransform().Position().y, 0.0f, 0.05f);
}

TEST_F(ZombieTest, PlayersDeathFreezesEveryLivingZombieAndLeavesTheDeadDown) {
  auto* player = MakePlayer({-10, 0, 0.8f});
  auto* attacker = MakeZombie({-10, 0, 0});
  auto* chaser = MakeZombie({-10, 0, 9}, 180);
  auto* dead = MakeZombie({-14, 0, 0});
  Step(3);
  ASSERT_STREQ(StateName(attacker), "attack");
  ASSERT_STREQ(StateName(chaser), "chase");
  dead->OnGrenadeHit(nullptr);
  player->Die();
  EXPECT_STREQ(StateName(attacker), "playerDied");
  EXPECT_STREQ(StateName(chaser), "playerDied");
  EXPECT_STREQ(StateName(dead), "death");
  const Vec3 chaserAt = chaser->GetTransform().Position();
  Step(60);
  for (ZombieBehaviour* z : {attacker, chaser}) {
    EXPECT_FALSE(AnimatorBool(z, ZombieBehaviour::WalkHash));
    EXPECT_FALSE(AnimatorBool(z, ZombieBehaviour::RunHash));
    EXPECT_FALSE(AnimatorBool(z, ZombieBehaviour::AttackHash));
    EXPECT_STREQ(StateName(z), "playerDied");
  }
  EXPECT_LT(Engine::Math::Distance(chaser->GetTransform().Position(), chaserAt), 0.3f);
}

TEST_F(ZombieTest, ZombieCreatedBeforeThePlayerFindsItLater) {
  auto* z = MakeZombie({-10, 0, 0});
  Step(2);
  EXPECT_STREQ(StateName(z), "idle");
  MakePlayer({-10, 0, 6});
  Step(2);
  EXPECT_STREQ(StateName(z), "chase");
}

}  // namespace
}  // namespace ZombieTests

namespace ZombieTests {
namespace {

// Below the world's floor the player dies as from a fall and stops falling; a zombie is removed.
TEST_F(ZombieTest, TheKillPlaneEndsAFallOutOfTheWorld) {
  EventCounter<> died(Norvik::Events::PlayerDied);
  Gunward::PlayerBehaviour* player = MakePlayer({0, 0, 0});
  player->GetGameObject().AddComponent<Gunward::KillPlane>();  // the player template carries one
  ZombieBehaviour* zombie = MakeZombie({40, -101, 40});
  Engine::Handle<Engine::GameObject> zombieObject(&zombie->GetGameObject());
  Step(2);
  EXPECT_FALSE(zombieObject.Get()) << "the zombie below the floor is gone";

  player->GetTransform().SetPosition({500, -99, 500});  // over nothing, just above the floor
  ASSERT_TRUE(StepUntil([&] { return !player->IsAlive(); }, 120));
  EXPECT_EQ(player->GetCurrentHP(), 0.0f);
  EXPECT_EQ(died.count, 1);
  const float y = player->GetTransform().Position().y;
  Step(600);
  EXPECT_EQ(died.count, 1);
  EXPECT_NEAR(player->GetTransform().Position().y, y, 1.0f) << "a dead player falls no further";
}

}  // namespace
}  // namespace ZombieTests
