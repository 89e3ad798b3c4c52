// The story's maps and levels as plain data, as the loader reads them from data/: map geometry
// (ground, blocks, rooms, walls, stairs, fences, screens, props, the helicopter's route, the end
// prop) and each level's spawn, hostile area, soldiers, waves, zombies, cars and pick-ups.
#pragma once

#include "platform/core/math.h"
#include "platform/render/texture.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace Content::Story {

inline constexpr int LevelCount = 20;
inline constexpr int MapCount = 4;
inline constexpr int LevelsPerMap = 5;

// Ground materials, named as the physics surface materials the footsteps and impacts look up.
enum class Ground { Concrete, Dirt, Grass, Metal, Wood };
const char* GroundName(Ground ground);

// A footprint on the ground plane: x from x0 to x1, z from z0 to z1 (x0 < x1, z0 < z1).
struct Rect {
  float x0 = 0, x1 = 0, z0 = 0, z1 = 0;
  bool Contains(float x, float z, float margin = 0) const {
    return x >= x0 - margin && x <= x1 + margin && z >= z0 - margin && z <= z1 + margin;
  }
  float Width() const { return x1 - x0; }
  float Depth() const { return z1 - z0; }
  Engine::Vec2 Centre() const { return {(x0 + x1) * 0.5f, (z0 + z1) * 0.5f}; }
};

// How a piece looks: one of the generated surfaces with a tint.
struct Look {
  Engine::SurfaceKind kind = Engine::SurfaceKind::Concrete;
  Engine::Color tint = Engine::Color::White();
};

// A ground patch: a street, a yard, a field, a floor. Later patches lie over earlier ones.
struct Patch {
  std::string id;
  Rect rect;
  Ground ground = Ground::Concrete;
  Look look;
};

// A solid box standing on the ground (or from `bottom` up): a building, a wall, cover, a wreck.
struct Block {
  std::string id;
  Rect rect;
  float bottom = 0;
  float top = 0;
  Ground ground = Ground::Concrete;  // of its sides and its top
  Look look;
  std::optional<Look> roof;  // a cap of another look on the top
};

// An opening in a room's wall; an end door is closed by a door object the level's end removes.
struct Door {
  char wall = 'N';         // 'N' (+z side), 'S', 'E' (+x side), 'W'
  float from = 0, to = 0;  // along the wall: x for N/S, z for E/W
  float height = 2.4f;
  bool end = false;
};

// A building to walk into: four walls with openings, a floor and a walkable roof.
struct Room {
  std::string id;
  Rect rect;
  float height = 4;
  Look look;
  Ground walls = Ground::Concrete;
  Ground floor = Ground::Concrete;
  Ground roof = Ground::Concrete;
  std::vector<Door> doors;
};

// A roof on pillars, open at the sides.
struct Canopy {
  std::string id;
  Rect rect;
  float height = 5;
  Look look;
  Ground roof = Ground::Metal;
};

// A way up: a straight ramp over its footprint, or a stair winding round a block.
struct Stair {
  std::string id;
  bool spiral = false;
  // Ramp: the footprint, rising towards `rise` ('+x', '-x', '+z', '-z' as 'E', 'W', 'N', 'S').
  Rect rect;
  char rise = 'N';
  // Spiral: the block it winds round, starting on side `rise` and turning clockwise seen from
  // above.
  std::string around;
  float width = 1.8f;
  float height = 0;
  Ground ground = Ground::Concrete;
  Look look;
};

// A fence board across a car lane, from one end to the other on the ground.
struct Fence {
  std::string id;
  Engine::Vec2 from{0, 0}, to{0, 0};
};

// A scrolling screen (a monitor, a board) facing yaw.
struct Screen {
  std::string id;
  Engine::Vec3 at{0, 0, 0};
  float yaw = 0;
  Engine::Vec2 size{1, 1};
  Engine::Vec2 speed{0, 0.25f};
  bool board = false;
};

// A closed loop of helicopter checkpoints; moveTime[i] is the leg that ends at point i.
struct FlightRoute {
  std::vector<Engine::Vec3> points;
  std::vector<float> moveTimes;
};

