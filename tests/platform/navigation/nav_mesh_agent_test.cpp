// Agents on a real Detour world (a 40 m floor with a wall): walking, stopping, the engine rules for
// destinations and direct node moves, crowds, time scale and the scene-load bake.
#include "platform/navigation/nav_mesh_agent.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/navigation/nav_mesh_surface.h"
#include "platform/navigation/navigation.h"
#include "testkit/navigation_worlds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using Engine::GameObject;
using Engine::Navigation;
using Engine::NavMesh;
using Engine::NavMeshAgent;
using Engine::Vec3;

// Moves agents over a baked mesh by stepping a runtime at 60 frames per second, and checks where
// they go, how fast, and what they report on the way. The mesh is baked once for the suite and
// shared, while each test gets its own runtime, Navigation and surface. Spawn places an agent,
// SetDestination requests a path, and the following steps plan it and move the agent with its
// node. Tests step a fixed number of frames or wait with StepUntil, whose frame limit keeps a
// stuck agent from hanging the run.
constexpr float Frame = 1.0f / 60;

// Leaves out the height, so a small offset between mesh and floor does not count as distance.
float DistXZ(Vec3 a, Vec3 b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

class NavMeshAgentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Engine::NavMeshGeometry g;
    TestKit::FloorWithWall(g.vertices, g.indices);
    Engine::NavMeshBuildSettings s;
    // The bake keeps the walkable area back from walls and edges by this radius. The positions
    // expected beside the wall and at the floor's edge depend on it.
    s.agentRadius = 0.4f;
    s.agentHeight = 1.8f;
    mesh_ = NavMesh::Bake(g, s);
  }
  static void TearDownTestSuite() { mesh_.reset(); }

  void SetUp() override {
    // A fatal failure here makes the test framework skip the test body, so no test runs without a
    // mesh.
    ASSERT_TRUE(mesh_);
    runtime_ = std::make_unique<Engine::Runtime>();
    nav_ = &Navigation::Install(*runtime_);
    surface_ = nav_->AddSurface(mesh_);
  }
  void TearDown() override {
    // TearDown runs even when an ASSERT ended the test with the scale at 0, so the next test still
    // starts at normal speed.
    Engine::Time::SetTimeScale(1);
    runtime_.reset();
  }

  NavMeshAgent* Spawn(Vec3 position, float radius = 0.4f) {
    GameObject* go = GameObject::Create("Agent");
    // The node has to be in place before the component is added, since the agent is expected to be
    // on the mesh as soon as Spawn returns.
    go->GetTransform().SetPosition(position);
    NavMeshAgent* agent = go->AddComponent<NavMeshAgent>();
    agent->SetRadius(radius);
    agent->SetHeight(1.8f);
    return agent;
  }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) runtime_->Step(Frame);
  }
  // Steps until the condition holds; false when it did not within maxFrames.
  bool StepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      // The step comes before the check, so the condition is never judged on the state before the
      // first frame.
      runtime_->Step(Frame);
      if (done()) return true;
    }
    return false;
  }
  static bool Resting(const NavMeshAgent* a) {
    // An agent that waits for its path stands still too, so speed alone would take it for one that
    // has arrived.
    return !a->PathPending() && glm::length(a->Velocity()) < 0.02f;
  }

  static inline std::shared_ptr<NavMesh> mesh_;
  std::unique_ptr<Engine::Runtime> runtime_;
  Navigation* nav_ = nullptr;
  int surface_ = 0;
};

