// Bakes of small triangle worlds and the queries on them: nearest point, paths, rays, byte form.
#include "platform/navigation/nav_mesh.h"

#include "platform/core/log.h"
#include "platform/navigation/nav_mesh_cache.h"
#include "testkit/navigation_worlds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using Engine::NavMesh;
using Engine::NavMeshBuildSettings;
using Engine::NavMeshGeometry;
using Engine::NavMeshHit;
using Engine::NavMeshPath;
using Engine::NavMeshPathStatus;
using Engine::Vec3;

// Returns new geometry by value, so a test can add boxes to its world without changing another's.
// The queries below rely on a wall standing across x = 0 and a floor reaching about 20 either way.
NavMeshGeometry WallWorld() {
  NavMeshGeometry g;
  TestKit::FloorWithWall(g.vertices, g.indices);
  return g;
}

// The check inside only records a failure, because a fatal gtest assertion needs a function
// returning void. The null mesh is still returned, so callers assert on it before using it.
std::unique_ptr<NavMesh> BakeOrFail(const NavMeshGeometry& g, const NavMeshBuildSettings& s = {}) {
  std::string error;
  auto mesh = NavMesh::Bake(g, s, nullptr, &error);
  EXPECT_TRUE(mesh) << error;
  return mesh;
}

TEST(NavMeshBake, FloorWithWallGivesASurfaceAroundTheWall) {
  auto mesh = BakeOrFail(WallWorld());
  ASSERT_TRUE(mesh);
  EXPECT_GT(mesh->PolygonCount(), 0);
  // Default settings give a single tile; the tiled tests set tileSize to get more.
  EXPECT_EQ(mesh->TileCount(), 1);
  // The surface stays an agent radius inside the floor's edge.
  const Engine::Bounds3 b = mesh->BoundsOfSurface();
  EXPECT_NEAR(b.min.x, -20, 0.8f);
  EXPECT_NEAR(b.max.z, 20, 0.8f);
}

// The straight line from x -8 to 8 crosses the wall, so the route has to go round one end of it.
TEST(NavMeshQuery, PathAroundTheWallTurnsAtItsEnd) {
  auto mesh = BakeOrFail(WallWorld());
  ASSERT_TRUE(mesh);
  NavMeshPath path;
  ASSERT_TRUE(mesh->Query().CalculatePath({-8, 0, 0}, {8, 0, 0}, path));
  EXPECT_EQ(path.Status(), NavMeshPathStatus::PathComplete);
  // Start, one corner at each side of the wall's end, end.
  const auto c = path.Corners();
  // Start, the wall's eroded end (cut at both corners: three corners), end.
  EXPECT_EQ(path.CornerCount(), 5);
  EXPECT_NEAR(c.front().x, -8, 0.01f);
  EXPECT_NEAR(c.back().x, 8, 0.01f);
  // The wall can be passed at either end, so the sign of z is left open.
  EXPECT_GT(std::abs(c[1].z), 12.0f);
  // A lower bound from a turn at z = 12: each half is sqrt(64 + 144) = 14.42, so 28.84 in all,
  // less 0.1 of tolerance. The real turn lies further out, which makes the route longer.
  EXPECT_GT(path.Length(), 2 * std::sqrt(8.0f * 8.0f + 12.0f * 12.0f) - 0.1f);

  // In the open, a straight line: two corners.
  ASSERT_TRUE(mesh->Query().CalculatePath({-8, 0, -15}, {8, 0, -15}, path));
  // The same path object is used again, so two corners also show that the five from the first
  // query were replaced.
  EXPECT_EQ(path.CornerCount(), 2);
  EXPECT_NEAR(path.Length(), 16, 0.05f);
}

