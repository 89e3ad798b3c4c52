// The query scene against independent answers: closest rays against Bullet's full hit list, sphere
// casts against Bullet's overlap tests, mover sweeps against turned, tilted and moving obstacles and
// other capsules, and the moving tree finding what has moved.
#include "platform/physics/query_scene.h"
#include "testkit/physics_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Engine;

namespace {

struct Lcg {
  uint64_t state;
  float Next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<float>((state >> 40) & 0xFFFFFF) / 16777216.0f;
  }
  float Range(float a, float b) { return a + (b - a) * Next(); }
  Vec3 Direction() {
    for (;;) {
      const Vec3 v(Range(-1, 1), Range(-1, 1), Range(-1, 1));
      const float len = Math::Magnitude(v);
      if (len > 0.1f && len <= 1) return v / len;
    }
  }
};

struct PlacedBox {
  GameObject* object;
  Vec3 half;
};

class QueryScene : public ::testing::Test {
 protected:
  // Boxes turned every way (some upright, some tilted), spheres and capsules along each axis,
  // scattered in a 40 m cube.
  void BuildMixedScene(uint64_t seed) {
    Lcg rng{seed};
    for (int i = 0; i < 40; ++i) {
      const Vec3 size(rng.Range(0.5f, 5), rng.Range(0.5f, 5), rng.Range(0.5f, 5));
      GameObject* g =
          world.Box("Box", Vec3(rng.Range(-20, 20), rng.Range(-20, 20), rng.Range(-20, 20)), size);
      if (i % 3 == 1) g->GetTransform().SetRotation(Math::Euler(0, rng.Range(0, 360), 0));
      if (i % 3 == 2) g->GetTransform().SetRotation(Math::Euler(rng.Range(0, 360), rng.Range(0, 360), 0));
      boxes.push_back({g, size * 0.5f});
    }
    for (int i = 0; i < 15; ++i) {
      GameObject* g = GameObject::Create("Sphere");
      g->GetTransform().SetPosition(Vec3(rng.Range(-20, 20), rng.Range(-20, 20), rng.Range(-20, 20)));
      g->AddComponent<SphereCollider>()->SetRadius(rng.Range(0.3f, 2));
    }
    for (int i = 0; i < 15; ++i) {
      GameObject* g = GameObject::Create("Capsule");
      g->GetTransform().SetPosition(Vec3(rng.Range(-20, 20), rng.Range(-20, 20), rng.Range(-20, 20)));
      if (i % 2) g->GetTransform().SetRotation(Math::Euler(rng.Range(0, 360), rng.Range(0, 360), 0));
      auto* c = g->AddComponent<CapsuleCollider>();
      c->SetDirection(i % 3);
      c->SetRadius(rng.Range(0.3f, 1));
      c->SetHeight(rng.Range(2, 6));
    }
    world.Step();
  }

  // Whether a point lies within `margin` of an edge of one of the boxes (where Bullet rounds the
  // box by its collision margin and the two answers may rightly differ).
  bool NearABoxEdge(Vec3 p, float margin) const {
    for (const PlacedBox& b : boxes) {
      const Vec3 local = b.object->GetTransform().InverseTransformPoint(p);
      const Vec3 gap = b.half - glm::abs(local);
      if (glm::any(glm::lessThan(gap, Vec3(-margin)))) continue;  // not on this box
      int nearFaces = 0;
      for (int k = 0; k < 3; ++k) nearFaces += std::fabs(gap[k]) < margin ? 1 : 0;
      if (nearFaces >= 2) return true;
    }
    return false;
  }

  Testkit::PhysicsWorld world;
  std::vector<PlacedBox> boxes;
};

