// Cover on a small walled yard: which soldiers see a standing point, where the player falls back to
// out of a soldier's sight, and where he stands to shoot one soldier unseen by another.
//
//   wall W1: x -5..5 at z = 0, 3 m high; soldier A stands north of it at (0, 0, 15)
//   wall W2: x = -8, z -6..2, 3 m high; soldier B stands west of it at (-20, 0, -3)
#include "autopilot/cover.h"
#include "autopilot/scene_view.h"
#include "platform/core/game_object.h"
#include "platform/navigation/nav_mesh.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "testkit/headless_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

namespace Autopilot = Gunward::Autopilot;
using Engine::Vec3;

struct Box {
  Vec3 center, size;
};
const Box Level[] = {
    {{0, -0.5f, 0}, {60, 1, 60}},    // floor, top at y = 0
    {{0, 1.5f, 0}, {10, 3, 0.5f}},   // W1
    {{-8, 1.5f, -2}, {0.5f, 3, 8}},  // W2
};

const Vec3 EyeA{0, 1.6f, 15}, EyeB{-20, 1.6f, -3};

class CoverTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Engine::NavMeshGeometry geometry;
    for (const Box& b : Level) geometry.AddBox(b.center, b.size);
    Engine::NavMeshBuildSettings settings;
    settings.agentRadius = 0.4f;
    settings.agentHeight = 1.8f;
    mesh_ = Engine::NavMesh::Bake(geometry, settings);
  }
  static void TearDownTestSuite() { mesh_.reset(); }
  void SetUp() override {
    ASSERT_TRUE(mesh_);
    Engine::Physics::Install(world.Runtime());
    Engine::Navigation::Install(world.Runtime()).AddSurface(mesh_);
    for (const Box& b : Level) {
      Engine::GameObject* g = Engine::GameObject::Create("Wall");
      g->GetTransform().SetPosition(b.center);
      g->AddComponent<Engine::BoxCollider>()->SetSize(b.size);
    }
    world.Step();
  }
  static Autopilot::Threat At(int id, Vec3 eye, Vec3 me) {
    return {id, eye, nullptr, Engine::Math::Distance(eye, me)};
  }

  Testkit::HeadlessWorld world;
  static inline std::shared_ptr<const Engine::NavMesh> mesh_;
};

TEST_F(CoverTest, WallsBlockTheSoldiersLinesAndExposureCountsWhoSees) {
  Autopilot::CoverSense cover;
  const Vec3 me{0, 0, -3};
  cover.SetThreats({At(0, EyeA, me), At(1, EyeB, me)});
  const auto& a = cover.Threats()[0];
  const auto& b = cover.Threats()[1];
  struct Case {
    Vec3 feet;
    bool seenByA, seenByB;
  } cases[] = {
      {{0, 0, -3}, false, false},  // behind W1 from A, behind W2 from B
      {{0, 0, -12}, false, true},  // farther south: past W2's end for B
      {{9, 0, -3}, true, false},   // past W1's end
      {{0, 0, 5}, true, false},    // north of W1, in the open; W2 shields it from B
      {{0, 0, 8}, true, true},     // farther north, past W2's end for B
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.feet.x << " " << k.feet.z);
    EXPECT_EQ(Autopilot::CoverSense::Sees(a, k.feet), k.seenByA);
    EXPECT_EQ(Autopilot::CoverSense::Sees(b, k.feet), k.seenByB);
    EXPECT_EQ(cover.Exposure(k.feet), int(k.seenByA) + int(k.seenByB));
    EXPECT_EQ(cover.Exposure(k.feet, 1), int(k.seenByA));  // B not counted
  }
}

TEST_F(CoverTest, FallsBackToTheNearestPointOutOfSightAndPeeksPastTheWallsEnd) {
  Autopilot::CoverSense cover;
  // Out in the open past W1's end, seen by A: the point found lies behind W1, near.
  const Vec3 open{8, 0, -2};
  cover.SetThreats({At(0, EyeA, open)});
  Autopilot::Spot hide;
  ASSERT_TRUE(cover.FindHide(open, 13, hide));
  EXPECT_EQ(hide.exposure, 0);
  EXPECT_FALSE(Autopilot::CoverSense::Sees(cover.Threats()[0], hide.at));
  EXPECT_LE(hide.walk, 8);

  // Behind W1 and W2, with A to fight and B to keep out of: a point from which A can be shot and B
  // does not see, round an end of W1.
  const Vec3 hidden{-3, 0, -2};
  cover.SetThreats({At(0, EyeA, hidden), At(1, EyeB, hidden)});
  Autopilot::Foe a;
  a.id = 0;
  a.chestAt = Vec3(0, 1.25f, 15);
  a.headAt = Vec3(0, 1.65f, 15);
  Autopilot::Spot peek;
  ASSERT_TRUE(cover.FindPeek(hidden, 13, a, peek));
  EXPECT_TRUE(Autopilot::CoverSense::CanShoot(peek.at, a));
  EXPECT_FALSE(Autopilot::CoverSense::Sees(cover.Threats()[1], peek.at));
  EXPECT_GT(std::fabs(peek.at.x), 5);

  // No point near lets A be shot unseen when B stands out in the open east of both walls.
  cover.SetThreats({At(0, EyeA, hidden), At(1, Vec3(20, 1.6f, -2), hidden)});
  EXPECT_FALSE(cover.FindPeek(hidden, 13, a, peek));
}

}  // namespace