TEST_F(NavMeshAgentTest, WalksAroundTheWallToItsDestinationAndStops) {
  NavMeshAgent* a = Spawn({-8, 0, 0});
  a->SetStoppingDistance(0.3f);
  ASSERT_TRUE(a->IsOnNavMesh());
  ASSERT_TRUE(a->SetDestination({8, 0, 0}));
  EXPECT_TRUE(a->PathPending());
  EXPECT_TRUE(std::isinf(a->RemainingDistance()));  // unknown until planned
  Step(1);
  EXPECT_FALSE(a->PathPending());
  EXPECT_TRUE(a->HasPath());
  // The wall ends 12 m to the side, and start and goal lie 8 m from it. The shortest way round is
  // therefore two legs of sqrt(64 + 144) = 14.4 m, about 28.8 m, and keeping clear of the corner
  // makes the real path longer.
  EXPECT_GT(a->RemainingDistance(), 2 * std::sqrt(8.f * 8 + 12 * 12));
  EXPECT_GT(std::abs(a->SteeringTarget().z), 12);  // heads for the wall's end first

  bool crossedWall = false, facedMovement = false;
  const bool arrived = StepUntil(
      [&] {
        const Vec3 p = a->GetTransform().Position();
        // An agent centre within 0.55 m of the wall's middle line counts as going through it, but
        // only between the ends; passing at 12 m or beyond is the proper way round.
        if (std::abs(p.x) < 0.25f + 0.3f && std::abs(p.z) < 12) crossedWall = true;
        const Vec3 v = a->Velocity();
        // A dot product above 0.95 means facing within about 18 degrees of the movement. The speed
        // condition comes first, so the division cannot be by zero and the slow start does not
        // count.
        if (glm::length(v) > 3 && glm::dot(a->GetTransform().Forward(), v / glm::length(v)) > 0.95f)
          facedMovement = true;
        // The distance alone would already hold while the agent is still braking, so it must have
        // come to rest as well.
        return a->RemainingDistance() <= a->StoppingDistance() && Resting(a);
      },
      60 * 20);
  ASSERT_TRUE(arrived);
  EXPECT_FALSE(crossedWall);
  EXPECT_TRUE(facedMovement);
  // The agent may stop anywhere within its stopping distance of 0.3 m; the rest is tolerance.
  EXPECT_LE(DistXZ(a->GetTransform().Position(), {8, 0, 0}), 0.3f + 0.05f);
  EXPECT_NEAR(a->GetTransform().Position().y, 0, 0.05f);
  // It stays put once there.
  const Vec3 rest = a->GetTransform().Position();
  Step(30);
  EXPECT_LT(glm::distance(rest, a->GetTransform().Position()), 0.01f);
}

TEST_F(NavMeshAgentTest, AutoBrakingSlowsDownBeforeTheEndAndOffRunsAtFullSpeedToIt) {
  NavMeshAgent* braking = Spawn({-10, 0, -16});
  NavMeshAgent* running = Spawn({-10, 0, 16});  // far apart: no avoidance between them
  running->SetAutoBraking(false);
  braking->SetDestination({10, 0, -16});
  running->SetDestination({10, 0, 16});
  // -1 stands for not sampled yet. Each speed is taken once, in the first frame closer than 0.25 m
  // to the end, so that later slowing cannot overwrite it.
  float brakingSpeedNearEnd = -1, runningSpeedNearEnd = -1;
  StepUntil(
      [&] {
        if (brakingSpeedNearEnd < 0 && braking->RemainingDistance() < 0.25f)
          brakingSpeedNearEnd = glm::length(braking->Velocity());
        if (runningSpeedNearEnd < 0 && running->RemainingDistance() < 0.25f)
          runningSpeedNearEnd = glm::length(running->Velocity());
        return brakingSpeedNearEnd >= 0 && runningSpeedNearEnd >= 0;
      },
      60 * 10);
  EXPECT_GT(runningSpeedNearEnd, 0.95f * running->Speed());
  EXPECT_LT(brakingSpeedNearEnd, 0.7f * braking->Speed());
  // Two more seconds let both agents settle. With no stopping distance set, the braking one has to
  // end close to the point itself.
  Step(120);
  EXPECT_LT(DistXZ(braking->GetTransform().Position(), {10, 0, -16}), 0.1f);
  EXPECT_TRUE(Resting(braking) && Resting(running));
}

