// Ray, line and sphere casts and overlaps: masks, triggers, start overlaps, reported nodes.
#include "testkit/physics_world.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

// Each test places a few boxes or colliders, sends a query through the static Physics functions
// and compares the reported collider, node, distance or point with values worked out from the
// sizes and positions. The queries take no world argument: the fixture's world and the Physics
// settings reach them as shared state, so a setting changed in one test must be put back.
// GoogleTest builds a new fixture object for each test, and so a new world. A distance is measured
// to the struck face, which is half the box's depth in front of its centre.
class Queries : public ::testing::Test {
 protected:
  Testkit::PhysicsWorld world;
};

TEST_F(Queries, LayerZeroIsDefaultAndMaskOneMeansIt) {
  EXPECT_EQ(LayerMask::LayerToName(0), "Default");
  EXPECT_EQ(LayerMask::GetMask({"Default"}), 1u);
  // The wall is 0.2 deep and centred at z 5, so its near face is at 5 - 0.1 = 4.9, and the normal
  // points back at the ray, towards negative z.
  world.Box("Wall", Vec3(0, 0, 5), Vec3(4, 4, 0.2f));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3s::Forward, hit, 100, 1u));
  EXPECT_EQ(hit.gameObject->Name(), "Wall");
  EXPECT_NEAR(hit.distance, 4.9f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 4.9f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
}

TEST_F(Queries, RayWithAMaskPassesThroughLayersItExcludes) {
  LayerMask::SetLayerName(8, "Player");
  world.Box("Near", Vec3(0, 0, 3), Vec3(4, 4, 0.2f), 8);
  world.Box("Far", Vec3(0, 0, 6), Vec3(4, 4, 0.2f), 0);
  // A null expected name means the ray must hit nothing: neither box is on layer 9, so mask 1u <<
  // 9 finds none. Mask 1u leaves out layer 8 and the ray goes on through Near to Far.
  struct Case {
    uint32_t mask;
    const char* expected;
  } cases[] = {{1u, "Far"}, {1u << 8, "Near"}, {LayerMask::AllLayers, "Near"}, {1u << 9, nullptr}};
  for (const Case& c : cases) {
    RaycastHit hit;
    const bool got = Physics::Raycast(Vec3(0), Vec3s::Forward, hit, 100, c.mask);
    if (!c.expected) {
      EXPECT_FALSE(got) << c.mask;
    } else {
      // A fatal check, because the next line follows hit.gameObject, which a miss may leave unset.
      ASSERT_TRUE(got) << c.mask;
      EXPECT_EQ(hit.gameObject->Name(), c.expected) << c.mask;
    }
  }
  // Near's front face is at 3 - 0.1 = 2.9, beyond the 2.0 the ray may travel.
  EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3s::Forward, 2.0f)) << "max distance";
}

TEST_F(Queries, IgnoreRaycastLayerIsNeverHitByRaysButOverlapsSeeIt) {
  world.Box("Hidden", Vec3(0, 0, 3), Vec3(4, 4, 0.2f), LayerMask::IgnoreRaycast);
  RaycastHit hit;
  // AllLayers includes this layer's bit, yet casts still drop it. The exclusion is a rule of rays
  // and sphere casts and not of the mask, which is why the overlap below finds the box.
  EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3s::Forward, hit, 100, LayerMask::AllLayers));
  EXPECT_FALSE(Physics::SphereCast(Vec3(0), 0.2f, Vec3s::Forward, hit, 100, LayerMask::AllLayers));
  std::vector<Collider*> found;
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0, 0, 3), 0.5f, found), 1);
}