TEST_F(QueryScene, ClosestRayAgreesWithBulletsFullHitList) {
  BuildMixedScene(7);
  Lcg rng{99};
  std::vector<RaycastHit> all;
  int compared = 0, hits = 0;
  for (int i = 0; i < 600; ++i) {
    const Vec3 origin(rng.Range(-25, 25), rng.Range(-25, 25), rng.Range(-25, 25));
    const Vec3 dir = rng.Direction();
    RaycastHit hit;
    const bool got = Physics::Raycast(origin, dir, hit, 60);
    const int count = Physics::RaycastAll(origin, dir, all, 60);
    if ((got && NearABoxEdge(hit.point, 0.05f)) || (count > 0 && NearABoxEdge(all[0].point, 0.05f))) continue;
    ++compared;
    ASSERT_EQ(got, count > 0) << "ray " << i;
    if (!got) continue;
    ++hits;
    EXPECT_EQ(hit.collider, all[0].collider) << "ray " << i;
    // Bullet's ray against a convex shape converges to about a centimetre from the surface (more
    // along a glancing ray); ours is exact. Both points lie on the same face.
    EXPECT_NEAR(hit.distance, all[0].distance, 0.05f) << "ray " << i;
    EXPECT_LT(std::fabs(Math::Dot(hit.point - all[0].point, hit.normal)), 0.012f) << "ray " << i;
    EXPECT_GT(Math::Dot(hit.normal, all[0].normal), 0.99f) << "ray " << i;
    EXPECT_LT(Math::Dot(hit.normal, dir), 0.0f) << "ray " << i;
  }
  // The comparison covered most rays, and many of them hit something.
  EXPECT_GT(compared, 500);
  EXPECT_GT(hits, 50);
}

TEST_F(QueryScene, SphereCastStopsWhereTheSphereFirstTouches) {
  BuildMixedScene(21);
  Lcg rng{5};
  // Bullet rounds box edges by up to 4 cm: a little room either side of the reported distance.
  constexpr float Slack = 0.045f;
  int hits = 0, misses = 0;
  for (int i = 0; i < 300; ++i) {
    const Vec3 origin(rng.Range(-25, 25), rng.Range(-25, 25), rng.Range(-25, 25));
    const Vec3 dir = rng.Direction();
    const float radius = rng.Range(0.2f, 1.0f);
    if (Physics::CheckSphere(origin, radius + Slack)) continue;  // starts against something
    RaycastHit hit;
    if (Physics::SphereCast(origin, radius, dir, hit, 40)) {
      ++hits;
      EXPECT_TRUE(Physics::CheckSphere(origin + dir * (hit.distance + Slack), radius)) << "cast " << i;
      if (hit.distance > Slack) {
        EXPECT_FALSE(Physics::CheckSphere(origin + dir * (hit.distance - Slack), radius)) << "cast " << i;
      }
      // The reported point is on the sphere where it touches.
      EXPECT_NEAR(Math::Distance(hit.point, origin + dir * hit.distance), radius, 1e-3f) << "cast " << i;
    } else {
      ++misses;
      for (float d = 0; d <= 40; d += 0.25f)
        ASSERT_FALSE(Physics::CheckSphere(origin + dir * d, radius - Slack)) << "cast " << i << " at " << d;
    }
  }
  EXPECT_GT(hits, 25);
  EXPECT_GT(misses, 20);
}

// The capsule of a mover is clear of everything on the Default layer, and touches something there
// within its skin. The mover itself stands on another layer.
void ExpectRestingAgainst(const CharacterController* cc, const char* what) {
  const Vec3 c = cc->GetTransform().Position() + cc->Center();
  const Vec3 seg(0, cc->Height() * 0.5f - cc->Radius(), 0);
  EXPECT_FALSE(Physics::CheckCapsule(c - seg + Vec3(0, 0.05f, 0), c + seg, cc->Radius() - 0.005f, 1u))
      << what;
  EXPECT_TRUE(
      Physics::CheckCapsule(c - seg + Vec3(0, 0.05f, 0), c + seg, cc->Radius() + cc->SkinWidth() + 0.02f, 1u))
      << what;
}

