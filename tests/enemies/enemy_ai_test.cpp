// Soldier AI on real physics and navigation: the attack and chase bands, sight layers, hearing
// behind a wall and giving up, the search's attack timer, aim freezing before each shot, patrols,
// soldiers that never search, the player's death, the strafing side-step and gravity.
#include "enemies/enemy_behaviour.h"
#include "enemies/enemy_weapon.h"
#include "enemies/enemy_world.h"
#include "platform/animation/animator.h"
#include "platform/core/templates.h"
#include "platform/core/time.h"
#include "platform/navigation/nav_mesh_agent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace EnemyTest {
namespace {

using Content::SoldierSetup;
using Content::SoldierWaypoint;
using Engine::GameObject;
using Engine::Vec3;
using Gunward::EnemyBehaviour;

// A bullet that only records where it started and where it points, then goes away.
struct ShotRecord {
  uint64_t frame;
  Vec3 position;
  Vec3 direction;
};
std::vector<ShotRecord>& Shots() {
  static std::vector<ShotRecord> shots;
  return shots;
}
struct RecordingBullet : Engine::Component {
  void Awake() override {
    Shots().push_back({Engine::Time::FrameCount(), GetTransform().Position(), GetTransform().Forward()});
    Engine::Destroy(&GetGameObject());
  }
};

class SoldierAI : public EnemyWorld {
 protected:
  void SetUp() override {
    EnemyWorld::SetUp();
    Shots().clear();
    Engine::Templates::Register("RecordingBullet", [] {
      GameObject* g = GameObject::Create("RecordingBullet");
      g->AddComponent<RecordingBullet>();
      return g;
    });
  }
  // Shots go to the recorder instead of hurting the player.
  static void Record(EnemyBehaviour* e) { e->WeaponSettings.Weapon->BulletTemplate = "RecordingBullet"; }
  static float Planar(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
};

TEST_F(SoldierAI, AnIdleSoldierAttacksInsideTheInnerRadiusChasesBeyondTheOuterAndIgnoresTheBand) {
  struct Case {
    float distance;
    const char* expected;
    float maxDetection;
    bool defaultVisionMask;
  };
  const Case cases[] = {
      {20, "AttackState", 150, false}, {37, "IdleState", 150, false},  // between 35 and 40 nothing begins
      {45, "ChaseState", 150, false},  {45, "IdleState", 42, false},   // beyond the detection radius
      {20, "IdleState", 150, true},  // a mask of Default alone never sees the player
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " m, expecting " << c.expected);
    MakePlayer({-40, 0, -45 + c.distance});
    EnemyBehaviour* e = Enemy(Content::BuildStandingAttacker({-40, 0, -45}, 0));
    e->MaxPlayerDetectionRadius = c.maxDetection;
    if (c.defaultVisionMask) e->VisionSettings.VisionLayers = 1;
    Record(e);
    Step(20);
    EXPECT_EQ(e->State(), c.expected);
    Engine::Destroy(&e->GetGameObject());
    Engine::Destroy(&player->GetGameObject());
    Step(1);
  }
}

TEST_F(SoldierAI, AnAttackingSoldierKeepsAttackingAtThirtySevenMetresAndChasesBeyondForty) {
  MakePlayer({-40, 0, -25});
  EnemyBehaviour* e = Enemy(Content::BuildStandingAttacker({-40, 0, -45}, 0));
  Record(e);
  ASSERT_TRUE(StepUntil([&] { return e->State() == "AttackState"; }, 10));
  MovePlayer({-40, 0, -8});  // 37 m
  Step(60);
  EXPECT_EQ(e->State(), "AttackState");
  const size_t shots = Shots().size();
  Step(30);
  EXPECT_GT(Shots().size(), shots);  // and keeps firing
  MovePlayer({-40, 0, -3});          // 42 m
  Step(2);
  EXPECT_EQ(e->State(), "ChaseState");
  EXPECT_FALSE(e->GetComponent<Engine::NavMeshAgent>()->IsStopped());
}

TEST_F(SoldierAI, AHeardPlayerBehindAWallIsSearchedForAndASoldierFindingNobodyStandsIdle) {
  MakePlayer({0, 0, 15});
  SetPlayerLoud(true);
  EnemyBehaviour* e = Enemy(Content::BuildStandingAttacker({0, 0, 5}, 180));  // back to the wall
  Record(e);
  Step(2);
  ASSERT_EQ(e->State(), "SearchState");
  // The player slips away quietly into the hideout.
  SetPlayerLoud(false);
  MovePlayer(Hideout);
  bool crossedWall = false, otherState = false;
  const bool idle = StepUntil(
      [&] {
        const Vec3 p = e->GetTransform().Position();
        if (std::abs(p.x) < 5 && std::abs(p.z - 10) < 0.25f) crossedWall = true;
        if (e->State() != "SearchState" && e->State() != "IdleState") otherState = true;
        return e->State() == "IdleState";
      },
      60 * 15);
  ASSERT_TRUE(idle);
  EXPECT_FALSE(crossedWall);
  EXPECT_FALSE(otherState);
  EXPECT_LT(Planar(e->GetTransform().Position(), {0, 0, 15}), 0.6f);
  Step(60);
  EXPECT_EQ(e->State(), "IdleState");  // stays idle: nobody to perceive
}

TEST_F(SoldierAI, ASearchingSoldierAttacksOnlyAfterThePlayerWasAttackableForThreeTenthsOfASecond) {
  MakePlayer({-30, 0, -5});
  SetPlayerLoud(true);
  GameObject* door = Blocker({-30, 1.5f, -8}, {6, 3, 0.5f});
  EnemyBehaviour* e = Enemy(Content::BuildStandingAttacker({-30, 0, -30}, 0));
  Record(e);
  Step(2);
  ASSERT_EQ(e->State(), "SearchState");
  // Seen for 0.2 s, then hidden again: no attack.
  door->SetActive(false);
  Step(12);
  EXPECT_EQ(e->State(), "SearchState");
  door->SetActive(true);
  Step(2);
  // The timer starts again from 0.3 s: a second 0.2 s look is not enough either.
  door->SetActive(false);
  Step(12);
  EXPECT_EQ(e->State(), "SearchState");
  door->SetActive(true);
  Step(2);
  door->SetActive(false);
  int frames = 0;
  ASSERT_TRUE(StepUntil(
      [&] {
        ++frames;
        return e->State() == "AttackState";
      },
      60));
  EXPECT_GE(frames * Frame, 0.3f - 1e-4f);
  EXPECT_LE(frames * Frame, 0.3f + 2 * Frame);
}

TEST_F(SoldierAI, EachShotGoesWhereThePlayerWasTimeBeforeShotEarlier) {
  MakePlayer({-30, 0, -15});
  // At the wheel the stand-in does not move itself: it stands exactly where the test puts it.
  SetPlayerLoud(true);
  EnemyBehaviour* e = Enemy(Content::BuildStandingAttacker({-30, 0, -30}, 0));
  Record(e);
  ASSERT_EQ(e->WeaponSettings.Weapon->ShootFrequency, 0.14f);
  ASSERT_EQ(e->WeaponSettings.TimeBeforeShot, 0.1f);
  ASSERT_TRUE(StepUntil([&] { return e->State() == "AttackState"; }, 10));
  // The player walks sideways at 3 m/s; remember where it stood in every frame.
  std::map<uint64_t, float> playerX;
  float x = -30;
  for (int i = 0; i < 90; ++i) {
    x += 3 * Frame;
    MovePlayer({x, 0, -15});
    playerX[Engine::Time::FrameCount()] = x;
    Step(1);
  }
  std::vector<ShotRecord> shots;
  for (const ShotRecord& s : Shots())
    if (playerX.count(s.frame)) shots.push_back(s);
  // About seven a second; the cadence is whole frames, so 0.14 s becomes a few frames more.
  ASSERT_GE(shots.size(), 8u);
  for (size_t i = 1; i < shots.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LE((shots[i].frame - shots[i - 1].frame) * Frame, 0.14f + 2 * Frame + 1e-4f);
    const ShotRecord& s = shots[i];
    const float t = (-15 - s.position.z) / s.direction.z;
    const Vec3 aimed = s.position + s.direction * t;
    EXPECT_NEAR(aimed.y, 1.5f, 0.02f);  // the standing offset
    // Frozen: not where the player is now, but where it was a tenth of a second before.
    EXPECT_GT(std::abs(aimed.x - playerX[s.frame]), 0.25f);
    uint64_t best = s.frame;
    for (const auto& [frame, px] : playerX)
      if (frame <= s.frame && std::abs(px - aimed.x) < std::abs(playerX[best] - aimed.x)) best = frame;
    EXPECT_NEAR(std::abs(playerX[best] - aimed.x), 0, 0.01f);
    const float lag = static_cast<float>(s.frame - best) * Frame;
    EXPECT_GE(lag, 0.1f - 1e-4f);
    EXPECT_LE(lag, 0.1f + 2 * Frame + 1e-4f);
  }
}

TEST_F(SoldierAI, APatrolWithOneWaypointEndsStandingAtIt) {
  const Vec3 point{-20, 0, -14};
  EnemyBehaviour* e = Enemy(Content::BuildPatrolSoldier({{point, 0.5f}}, {-20, 0, -20}, 0));
  Step(1);
  ASSERT_EQ(e->State(), "PatrolState");
  ASSERT_TRUE(StepUntil([&] { return Planar(e->GetTransform().Position(), point) < 1.0f; }, 60 * 4));
  Step(20);
  const Vec3 rest = e->GetTransform().Position();
  Step(120);
  EXPECT_LT(Planar(e->GetTransform().Position(), rest), 0.05f);
  EXPECT_LT(Planar(rest, point), 1.0f);
  EXPECT_EQ(e->State(), "PatrolState");
  EXPECT_TRUE(e->GetComponent<Engine::NavMeshAgent>()->IsStopped());
  EXPECT_LE(e->Sequences().size(), 2u);  // no wait piling up frame after frame
  EXPECT_NEAR(e->GetComponent<Engine::Animator>()->GetFloat("Forward"), 0, 1e-3f);
}

TEST_F(SoldierAI, APatrolVisitsItsPointsInTurnAndWaitsAtEach) {
  const Vec3 a{-20, 0, -20}, b{-12, 0, -20};
  EnemyBehaviour* e = Enemy(Content::BuildPatrolSoldier({{a, 0}, {b, 1.0f}}, a, 90));
  ASSERT_TRUE(StepUntil([&] { return Planar(e->GetTransform().Position(), b) < 1.0f; }, 60 * 4));
  // Waits a second at b before heading back to a.
  const Vec3 arrived = e->GetTransform().Position();
  Step(50);
  EXPECT_LT(Planar(e->GetTransform().Position(), arrived), 0.8f);  // braking only
  ASSERT_TRUE(StepUntil([&] { return Planar(e->GetTransform().Position(), a) < 1.0f; }, 60 * 4));
  EXPECT_EQ(e->State(), "PatrolState");
}

TEST_F(SoldierAI, APatrolWhoseNextWaypointIsWithinAMetreWalksOnAfterTheWait) {
  // b lies 0.6 m from a on the side the soldier comes from: arriving at a, it is already within
  // the stop distance of b.
  const Vec3 a{-20, 0, -20}, b{-19.4f, 0, -20}, c{-12, 0, -20};
  EnemyBehaviour* e = Enemy(Content::BuildPatrolSoldier({{a, 0.2f}, {b, 0.2f}, {c, 0}}, {-16, 0, -20}, -90));
  ASSERT_TRUE(StepUntil([&] { return Planar(e->GetTransform().Position(), a) < 1.0f; }, 60 * 4));
  EXPECT_TRUE(StepUntil([&] { return Planar(e->GetTransform().Position(), c) < 1.0f; }, 60 * 6))
      << "the patrol stopped for good at " << e->GetTransform().Position().x;
  EXPECT_EQ(e->State(), "PatrolState");
}

TEST_F(SoldierAI, ASoldierThatNeverSearchesGoesBackToItsPatrolOrStandsIdleWhenItLosesSight) {
  for (bool withWaypoints : {false, true}) {
    SCOPED_TRACE(withWaypoints ? "with waypoints" : "without waypoints");
    MakePlayer({-30, 0, -10});
    SoldierSetup setup;
    setup.search = Gunward::SearchSettings::None;
    if (withWaypoints) setup.patrol = {{{-34, 0, -30}, 0}, {{-26, 0, -30}, 0}};
    EnemyBehaviour* e = Enemy(Content::BuildSoldier(setup, {-30, 0, -30}, 0));
    Record(e);
    ASSERT_TRUE(StepUntil([&] { return e->State() == "AttackState"; }, 30));
    GameObject* door = Blocker({-30, 1.5f, -14}, {8, 3, 0.5f});
    Step(2);
    EXPECT_EQ(e->State(), withWaypoints ? "PatrolState" : "IdleState");
    // Loud and in view beyond the outer radius: it still never chases.
    door->SetActive(false);
    SetPlayerLoud(true);
    MovePlayer({-30, 0, 15});
    Step(30);
    EXPECT_NE(e->State(), "ChaseState");
    EXPECT_NE(e->State(), "SearchState");
    Engine::Destroy(door);
    Engine::Destroy(&e->GetGameObject());
    Engine::Destroy(&player->GetGameObject());
    Step(1);
  }
}

TEST_F(SoldierAI, WhenThePlayerDiesEveryLivingSoldierStopsAndStaysStill) {
  MakePlayer({-30, 0, -15});
  EnemyBehaviour* attacker = Enemy(Content::BuildStandingAttacker({-30, 0, -30}, 0));
  EnemyBehaviour* walker = Enemy(Content::BuildPatrolSoldier({{{10, 0, -40}, 0}}, {10, 0, -20}, 180));
  EnemyBehaviour* corpse = Enemy(Content::BuildStandingAttacker({20, 0, 20}, 0));
  for (EnemyBehaviour* e : {attacker, walker, corpse}) Record(e);
  Step(5);
  corpse->OnGrenadeHit(nullptr);
  ASSERT_EQ(attacker->State(), "AttackState");
  ASSERT_EQ(walker->State(), "PatrolState");
  player->Die();
  EXPECT_EQ(attacker->State(), "PlayerDiedState");
  EXPECT_EQ(walker->State(), "PlayerDiedState");
  EXPECT_EQ(corpse->State(), "DeathState");
  Step(30);  // braking
  const Vec3 a = attacker->GetTransform().Position(), w = walker->GetTransform().Position();
  const size_t shots = Shots().size();
  Step(90);
  EXPECT_LT(Planar(attacker->GetTransform().Position(), a), 0.01f);
  EXPECT_LT(Planar(walker->GetTransform().Position(), w), 0.01f);
  EXPECT_EQ(Shots().size(), shots);
  EXPECT_EQ(walker->State(), "PlayerDiedState");
}

TEST_F(SoldierAI, AStrafingSoldierFirstStepsLeftThenReversesEveryEightTenthsOfASecond) {
  MakePlayer({-30, 0, -15});
  EnemyBehaviour* e = Enemy(Content::BuildStrafingAttacker({-30, 0, -30}, 0));
  Record(e);
  ASSERT_TRUE(StepUntil([&] { return e->State() == "StrafeAttackState"; }, 10));
  Engine::Animator* animator = e->GetComponent<Engine::Animator>();
  const float x0 = e->GetTransform().Position().x;
  Step(24);  // 0.4 s
  const float x1 = e->GetTransform().Position().x;
  EXPECT_LT(x1 - x0, -0.9f);  // to its left (-x while facing +z), at 3 m/s
  EXPECT_LT(animator->GetFloat("Strafe"), -0.9f);
  Step(30);  // 0.9 s: reversed at 0.8 s
  const float x2 = e->GetTransform().Position().x;
  Step(12);                                               // 1.1 s
  EXPECT_GT(e->GetTransform().Position().x - x2, 0.45f);  // now to its right
  EXPECT_GT(animator->GetFloat("Strafe"), 0.9f);
  Step(48);  // 1.9 s: reversed again at 1.6 s
  const float x3 = e->GetTransform().Position().x;
  Step(12);
  EXPECT_LT(e->GetTransform().Position().x - x3, -0.45f);
}

TEST_F(SoldierAI, ASoldierInTheAirFallsWithBuildingSpeed) {
  // Far off the walkable surface and over no floor: only gravity moves it.
  EnemyBehaviour* e = Enemy(Content::BuildStandingAttacker({70, 20, 70}, 0));
  Step(1);
  const float y0 = e->GetTransform().Position().y;
  Step(30);
  const float t = 30 * Frame;
  EXPECT_NEAR(y0 - e->GetTransform().Position().y, 0.5f * 9.81f * t * t, 0.15f);
}

TEST_F(SoldierAI, ACarKillsASoldierOnlyWithThePlayerAtTheWheel) {
  MakePlayer({20, 0, 20});
  EnemyBehaviour* e = Enemy(Content::BuildStandingAttacker({-30, 0, -30}, 0));
  Step(1);
  e->OnVehicleCollision();
  EXPECT_TRUE(e->IsAlive());
  player->SetIsDrivingVehicle(true);
  e->OnVehicleCollision();
  EXPECT_FALSE(e->IsAlive());
  EXPECT_EQ(killed, 1);
}

}  // namespace
}  // namespace EnemyTest