TEST_F(NavMeshAgentTest, DestinationSetOnAStoppedAgentDoesNotResumeIt) {
  NavMeshAgent* a = Spawn({-10, 0, -15});
  a->SetDestination({10, 0, -15});
  Step(30);
  a->SetIsStopped(true);
  Step(60);  // brakes at its acceleration, keeps its path
  EXPECT_TRUE(Resting(a));
  EXPECT_TRUE(a->HasPath());
  const Vec3 stoppedAt = a->GetTransform().Position();

  ASSERT_TRUE(a->SetDestination({-10, 0, 15}));
  Step(60);
  // The new path has been planned although the agent is stopped: it has one and none is pending,
  // yet the agent has not moved.
  EXPECT_TRUE(a->IsStopped());
  EXPECT_TRUE(a->HasPath());
  EXPECT_FALSE(a->PathPending());
  EXPECT_LT(glm::distance(stoppedAt, a->GetTransform().Position()), 0.01f);

  // Clearing the stop is enough to set the agent walking, with no second SetDestination.
  a->SetIsStopped(false);
  ASSERT_TRUE(StepUntil([&] { return a->RemainingDistance() < 0.1f && Resting(a); }, 60 * 20));
  EXPECT_LT(DistXZ(a->GetTransform().Position(), {-10, 0, 15}), 0.1f);
}

TEST_F(NavMeshAgentTest, DestinationReadsBackAsTheNearestPointOnTheSurface) {
  NavMeshAgent* a = Spawn({-10, 0, -15});
  struct Case {
    Vec3 requested;
    Vec3 expected;
    float tolerance;
  } cases[] = {
      {{5, 1.5f, 5}, {5, 0, 5}, 0.01f},       // above the floor
      {{5, -0.8f, 5}, {5, 0, 5}, 0.01f},      // below it, inside the floor slab
      {{0, 1, 0}, {0.9f, 0, 0}, 0.25f},       // inside the wall: beside it (either side)
      {{19.9f, 0, 3}, {19.4f, 0, 3}, 0.15f},  // at the floor's edge: an agent radius in
  };
  for (const Case& c : cases) {
    // No step lies between setting and reading, so the move to the nearest surface point happens
    // inside SetDestination and not when the path is planned.
    ASSERT_TRUE(a->SetDestination(c.requested));
    const Vec3 d = a->Destination();
    // The point inside the wall may come out on either side, at x near 0.9 or -0.9, so the sign is
    // left out.
    EXPECT_NEAR(std::abs(d.x), std::abs(c.expected.x), c.tolerance) << c.requested.x << "," << c.requested.y;
    EXPECT_NEAR(d.y, c.expected.y, 0.01f);
    EXPECT_NEAR(d.z, c.expected.z, c.tolerance);
  }
  // Nowhere near the surface: refused, the previous destination stays.
  const Vec3 before = a->Destination();
  EXPECT_FALSE(a->SetDestination({80, 0, 0}));
  EXPECT_EQ(a->Destination(), before);
}

TEST_F(NavMeshAgentTest, AgentFollowsItsNodeWhenMovedDirectly) {
  NavMeshAgent* a = Spawn({-10, 0, -15});
  a->SetDestination({10, 0, -15});
  Step(30);
  ASSERT_TRUE(a->HasPath());

  // A short sideways push (what a physics mover does): the agent goes on from there on its path.
  const Vec3 pushed = a->GetTransform().Position() + Vec3(0, 0, 1.0f);
  a->GetTransform().SetPosition(pushed);
  Step(1);
  // The tolerance leaves room for the walking the agent does in the same frame that takes up the
  // push.
  EXPECT_LT(DistXZ(a->NextPosition(), pushed), 0.2f);
  EXPECT_TRUE(a->HasPath());

  // A teleport across the map: placed there, a new path to the same destination.
  a->GetTransform().SetPosition({-10, 0, 15});
  Step(2);
  EXPECT_LT(DistXZ(a->NextPosition(), {-10, 0, 15}), 0.2f);
  EXPECT_TRUE(a->HasPath());
  // The jump changes the start of the path but not its goal; the arrival below checks the goal in
  // full.
  EXPECT_NEAR(a->Destination().x, 10, 0.01f);
  ASSERT_TRUE(StepUntil([&] { return a->RemainingDistance() < 0.1f && Resting(a); }, 60 * 20));
  EXPECT_LT(DistXZ(a->GetTransform().Position(), {10, 0, -15}), 0.1f);
}