TEST(NavMeshBake, RejectsInputThatCannotMakeASurface) {
  NavMeshGeometry badIndex;
  TestKit::AppendFloor(badIndex.vertices, badIndex.indices, 10);
  // Entry 4 belongs to the second triangle (entries 3 to 5), so the range check has to look beyond
  // the first one.
  badIndex.indices[4] = 99;
  NavMeshGeometry wallOnly;  // nothing flat to stand on
  // The quad lies in the plane x = 0, so its normal is horizontal and no slope limit could count
  // it as ground.
  wallOnly.AddQuad({0, 0, 0}, {0, 3, 0}, {0, 3, 5}, {0, 0, 5});
  NavMeshBuildSettings badCells;
  // Paired with a good world below, so the settings alone can cause the refusal.
  badCells.cellSize = 0;
  struct Case {
    const char* name;
    NavMeshGeometry geometry;
    NavMeshBuildSettings settings;
    const char* reason;
  } cases[] = {{"empty", {}, {}, "no triangles"},
               {"bad index", badIndex, {}, "out of range"},
               {"walls only", wallOnly, {}, "nothing walkable"},
               {"zero cells", WallWorld(), badCells, "cell size"}};
  for (const Case& c : cases) {
    std::string error;
    // A refused bake returns null and puts the reason in the error string. The reason is matched
    // as a fragment, which leaves the rest of the wording free to change.
    EXPECT_FALSE(NavMesh::Bake(c.geometry, c.settings, nullptr, &error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
}

TEST(NavMeshBake, TiledBakeIsTheSameOnOneThreadAndOnMany) {
  NavMeshBuildSettings s;
  s.tileSize = 32;
  s.threads = 1;
  Engine::NavMeshBakeStats one, many;
  auto a = NavMesh::Bake(WallWorld(), s, &one);
  s.threads = 4;
  auto b = NavMesh::Bake(WallWorld(), s, &many);
  ASSERT_TRUE(a && b);
  // Guards the comparison: without four threads at work, equal bytes would say nothing about
  // threading.
  EXPECT_EQ(many.threads, 4);
  EXPECT_GT(a->TileCount(), 9);
  // Comparing bytes is stricter than comparing routes: tiles stored in the order the threads
  // finish them would already fail here.
  EXPECT_EQ(a->Serialize(), b->Serialize());

  // A tiled surface routes the same way as the single mesh.
  auto single = BakeOrFail(WallWorld());
  NavMeshPath tiledPath, singlePath;
  ASSERT_TRUE(a->Query().CalculatePath({-8, 0, 0}, {8, 0, 0}, tiledPath));
  ASSERT_TRUE(single->Query().CalculatePath({-8, 0, 0}, {8, 0, 0}, singlePath));
  // Tile borders cut the polygons differently, so the lengths are compared with a tolerance of 0.5
  // and not exactly.
  EXPECT_NEAR(tiledPath.Length(), singlePath.Length(), 0.5f);
}

TEST(NavMeshQuery, SamplePositionFindsTheNearestPointWithinTheDistance) {
  auto mesh = BakeOrFail(WallWorld());
  ASSERT_TRUE(mesh);
  struct Case {
    Vec3 source;
    float maxDistance;
    bool found;
    Vec3 expected;
  } cases[] = {
      {{5, 1.5f, 5}, 2, true, {5, 0, 5}},       // above the floor: straight down
      {{5, 1.5f, 5}, 1, false, {}},             // too far above
      {{0, 0, 0}, 1.2f, true, {-0.75f, 0, 0}},  // inside the wall: the nearest edge beside it
      {{30, 0, 0}, 5, false, {}},               // off the floor
      {{5, 0, 5}, 0, false, {}},                // no distance allowed
  };
  // The first two cases share a source 1.5 above the floor: a limit of 2 reaches the surface, a
  // limit of 1 does not.
  for (const Case& c : cases) {
    NavMeshHit hit;
    EXPECT_EQ(mesh->Query().SamplePosition(c.source, hit, c.maxDistance), c.found)
        << c.source.x << "," << c.source.y;
    EXPECT_EQ(hit.hit, c.found);
    // After a miss the flag is checked and the other fields are left alone.
    if (!c.found) continue;
    // A source at x = 0 is as far from one face of the wall as from the other, so x = -0.75 and x
    // = 0.75 are both right answers.
    EXPECT_NEAR(std::abs(hit.position.x), std::abs(c.expected.x), 0.4f);
    EXPECT_NEAR(hit.position.y, c.expected.y, 0.05f);
    EXPECT_NEAR(hit.position.z, c.expected.z, 0.05f);
    // The distance is measured in three dimensions from the source, height included: about 1.5 for
    // the first case.
    EXPECT_NEAR(hit.distance, glm::distance(hit.position, c.source), 1e-4f);
  }
}

TEST(NavMeshQuery, RaycastStopsAtTheWallAndPassesInTheOpen) {
  auto mesh = BakeOrFail(WallWorld());
  ASSERT_TRUE(mesh);
  NavMeshHit hit;
  // True means the ray was blocked before its end, false that it got there. The hit is filled in
  // both cases.
  EXPECT_TRUE(mesh->Query().Raycast({-8, 0, 0}, {8, 0, 0}, hit));
  EXPECT_NEAR(hit.position.x, -0.75f, 0.35f);  // the wall's eroded face
  // The normal points back towards the side the ray came from, here -x.
  EXPECT_NEAR(hit.normal.x, -1, 0.01f);
  EXPECT_FALSE(mesh->Query().Raycast({-8, 0, -15}, {8, 0, -15}, hit));
  // An unblocked ray reports its own end as the position and its full length, 8 - (-8) = 16, as
  // the distance.
  EXPECT_NEAR(hit.position.x, 8, 0.01f);
  EXPECT_NEAR(hit.distance, 16, 0.01f);
}

TEST(NavMeshQuery, PathToAnUnreachablePointIsPartialAndOffTheSurfaceIsInvalid) {
  NavMeshGeometry g = WallWorld();
  TestKit::AppendBox(g.vertices, g.indices, {10, 2.5f, 10}, {4, 5, 4});  // a roof nobody climbs
  auto mesh = BakeOrFail(g);
  ASSERT_TRUE(mesh);
  NavMeshPath path;
  // A partial path also returns true, so a caller who needs to reach the goal has to look at
  // Status as well.
  EXPECT_TRUE(mesh->Query().CalculatePath({-8, 0, 0}, {10, 5, 10}, path));
  EXPECT_EQ(path.Status(), NavMeshPathStatus::PathPartial);
  EXPECT_LT(path.Corners().back().y, 0.1f);  // it ends on the ground by the block
  // x = 80 is far beyond the floor's edge near 20. The failed query also clears the corners left
  // by the partial path above.
  EXPECT_FALSE(mesh->Query().CalculatePath({-8, 0, 0}, {80, 0, 0}, path));
  EXPECT_EQ(path.Status(), NavMeshPathStatus::PathInvalid);
  EXPECT_EQ(path.CornerCount(), 0);

  // A buffer too small for the whole path gets its first corners.
  Vec3 buffer[3];
  int count = 0;
  // The status describes the route and not the buffer: it stays complete although three corners
  // are all that fit. The count tells how many were written.
  EXPECT_EQ(mesh->Query().FindPath({-8, 0, 0}, {8, 0, 0}, buffer, count), NavMeshPathStatus::PathComplete);
  EXPECT_EQ(count, 3);
}

TEST(NavMeshBytes, ASavedAndLoadedSurfaceGivesTheSamePaths) {
  NavMeshBuildSettings s;
  // Differs from the default, so equal settings after loading show that they travelled in the
  // bytes.
  s.tileSize = 48;
  auto mesh = BakeOrFail(WallWorld(), s);
  ASSERT_TRUE(mesh);
  const auto bytes = mesh->Serialize(42);
  std::string error;
  auto loaded = NavMesh::Deserialize(bytes, 42, &error);
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(loaded->Settings(), s);
  EXPECT_EQ(loaded->PolygonCount(), mesh->PolygonCount());
  EXPECT_EQ(loaded->Serialize(42), bytes);
  const Vec3 ends[][2] = {{{-8, 0, 0}, {8, 0, 0}}, {{-15, 0, -15}, {15, 0, 15}}, {{3, 0, 9}, {-3, 0, -9}}};
  for (const auto& e : ends) {
    NavMeshPath a, b;
    ASSERT_TRUE(mesh->Query().CalculatePath(e[0], e[1], a));
    ASSERT_TRUE(loaded->Query().CalculatePath(e[0], e[1], b));
    // Fatal on purpose: the loop below indexes both corner lists by the first one's count.
    ASSERT_EQ(a.CornerCount(), b.CornerCount());
    // Corners are compared exactly, since the loaded surface holds the same data and should give
    // the same arithmetic.
    for (int i = 0; i < a.CornerCount(); ++i) EXPECT_EQ(a.Corners()[i], b.Corners()[i]);
  }
}

TEST(NavMeshBytes, DamagedBytesAreRejected) {
  auto mesh = BakeOrFail(WallWorld());
  ASSERT_TRUE(mesh);
  const auto good = mesh->Serialize(7);
  auto truncated = good;
  truncated.resize(good.size() / 2);
  auto flipped = good;
  // Flips one bit and keeps the length, so a size check alone could not notice it.
  flipped[good.size() / 2] ^= 0x40;
  const std::vector<uint8_t> tiny(good.begin(), good.begin() + 6);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint64_t key;
  } cases[] = {{"truncated", truncated, 7},
               {"flipped", flipped, 7},
               {"tiny", tiny, 7},
               {"empty", {}, 7},
               {"other key", good, 8}};
  // The last case passes undamaged bytes with key 8 instead of 7, so the key itself must be
  // compared on loading.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(NavMesh::Deserialize(c.bytes, c.key, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

// Gives each test its own cache folder, named after the test, so cache files of one cannot be
// found by another.
class NavMeshCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() /
        ("gunward-navcache-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what a run that ended before TearDown may have left; a stale cache file would turn an
    // expected bake into a load. A missing folder is no error here.
    std::filesystem::remove_all(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

TEST_F(NavMeshCacheTest, SecondLoadComesFromTheCacheAndOtherSettingsBakeAgain) {
  const NavMeshGeometry g = WallWorld();
  // SetUp leaves no folder behind, so a written cache also shows that the folder gets created.
  auto first = Engine::LoadOrBakeNavMesh(g, {}, folder_);
  ASSERT_TRUE(first.mesh);
  EXPECT_FALSE(first.fromCache);
  EXPECT_TRUE(first.cacheWritten);
  auto second = Engine::LoadOrBakeNavMesh(g, {}, folder_);
  ASSERT_TRUE(second.mesh);
  EXPECT_TRUE(second.fromCache);
  EXPECT_TRUE(second.errors.empty());
  EXPECT_EQ(second.mesh->Serialize(), first.mesh->Serialize());

  NavMeshBuildSettings wider;
  wider.agentRadius = 1;
  // The key comes from the geometry and the settings together, so a wider agent looks for another
  // cache file and cannot pick up the narrow surface.
  EXPECT_NE(Engine::NavMeshInputKey(g, wider), Engine::NavMeshInputKey(g, {}));
  auto third = Engine::LoadOrBakeNavMesh(g, wider, folder_);
  EXPECT_FALSE(third.fromCache);
  // The thread count does not change the surface, so it does not change the key.
  NavMeshBuildSettings threaded;
  threaded.threads = 3;
  EXPECT_EQ(Engine::NavMeshInputKey(g, threaded), Engine::NavMeshInputKey(g, {}));
}

TEST_F(NavMeshCacheTest, TruncatedCacheFileIsRejectedWithAnErrorAndRebaked) {
  const NavMeshGeometry g = WallWorld();
  ASSERT_TRUE(Engine::LoadOrBakeNavMesh(g, {}, folder_).cacheWritten);
  const auto file = Engine::NavMeshCachePath(folder_, Engine::NavMeshInputKey(g, {}));
  // Keeps the name and the start of the file, so the loader finds it and has to notice the missing
  // end. The file must be longer than 100 bytes, or the unsigned subtraction would wrap.
  std::filesystem::resize_file(file, std::filesystem::file_size(file) - 100);

  // The capture has to be alive before Report runs, or the message would be missed.
  Engine::LogCapture log;
  auto result = Engine::LoadOrBakeNavMesh(g, {}, folder_);
  result.Report();
  ASSERT_TRUE(result.mesh);
  EXPECT_FALSE(result.fromCache);
  EXPECT_TRUE(result.cacheWritten);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "rejected"));
  // The rebake replaced the bad file.
  EXPECT_TRUE(Engine::LoadOrBakeNavMesh(g, {}, folder_).fromCache);
}

}  // namespace