TEST_F(QueryScene, MoverRestsAgainstTurnedTiltedAndMovedObstacles) {
  world.Ground();
  CharacterController* cc = world.Character("Player", Vec3(0, 0.02f, 0));
  cc->GetGameObject().SetLayer(8);
  GameObject* turned = world.Box("Turned", Vec3(0, 1, 3), Vec3(6, 2, 0.3f));
  turned->GetTransform().SetRotation(Math::Euler(0, 30, 0));
  world.Step();
  // Straight at its face: the capsule comes to rest against it.
  const Vec3 into = turned->GetTransform().Forward() * 0.05f;
  for (int f = 0; f < 120; ++f) cc->Move(Vec3(into.x, -0.1f, into.z));
  EXPECT_LT(Math::Dot(cc->GetTransform().Position() - Vec3(0, 1, 3), into), 0.0f);
  ExpectRestingAgainst(cc, "wall turned about the vertical");

  // A block leaning over (no closed form for an upright capsule against it).
  turned->GetTransform().SetPosition(Vec3(0, -50, 0));
  GameObject* tilted = world.Box("Tilted", Vec3(0, 1, 4), Vec3(6, 2, 0.3f));
  tilted->GetTransform().SetRotation(Math::Euler(25, 0, 0));
  cc->GetTransform().SetPosition(Vec3(0, 0.02f, 0));
  world.Step();
  for (int f = 0; f < 120; ++f) cc->Move(Vec3(0, -0.1f, 0.05f));
  EXPECT_LT(cc->GetTransform().Position().z, 4.0f);
  ExpectRestingAgainst(cc, "tilted block");

  // A static wall moved by its node blocks where it now stands, from the next frame on.
  tilted->GetTransform().SetPosition(Vec3(0, -50, 0));
  GameObject* wall = world.Box("Wall", Vec3(20, 1, 0), Vec3(6, 2, 0.3f));
  world.Step();
  wall->GetTransform().SetPosition(Vec3(0, 1, 2));
  cc->GetTransform().SetPosition(Vec3(0, 0.02f, 0));
  world.Step();
  for (int f = 0; f < 120; ++f) cc->Move(Vec3(0, -0.1f, 0.05f));
  EXPECT_NEAR(cc->GetTransform().Position().z, 2.0f - 0.15f - cc->Radius() - cc->SkinWidth(), 0.01f);
  ExpectRestingAgainst(cc, "moved wall");
}

TEST_F(QueryScene, CapsulesWalkingIntoEachOtherStopAtTheSumOfTheirRadii) {
  world.Ground();
  CharacterController* a = world.Character("A", Vec3(0, 0.02f, 0), 1.8f, 0.4f);
  CharacterController* b = world.Character("B", Vec3(0, 0.02f, 3), 1.2f, 0.3f);
  world.Step();
  for (int f = 0; f < 120; ++f) {
    a->Move(Vec3(0, -0.1f, 0.05f));
    b->Move(Vec3(0, -0.1f, -0.05f));
  }
  const float gap = b->GetTransform().Position().z - a->GetTransform().Position().z;
  EXPECT_NEAR(gap, 0.7f + a->SkinWidth(), 0.02f);
  EXPECT_TRUE(a->IsGrounded());
  EXPECT_TRUE(b->IsGrounded());
  // A ray across finds both, nearest first from either side.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, -5), Vec3s::Forward, hit));
  EXPECT_EQ(hit.collider, a);
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 0.5f, 10), Vec3s::Back, hit));
  EXPECT_EQ(hit.collider, b);
}

TEST(QueryTree, RaysFindEveryItemTheyCrossAfterItemsMoveFar) {
  using PhysicsDetail::Aabb;
  using PhysicsDetail::Bvh;
  Lcg rng{3};
  std::vector<Aabb> boxes(200);
  auto place = [&](Aabb& b) {
    const Vec3 c(rng.Range(-100, 100), rng.Range(-5, 5), rng.Range(-100, 100));
    b = {c - Vec3(0.5f), c + Vec3(0.5f)};
  };
  for (Aabb& b : boxes) place(b);
  Bvh tree;
  tree.Build(boxes, 1);
  // Every box moves far several times: leaves regrow and the nodes above follow.
  for (int round = 0; round < 5; ++round)
    for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
      place(boxes[static_cast<size_t>(i)]);
      tree.Update(i, boxes[static_cast<size_t>(i)], 0.25f);
    }
  for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
    // A ray from outside the world straight through each box's centre reaches it.
    const Vec3 centre = (boxes[static_cast<size_t>(i)].min + boxes[static_cast<size_t>(i)].max) * 0.5f;
    const Vec3 origin = centre - Vec3(0, 0, 300);
    float maxT = 1000;
    bool found = false;
    tree.Ray(origin, PhysicsDetail::SafeInverse(Vec3s::Forward), Vec3(0), maxT,
             [&](int item) { found |= item == i; });
    EXPECT_TRUE(found) << i;
  }
}

}  // namespace