TEST_F(Queries, TriggersAreSkippedUnlessAsked) {
  GameObject* zone = world.Box("Zone", Vec3(0, 0, 3), Vec3(2, 2, 2));
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  RaycastHit hit;
  // With no explicit argument the shared SetQueriesHitTriggers setting decides. An explicit
  // Collide or Ignore wins over it, whichever way it is set.
  EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3s::Forward, hit, 100));
  EXPECT_TRUE(Physics::Raycast(Vec3(0), Vec3s::Forward, hit, 100, 1u, QueryTriggerInteraction::Collide));
  Physics::SetQueriesHitTriggers(true);
  EXPECT_TRUE(Physics::Raycast(Vec3(0), Vec3s::Forward, hit, 100));
  EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3s::Forward, hit, 100, 1u, QueryTriggerInteraction::Ignore));
  // The setting outlives the test, and the first overlap below relies on it being off. The checks
  // above are non-fatal, so a failure among them still reaches this reset.
  Physics::SetQueriesHitTriggers(false);
  std::vector<Collider*> found;
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0, 0, 3), 0.5f, found), 0);
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0, 0, 3), 0.5f, found, LayerMask::AllLayers,
                                   QueryTriggerInteraction::Collide),
            1);
}

TEST_F(Queries, QueriesSkipCollidersThatContainTheirStart) {
  world.Ground();
  CharacterController* player = world.Character("Player", Vec3(0, 0.02f, 0));
  world.Box("Wall", Vec3(0, 1, 5), Vec3(4, 2, 0.2f));
  RaycastHit hit;
  // A ray from inside the capsule sees the wall, not the capsule.
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, 0), Vec3s::Forward, hit, 100));
  EXPECT_EQ(hit.gameObject->Name(), "Wall");
  // The ground check: a sphere cast down from one metre up with the mover's radius.
  ASSERT_TRUE(
      Physics::SphereCast(Vec3(0, 1, 0), player->Radius(), Vec3s::Down, hit, player->Height() * 0.6f));
  EXPECT_EQ(hit.gameObject->Name(), "Ground");
  // The distance is how far the centre moved: from y 1 until the sphere's bottom meets y 0.
  EXPECT_NEAR(hit.distance, 1.0f - player->Radius(), 0.02f);
  // From outside, the capsule is hit.
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, -5), Vec3s::Forward, hit, 100));
  // The controller is itself a collider, so a hit on the capsule reports the controller's own
  // pointer.
  EXPECT_EQ(hit.collider, player);
}

TEST_F(Queries, SphereCastDistanceIsTheTravelOfItsCentre) {
  world.Ground();
  RaycastHit hit;
  ASSERT_TRUE(Physics::SphereCast(Vec3(0, 5, 0), 0.5f, Vec3s::Down, hit, 10));
  EXPECT_NEAR(hit.distance, 4.5f, 0.02f);
  EXPECT_NEAR(hit.point.y, 0.0f, 0.02f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
  // After 4.0 the centre is at y 1 and the sphere's bottom at 0.5, still clear of the ground.
  EXPECT_FALSE(Physics::SphereCast(Vec3(0, 5, 0), 0.5f, Vec3s::Down, hit, 4.0f));
}

TEST_F(Queries, HitReportsTheBodysNodeAndTheSurfaceMaterialInstance) {
  GameObject* car = GameObject::Create("Car");
  car->GetTransform().SetPosition(Vec3(0, 0, 5));
  auto* rb = car->AddComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  GameObject* door = GameObject::Create("Door");
  // Door has no body of its own. A hit on its box reports the box as collider, but the rigidbody
  // and the node come from Car, the parent that carries the body.
  door->GetTransform().SetParent(&car->GetTransform(), false);
  auto* box = door->AddComponent<BoxCollider>();
  box->SetSharedMaterial(PhysicMaterial{"Metal"});
  GameObject* sign = world.Box("Sign", Vec3(0, 0, -5), Vec3(1, 1, 0.2f));
  sign->GetComponent<BoxCollider>()->SetSharedMaterial(PhysicMaterial{"Concrete"});

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3s::Forward, hit));
  EXPECT_EQ(hit.collider, box);
  EXPECT_EQ(hit.rigidbody, rb);
  EXPECT_EQ(hit.gameObject, car);
  EXPECT_NE(hit.collider->Material().name.find("Metal"), std::string::npos);
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3s::Back, hit));
  EXPECT_EQ(hit.gameObject, sign);
  // Without a rigidbody the hit falls back to the collider's own node.
  EXPECT_EQ(hit.rigidbody, nullptr);
  // Material() gives an instance whose name gains a suffix, while the shared material was set as
  // plain "Concrete". Code that looks up a surface by name has to allow for that, as the find for
  // "Metal" does.
  EXPECT_EQ(hit.collider->Material().name, "Concrete (Instance)");
}