TEST_F(NavMeshAgentTest, ThirtyAgentsSentToOnePointEndUpAroundItWithoutOverlapping) {
  std::vector<NavMeshAgent*> agents;
  // Five rows of six, 1.5 m apart, fill the area from (-12, -15) to (-4.5, -9). The spacing
  // exceeds the 0.8 m of two radii, so no two agents overlap at the start.
  for (int i = 0; i < 30; ++i) agents.push_back(Spawn({-12.0f + (i % 6) * 1.5f, 0, -15.0f + (i / 6) * 1.5f}));
  for (NavMeshAgent* a : agents) ASSERT_TRUE(a->SetDestination({10, 0, 10}));
  // Only one agent can stand on the point itself. The others must come to rest without reaching
  // it, so the wait looks at speed and not at the remaining distance.
  const bool settled = StepUntil(
      [&] {
        for (NavMeshAgent* a : agents)
          if (glm::length(a->Velocity()) > 0.05f) return false;
        return true;
      },
      60 * 30);
  EXPECT_TRUE(settled);
  float closest = 1e9f, farthest = 0;
  for (size_t i = 0; i < agents.size(); ++i) {
    const Vec3 p = agents[i]->GetTransform().Position();
    farthest = std::max(farthest, DistXZ(p, {10, 0, 10}));
    // Starting at i + 1 compares each pair once, 30 * 29 / 2 = 435 in all, and never an agent with
    // itself.
    for (size_t j = i + 1; j < agents.size(); ++j)
      closest = std::min(closest, DistXZ(p, agents[j]->GetTransform().Position()));
  }
  EXPECT_GT(closest, 0.8f - 0.08f);  // two radii, less a little
  EXPECT_LT(farthest, 8.0f);         // a group round the point, not strung out
}

TEST_F(NavMeshAgentTest, AgentsStandStillAtTimeScaleZero) {
  NavMeshAgent* a = Spawn({-10, 0, -15});
  a->SetDestination({10, 0, -15});
  Step(20);
  Engine::Time::SetTimeScale(0);
  const Vec3 p = a->GetTransform().Position();
  Step(30);
  // Compared exactly: at scale zero not even a tiny drift is allowed.
  EXPECT_EQ(a->GetTransform().Position(), p);
  Engine::Time::SetTimeScale(1);
  Step(5);
  // Five frames last 0.083 s, so covering 0.1 m takes an average above 1.2 m/s. The agent has to
  // pick up its walk promptly.
  EXPECT_GT(DistXZ(a->GetTransform().Position(), p), 0.1f);
}

TEST_F(NavMeshAgentTest, UpdateSwitchesLeaveTheNodeToGameCode) {
  NavMeshAgent* a = Spawn({-10, 0, -15});
  a->SetUpdateRotation(false);
  const Engine::Quat turned = Engine::Math::Euler(0, 90, 0);
  a->GetTransform().SetRotation(turned);
  a->SetDestination({10, 0, 15});
  Step(60);
  // The agent has walked for a second toward a goal off to the side, and the turn set by hand is
  // still there.
  EXPECT_LT(Engine::Math::Angle(a->GetTransform().Rotation(), turned), 0.01f);
  EXPECT_GT(DistXZ(a->GetTransform().Position(), {-10, 0, -15}), 1);

  a->SetUpdatePosition(false);
  const Vec3 node = a->GetTransform().Position();
  Step(30);
  // The node falling behind must not be taken for a direct move, which would pull the agent back
  // to it as a push does.
  EXPECT_EQ(a->GetTransform().Position(), node);
  EXPECT_GT(DistXZ(a->NextPosition(), node), 1);  // the simulation goes on
}