// The end of a chapter's last level: the door opened by the last death, the computer or laptop
// with its enter trigger, the object hidden by the ending and the ending camera.
struct EndProp {
  std::string room;  // the room whose end door it is
  bool laptop = false;
  Engine::Vec3 prop{0, 0, 0};
  float propYaw = 0;
  Engine::Vec3 trigger{0, 0, 0};
  // The block hidden when the ending starts; empty: the prop's own mesh.
  std::string hide;
  std::optional<Engine::Vec3> cameraAt;
  Engine::Vec3 cameraLookAt{0, 0, 0};
  bool explosion = false;  // the camera shows an explosion and a wreck
};

// The first play of level 1: the player waits out of shot while the helicopter flies in.
struct Cutscene {
  Engine::Vec3 wait{0, 0, 0};
  FlightRoute route;
  Engine::Vec3 cameraLocal{0, 3, -14};
  float cameraPitch = 15;
};

// Sky, fog and sun of a map.
struct Sky {
  Engine::Color top{0.26f, 0.47f, 0.8f};
  Engine::Color horizon{0.72f, 0.79f, 0.86f};
  float fog = 0.004f;
  Engine::Vec2 sun{48, -30};  // pitch, yaw
  Engine::Color sunColor{1, 0.95f, 0.86f};
};

struct MapData {
  std::string file;  // relative to the data folder
  std::string id;
  std::string name;
  int chapter = 0;  // 0..3: levels 5·chapter + 1 .. 5·chapter + 5
  Rect bounds;
  float wallHeight = 6;
  Ground ground = Ground::Dirt;
  Look groundLook;
  Look wallLook;
  Sky sky;
  std::vector<Patch> patches;
  std::vector<Block> blocks;
  std::vector<Room> rooms;
  std::vector<Canopy> canopies;
  std::vector<Stair> stairs;
  std::vector<Fence> fences;
  std::vector<Screen> screens;
  FlightRoute helicopter;
  std::optional<EndProp> end;
  std::optional<Cutscene> cutscene;

  const Block* FindBlock(std::string_view id) const;
  const Room* FindRoom(std::string_view id) const;
};

enum class SoldierKind { Guard, HoldGuard, Patrol, Strafer, Marksman };

// A soldier weapon preset: cadence, damage and reach.
struct WeaponPreset {
  const char* name;
  float shootFrequency;
  float damage;
  float timeBeforeShot;
  float inner, outer, max;  // attack radii, metres
  float bulletSpeed;
};
// "r1", "r", "m", "l", "s"; null when unknown.
const WeaponPreset* FindWeaponPreset(std::string_view name);

struct Soldier {
  SoldierKind kind = SoldierKind::Guard;
  std::string weapon;
  Engine::Vec3 at{0, 0, 0};
  float yaw = 0;
  std::vector<Engine::Vec3> route;  // patrols: the waypoints (the first is where it starts)
  float wait = 0;
};

struct WavePoint {
  Engine::Vec3 at{0, 0, 0};
  float yaw = 0;
};

struct Wave {
  std::string soldierTemplate;
  std::vector<WavePoint> points;
};

struct Zombie {
  Engine::Vec3 at{0, 0, 0};
  float yaw = 0;
  std::vector<Engine::Vec3> route;
  float wait = 2;
};

struct Car {
  std::string carTemplate;
  Engine::Vec3 at{0, 0, 0};
  float yaw = 0;
};

struct PickUp {
  std::string weapon;  // catalogue tag
  Engine::Vec3 at{0, 0, 0};
};

struct LevelData {
  std::string file;
  int number = 0;  // 1..20
  std::string name;
  std::string map;  // map id
  Engine::Vec3 spawn{0, 0, 0};
  float spawnYaw = 0;
  Rect area;
  std::vector<Soldier> soldiers;
  std::vector<Wave> waves;
  std::vector<Zombie> zombies;
  std::vector<Car> cars;
  std::vector<PickUp> pickUps;

  // Every soldier that can die in the level: the placed ones and every wave's.
  int SoldierTotal() const;
  // The checker's scene value: one less than the deaths that end the level.
  int OpponentsLeftSetting() const { return SoldierTotal() - 1; }
};

// The story as loaded: the four maps by chapter and the twenty levels, each with whether it can be
// played (its file and its map's file loaded without error).
struct StoryContent {
  std::array<std::optional<MapData>, MapCount> maps;
  std::array<std::optional<LevelData>, LevelCount> levels;

  // Level 1..20; null when it is not available.
  const LevelData* Level(int number) const;
  const MapData* MapOf(const LevelData& level) const;
  bool Available(int number) const { return Level(number) != nullptr; }
};

}  // namespace Content::Story