TEST_F(Queries, LineCastStopsAtTheFirstHitAndNeverPassesAThinWall) {
  world.Box("Thin", Vec3(0, 1, 10), Vec3(4, 2, 0.1f));
  world.Box("Behind", Vec3(0, 1, 12), Vec3(4, 2, 1));
  RaycastHit hit;
  // Thin reaches from z 9.95 to 10.05, so a line ending at 9.9 stops 0.05 short of it.
  EXPECT_FALSE(Physics::Linecast(Vec3(0, 1, 0), Vec3(0, 1, 9.9f), hit));
  // A bullet's segment for one frame at 100 m/s crosses the wall entirely.
  ASSERT_TRUE(Physics::Linecast(Vec3(0, 1, 8), Vec3(0, 1, 13), hit));
  EXPECT_EQ(hit.gameObject->Name(), "Thin");
  EXPECT_NEAR(hit.point.z, 9.95f, 1e-3f);
  std::vector<RaycastHit> all;
  // The return value equals the number of entries written, and they come sorted nearest first.
  EXPECT_EQ(Physics::RaycastAll(Vec3(0, 1, 0), Vec3s::Forward, all, 100), 2);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].gameObject->Name(), "Thin");
  EXPECT_LT(all[0].distance, all[1].distance);
}

TEST_F(Queries, RaycastIgnoringSkipsTheShootersHierarchy) {
  GameObject* soldier = world.Box("Soldier", Vec3(0, 0, 2), Vec3(1, 2, 1));
  GameObject* arm = world.Box("Arm", Vec3(0, 0, 3), Vec3(1, 1, 1));
  // Arm stands between Soldier and Target, so the ray gets through only if children are skipped
  // along with the node passed in.
  arm->GetTransform().SetParent(&soldier->GetTransform());
  world.Box("Target", Vec3(0, 0, 8), Vec3(1, 1, 1));
  RaycastHit hit;
  ASSERT_TRUE(Physics::RaycastIgnoring(soldier, Vec3(0, 0, -1), Vec3s::Forward, hit));
  EXPECT_EQ(hit.gameObject->Name(), "Target");
}

TEST_F(Queries, CollidersFollowDirectWritesScaleAndEnabling) {
  GameObject* box = world.Box("Box", Vec3(0, 0, 5), Vec3(1, 1, 1));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3s::Forward, hit));
  box->GetTransform().SetPosition(Vec3(0, 0, 8));
  // Makes the direct position write visible to queries within the same frame. The near face is
  // then at 8 - 0.5 = 7.5.
  Physics::SyncTransforms();
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3s::Forward, hit));
  EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
  // At scale 4 the half depth grows from 0.5 to 2, which puts the near face at 8 - 2 = 6.
  box->GetTransform().SetLocalScale(Vec3(4));
  world.Step();  // a new frame picks up the write on its own
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3s::Forward, hit));
  EXPECT_NEAR(hit.distance, 6.0f, 1e-3f);
  // Switching the collider or its node off or on shows in the very next query, with no sync or
  // step between.
  box->GetComponent<BoxCollider>()->SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3s::Forward, hit));
  box->GetComponent<BoxCollider>()->SetEnabled(true);
  EXPECT_TRUE(Physics::Raycast(Vec3(0), Vec3s::Forward, hit));
  box->SetActive(false);
  EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3s::Forward, hit));
}