TEST_F(NavMeshAgentTest, WarpResetPathAndVelocity) {
  NavMeshAgent* a = Spawn({-10, 0, -15});
  a->SetDestination({10, 0, -15});
  Step(60);
  ASSERT_GT(glm::length(a->Velocity()), 1);

  a->SetVelocity(Vec3(0));  // an instant halt; steering then picks up again
  // Reads back at once, with no step in between.
  EXPECT_EQ(a->Velocity(), Vec3(0));

  a->ResetPath();
  EXPECT_FALSE(a->HasPath());
  // Without a path the distance is infinite, as it is for a pending one, so an arrival test of the
  // form distance <= limit cannot pass by accident.
  EXPECT_TRUE(std::isinf(a->RemainingDistance()));
  Step(60);
  EXPECT_TRUE(Resting(a));

  // The target is brought onto the surface, from a height of 3 down to 0. A point at x = 90 is 70
  // m past the floor's edge, so that warp is refused and the node stays where it was.
  EXPECT_TRUE(a->Warp({12, 3, 12}));
  EXPECT_LT(glm::distance(a->GetTransform().Position(), {12, 0, 12}), 0.01f);
  EXPECT_FALSE(a->HasPath());
  EXPECT_FALSE(a->Warp({90, 0, 0}));
  EXPECT_LT(glm::distance(a->GetTransform().Position(), {12, 0, 12}), 0.01f);
}

TEST_F(NavMeshAgentTest, AgentAwayFromEverySurfaceIsNotOnItAndRefusesDestinations) {
  Engine::LogCapture log;
  // The floor ends 20 m from its centre, so there is no surface near this point to place the agent
  // on.
  NavMeshAgent* a = Spawn({60, 0, 60});
  EXPECT_FALSE(a->IsOnNavMesh());
  EXPECT_FALSE(a->SetDestination({0, 0, 5}));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "placed on a navigation surface"));
  // Carried onto the floor, it is placed and walks.
  a->GetTransform().SetPosition({5, 0, 5});
  // A failed placement is not final: one step after the node reaches the floor, the agent is on
  // the mesh.
  Step(1);
  EXPECT_TRUE(a->IsOnNavMesh());
  EXPECT_TRUE(a->SetDestination({5, 0, 10}));

  // Removing the surface takes its agents off it.
  nav_->RemoveSurface(surface_);
  // The agent is off the mesh at once. The step that follows checks that it is not placed again,
  // as no surface is left.
  EXPECT_FALSE(a->IsOnNavMesh());
  Step(1);
  EXPECT_FALSE(a->IsOnNavMesh());
}

TEST_F(NavMeshAgentTest, ASceneBakesItsSurfaceWhileLoadingAndAgentsWalkOnIt) {
  // Takes the shared mesh away, so that the count of 1 below can come only from the surface the
  // scene bakes.
  nav_->RemoveSurface(surface_);
  NavMeshAgent* agent = nullptr;
  Engine::SceneManager::SetBuildList({{"Level", [&](Engine::SceneBuild& build) {
                                         // The bake is added ahead of the step that spawns the
                                         // agent, which needs a surface to be placed on.
                                         Engine::AddNavMeshBuildSteps(build,
                                                                      [] {
                                                                        Engine::NavMeshGeometry g;
                                                                        TestKit::AppendFloor(g.vertices,
                                                                                             g.indices, 20);
                                                                        return g;
                                                                      },
                                                                      {}, {});
                                         build.Do([&] { agent = Spawn({-5, 0, 0}); });
                                       }}});
  Engine::SceneManager::LoadScene(0);
  Step(1);
  EXPECT_EQ(nav_->SurfaceCount(), 1);
  // The pointer is set by the scene's last build step, so this shows that the step ran before the
  // pointer is used.
  ASSERT_TRUE(agent);
  EXPECT_TRUE(agent->IsOnNavMesh());
  ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
  EXPECT_TRUE(StepUntil([&] { return agent->RemainingDistance() < 0.1f && Resting(agent); }, 60 * 10));
}

}  // namespace
