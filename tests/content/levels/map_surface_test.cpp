// The surface a map's soldiers walk, baked from the built map as the gameplay scene bakes it: with
// the end door closed and the fences standing, and cached under a key that follows the map's
// geometry, so a changed map bakes again.
#include "content/gameplay/gameplay_scene.h"
#include "content/levels/map_builder.h"
#include "platform/core/layers.h"
#include "platform/navigation/nav_mesh_cache.h"
#include "platform/navigation/nav_mesh_physics.h"
#include "testkit/headless_world.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using Engine::Vec3;
namespace Story = Content::Story;

// A small yard: a room with its end door in the west wall, a fence across the yard and a house.
Story::MapData Yard() {
  Story::MapData m;
  m.id = "yard";
  m.name = "Yard";
  m.bounds = {-20, 20, -20, 20};
  Story::Room room;
  room.id = "Room";
  room.rect = {0, 8, 0, 8};
  room.height = 4;
  room.doors.push_back({'W', 3, 5, 2.4f, true});
  m.rooms.push_back(room);
  m.fences.push_back({"Fence", {-12, -6}, {12, -6}});
  Story::Block house;
  house.id = "House";
  house.rect = {-16, -10, 10, 16};
  house.top = 5;
  m.blocks.push_back(house);
  m.helicopter.points = {{0, 30, 0}, {10, 30, 0}};
  m.helicopter.moveTimes = {5, 5};
  return m;
}

Engine::NavMeshGeometry Gather(const Story::MapData& map) {
  Story::BuiltMap built = Story::BuildMap(map);
  return Engine::CollectNavMeshGeometry(built.root, 1u << Engine::LayerMask::Default);
}

class MapSurface : public Testkit::HeadlessTest {};

TEST_F(MapSurface, IsBakedWithTheEndDoorClosedAndTheFenceStanding) {
  const auto settings = Content::Gameplay::SurfaceSettings();
  auto result = Engine::LoadOrBakeNavMesh(Gather(Yard()), settings, {});
  ASSERT_TRUE(result.mesh);
  Engine::NavMeshQuery& q = result.mesh->Query();
  Engine::NavMeshPath path;
  // Into the room only through the closed door: no way in.
  q.CalculatePath({-4, 0, 4}, {4, 0, 4}, path);
  EXPECT_NE(path.Status(), Engine::NavMeshPathStatus::PathComplete);
  // Across the fence only round its ends (the fence stops 8 m short of the yard's sides).
  ASSERT_TRUE(q.CalculatePath({0, 0, -12}, {0, 0, -2}, path));
  EXPECT_EQ(path.Status(), Engine::NavMeshPathStatus::PathComplete);
  EXPECT_GT(path.Length(), 25.0f);  // 10 straight through; about 27 round an end
}

TEST_F(MapSurface, TheCacheKeyFollowsTheMapSoAChangedMapBakesAgain) {
  Testkit::TempDir cache;
  const auto settings = Content::Gameplay::SurfaceSettings();
  const Story::MapData yard = Yard();
  Story::MapData moved = Yard();
  moved.blocks[0].rect.x1 += 1;
  const Engine::NavMeshGeometry a = Gather(yard), b = Gather(yard), c = Gather(moved);
  EXPECT_EQ(Engine::NavMeshInputKey(a, settings), Engine::NavMeshInputKey(b, settings));
  EXPECT_NE(Engine::NavMeshInputKey(a, settings), Engine::NavMeshInputKey(c, settings));
  EXPECT_FALSE(Engine::LoadOrBakeNavMesh(a, settings, cache.Path()).fromCache);
  EXPECT_TRUE(Engine::LoadOrBakeNavMesh(b, settings, cache.Path()).fromCache);
  EXPECT_FALSE(Engine::LoadOrBakeNavMesh(c, settings, cache.Path()).fromCache);
}

}  // namespace