TEST_F(Queries, OverlapsFillACallerBufferOnceEachAndCheckCapsuleFindsACeiling) {
  world.Ground();
  world.Box("Ceiling", Vec3(0, 1.5f, 0), Vec3(4, 0.2f, 4));
  // Starts with three stale entries to show that the call replaces the contents: two colliders
  // found must leave a size of 2, not 5.
  std::vector<Collider*> found = {nullptr, nullptr, nullptr};
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0, 0.7f, 0), 1.0f, found), 2);
  EXPECT_EQ(found.size(), 2u);
  // This capsule's top is at 1.4 + 0.4 = 1.8, past the ceiling's underside at 1.4. The next one
  // spans y 0.05 to 1.3 and fits between ground and ceiling.
  EXPECT_TRUE(Physics::CheckCapsule(Vec3(0, 0.5f, 0), Vec3(0, 1.4f, 0), 0.4f));
  EXPECT_FALSE(Physics::CheckCapsule(Vec3(0, 0.45f, 0), Vec3(0, 0.9f, 0), 0.4f));
  EXPECT_TRUE(Physics::CheckSphere(Vec3(0, 0.3f, 0), 0.4f));
  EXPECT_FALSE(Physics::CheckSphere(Vec3(5, 5, 5), 0.4f));
}

TEST_F(Queries, StaticGeometryGivesOutwardTrianglesOfBoxesAndMeshes) {
  world.Box("Floor", Vec3(0, -0.5f, 0), Vec3(10, 1, 10));
  GameObject* trigger = world.Box("Zone", Vec3(0, 1, 0), Vec3(1, 1, 1));
  trigger->GetComponent<BoxCollider>()->SetIsTrigger(true);
  world.BodyBox("Crate", Vec3(3, 1, 0), Vec3(1, 1, 1));
  GameObject* ramp = GameObject::Create("Ramp");
  auto mesh = std::make_shared<CollisionMesh>();
  mesh->vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
  mesh->indices = {0, 1, 2};
  ramp->AddComponent<MeshCollider>()->SetMesh(mesh);
  ramp->GetTransform().SetPosition(Vec3(0, 2, 0));
  std::vector<Vec3> v;
  std::vector<int> idx;
  Physics::CollectStaticGeometry(v, idx);
  // Floor gives 12 triangles and the ramp 1, so 39 indices. The trigger and the crate, which has a
  // body, add none. The check is fatal because the loop below indexes up to 35 and a later line
  // reads index 36.
  ASSERT_EQ(idx.size(), (12 + 1) * 3u);
  int up = 0;
  // Relies on Floor's triangles coming first, as the first 36 indices; the ramp's begin at index
  // 36.
  for (size_t i = 0; i < 36; i += 3) {
    const Vec3 a = v[idx[i]], b = v[idx[i + 1]], c = v[idx[i + 2]];
    const Vec3 n = Math::Normalized(Math::Cross(b - a, c - a));
    // From the box's centre to the triangle's centroid. A positive dot product with the winding
    // normal means the triangle faces out; swapping two of its indices would flip the sign.
    const Vec3 outward = Math::Normalized((a + b + c) / 3.0f - Vec3(0, -0.5f, 0));
    EXPECT_GT(Math::Dot(n, outward), 0) << i;
    if (n.y > 0.99f) {
      ++up;
      EXPECT_NEAR(a.y, 0.0f, 1e-5f);
    }
  }
  EXPECT_EQ(up, 2);
  EXPECT_NEAR(v[idx[36]].y, 2.0f, 1e-5f);
  // Emptied so that the check below sees just what the masked call adds.
  v.clear();
  idx.clear();
  Physics::CollectStaticGeometry(v, idx, 1u << 3);
  EXPECT_TRUE(idx.empty());
}

}  // namespace
