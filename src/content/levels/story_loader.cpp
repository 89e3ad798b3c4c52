// The story's loader: the map and level schemas over the checking reader, the placement checks and
// the process-wide story.
//
// Sections: names and small tables; maps (routes, doors, the map body); placement
// (StandingProblem); levels (soldiers, the level body); files and the process-wide story.
#include "content/levels/story_loader.h"

#include "content/levels/json_reader.h"
#include "content/levels/level_builder.h"
#include "content/weapons/weapon_catalogue.h"
#include "platform/core/log.h"
#include "platform/core/templates.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <set>
#include <sstream>

#ifndef GUNWARD_SOURCE_DATA_DIR
// The last place DataFolder looks when the build does not define the macro. Being relative, it
// resolves against the working directory.
#define GUNWARD_SOURCE_DATA_DIR "data"
#endif

namespace Content::Story {

using Detail::CharacterRadius;
using Detail::CoordinateLimit;
using Detail::HeightLimit;
using Detail::Json;
using Detail::MaxRampSlope;
using Detail::ParseText;
using Detail::RampLanding;
using Detail::Reader;
using Engine::Vec2;
using Engine::Vec3;

// A new Ground value needs its case here, since these strings are the surface material names
// looked up by footsteps and impacts.
const char* GroundName(Ground ground) {
  switch (ground) {
    case Ground::Concrete:
      return "Concrete";
    case Ground::Dirt:
      return "Dirt";
    case Ground::Grass:
      return "Grass";
    case Ground::Metal:
      return "Metal";
    case Ground::Wood:
      return "Wood";
  }
  // Reached by a value outside the enumerators. Without it such a value would run off the end of a
  // non-void function, which is undefined behaviour.
  return "Concrete";
}

// Matches the whole name, case included, and returns a pointer into a static table, so it stays
// valid for the rest of the program. ReadSoldier refuses a name this does not find.
const WeaponPreset* FindWeaponPreset(std::string_view name) {
  // Bullets of the rifles fly at 100 m/s, the marksman's at 150.
  static const WeaponPreset presets[] = {{"r1", 0.6f, 2, 0.15f, 35, 40, 150, 100},
                                         {"r", 0.5f, 3, 0.15f, 35, 40, 150, 100},
                                         {"m", 0.25f, 1.5f, 0.1f, 25, 30, 120, 100},
                                         {"l", 0.14f, 1.5f, 0.1f, 35, 40, 150, 100},
                                         {"s", 2.5f, 15, 0.6f, 80, 90, 150, 150}};
  for (const WeaponPreset& p : presets)
    if (name == p.name) return &p;
  return nullptr;
}

// The pointer goes into `blocks`, so adding a block can leave it dangling. The walls cut from an
// enclosure are in the same list and are found by their generated names, such as "yard N0".
const Block* MapData::FindBlock(std::string_view blockId) const {
  for (const Block& b : blocks)
    if (b.id == blockId) return &b;
  return nullptr;
}

// The pointer goes into `rooms` and lasts as long as that vector is left alone; ReadMapBody asks
// for it after the last room has been added.
const Room* MapData::FindRoom(std::string_view roomId) const {
  for (const Room& r : rooms)
    if (r.id == roomId) return &r;
  return nullptr;
}

// Zombies are not counted. Four placed soldiers with waves of 3 and 5 points give 12, and
// OpponentsLeftSetting then gives 11.
int LevelData::SoldierTotal() const {
  int n = static_cast<int>(soldiers.size());
  for (const Wave& w : waves) n += static_cast<int>(w.points.size());
  return n;
}

// Levels count from 1 and the array from 0, so the range test must come before the cast: level 0
// would otherwise turn into a huge index. The pointer goes into this StoryContent and lives no
// longer than it does.
const LevelData* StoryContent::Level(int number) const {
  if (number < 1 || number > LevelCount) return nullptr;
  const auto& level = levels[static_cast<size_t>(number - 1)];
  return level ? &*level : nullptr;
}

// Matches by the map's id, not by chapter. Skips maps that failed to load, so null is possible for
// a LevelData that did not come from this story.
const MapData* StoryContent::MapOf(const LevelData& level) const {
  for (const auto& map : maps)
    if (map && map->id == level.map) return &*map;
  return nullptr;
}

// An empty pointer means the problem concerns the file as a whole, such as one that cannot be
// read. Otherwise the text reads like "maps/harbour.json at /end/room: ...".
std::string LoadProblem::Describe() const {
  return pointer.empty() ? fmt::format("{}: {}", file, reason)
                         : fmt::format("{} at {}: {}", file, pointer, reason);
}

// The order of the names ties a chapter to its file. ReadMapBody checks it against the "chapter"
// written in the file, so reordering one without the other makes the maps fail to load.
std::string MapFile(int chapter) {
  static const char* names[MapCount] = {"old_town", "harbour", "airbase", "desert"};
  if (chapter < 0 || chapter >= MapCount) return {};
  return fmt::format("maps/{}.json", names[chapter]);
}

// Pads to two digits: level 7 is levels/level07.json. The number is not range-checked here.
std::string LevelFile(int level) {
  return fmt::format("levels/level{:02}.json", level);
}

namespace {

// ---- maps

bool ReadRoute(Reader& r, const Json& obj, const std::string& ptr, FlightRoute& out) {
  // Shared by the map's helicopter and the cutscene. The times are checked against the number of
  // points, so the points have to be read first.
  if (!r.Object(obj, ptr, {"points", "moveTimes"})) return false;
  bool ok = r.Points(obj, ptr, "points", out.points, 2);
  const Json* times = r.Field(obj, ptr, "moveTimes", true);
  if (!times) return false;
  const std::string p = Reader::Path(ptr, "moveTimes");
  // Lower and upper limit are both the number of points read, because moveTimes[i] belongs to the
  // leg ending at point i; a route with 4 points needs exactly 4 times.
  if (!r.Array(*times, p, out.points.size(), out.points.size())) return false;
  for (size_t i = 0; i < times->size(); ++i) {
    float t = 0;
    // The read stands to the left of `&& ok` so that it still runs after an earlier failure. One
    // load then reports as many problems as it can; swapping the operands would stop at the first.
    // The same pattern is used throughout the schemas below.
    ok = r.Number((*times)[i], Reader::Path(p, i), t, 0, 600) && ok;
    out.moveTimes.push_back(t);
  }
  return ok;
}

// The room's footprint and height must already be read, as the opening is checked against both.
bool ReadDoor(Reader& r, const Json& j, const std::string& ptr, const Room& room, Door& d) {
  if (!r.Object(j, ptr, {"wall", "from", "to", "height", "end"})) return false;
  std::string wall;
  bool ok = r.String(j, ptr, "wall", wall);
  if (ok && (wall.size() != 1 || std::string_view("NSEW").find(wall[0]) == std::string_view::npos)) {
    r.Fail(Reader::Path(ptr, "wall"), fmt::format("unknown wall \"{}\" (N, S, E or W)", wall));
    ok = false;
  }
  if (ok) d.wall = wall[0];
  ok = r.Number(j, ptr, "from", d.from, -CoordinateLimit, CoordinateLimit) && ok;
  ok = r.Number(j, ptr, "to", d.to, -CoordinateLimit, CoordinateLimit) && ok;
  ok = r.Number(j, ptr, "height", d.height, 1.9f, 30, false) && ok;
  ok = r.Bool(j, ptr, "end", d.end) && ok;
  // The geometry below would compare half-read values, so it waits until the fields are known to
  // be good.
  if (!ok) return false;
  // North and south walls run along x, east and west walls along z, and `from` and `to` are
  // measured on that axis in map coordinates, not from the wall's corner.
  const bool alongX = d.wall == 'N' || d.wall == 'S';
  const float lo = alongX ? room.rect.x0 : room.rect.z0, hi = alongX ? room.rect.x1 : room.rect.z1;
  // Written as a negated `<` so that an opening of zero width is refused as well as a reversed
  // one.
  if (!(d.from < d.to) || d.from < lo || d.to > hi) {
    r.Fail(ptr, fmt::format("the opening {}..{} does not lie along its wall ({}..{})", d.from, d.to, lo, hi));
    return false;
  }
  // At least 0.3 m of wall stays above the opening. The default height counts too: a room 2.5 m
  // high allows 2.2 m, so a door there that leaves out its height (2.4 m) is refused and must give
  // one between 1.9 and 2.2.
  if (d.height > room.height - 0.3f) {
    r.Fail(Reader::Path(ptr, "height"), "the opening is taller than the room");
    return false;
  }
  return true;
}

// Works in three stages with an early return between them: the map's own fields, then the lists
// that stand alone, then the parts that refer to blocks and rooms by id. On failure `m` is left
// partly filled, and ParseMap throws it away.
bool ReadMapBody(Reader& r, const Json& root, int chapter, MapData& m) {
  const std::string top;
  bool ok = r.Object(root, top,
                     {"id",       "name",   "chapter", "bounds",     "wallHeight", "ground",  "groundLook",
                      "wallLook", "sky",    "patches", "blocks",     "enclosures", "rooms",   "canopies",
                      "stairs",   "fences", "screens", "helicopter", "end",        "cutscene"});
  ok = r.String(root, top, "id", m.id) && ok;
  ok = r.String(root, top, "name", m.name) && ok;
  ok = r.Integer(root, top, "chapter", m.chapter, 0, MapCount - 1) && ok;
  // Compared only when everything so far was read; after a failure m.chapter may still hold its
  // default 0 and would cause a misleading second message.
  if (ok && m.chapter != chapter) {
    r.Fail("/chapter", fmt::format("this file holds the map of chapter {}, not {}", chapter, m.chapter));
    ok = false;
  }
  ok = r.Footprint(root, top, "bounds", m.bounds) && ok;
  ok = r.Number(root, top, "wallHeight", m.wallHeight, 1, 30, false) && ok;
  ok = r.GroundField(root, top, "ground", m.ground, true) && ok;
  ok = r.LookField(root, top, "groundLook", m.groundLook, true) && ok;
  ok = r.LookField(root, top, "wallLook", m.wallLook, true) && ok;
  // The sky may be left out, wholly or in part: what the file does not give keeps the defaults of
  // struct Sky.
  if (const Json* sky = r.Field(root, top, "sky", false)) {
    const std::string p = "/sky";
    if (r.Object(*sky, p, {"top", "horizon", "fog", "sun", "sunColor"})) {
      ok = r.Colour(*sky, p, "top", m.sky.top) && ok;
      ok = r.Colour(*sky, p, "horizon", m.sky.horizon) && ok;
      ok = r.Colour(*sky, p, "sunColor", m.sky.sunColor) && ok;
      ok = r.Number(*sky, p, "fog", m.sky.fog, 0, 0.1f, false) && ok;
      if (const Json* sun = r.Field(*sky, p, "sun", false)) {
        float s[2];
        if (r.Numbers(*sun, p + "/sun", s, 2, -360, 360)) {
          // Pitch first, then yaw, in degrees.
          m.sky.sun = {s[0], s[1]};
        } else {
          ok = false;
        }
      }
    } else {
      ok = false;
    }
  }
  // Problems in the lists below are not reported until the fields above are right.
  if (!ok) return false;

  // One set for the whole map, so a patch and a block cannot share an id either. The set holds ids
  // from the file; the names generated for enclosure walls are not entered.
  std::set<std::string> ids;
  auto uniqueId = [&](const Json& j, const std::string& ptr, std::string& out) {
    if (!r.String(j, ptr, "id", out)) return false;
    // The id is taken even if the rest of its entry turns out bad, so a later entry with the same
    // id is still reported as a duplicate.
    if (!ids.insert(out).second) {
      r.Fail(Reader::Path(ptr, "id"), fmt::format("the id \"{}\" is used twice", out));
      return false;
    }
    return true;
  };
  auto height = [&](const Json& j, const std::string& ptr, std::string_view key, float& out,
                    bool required = true) { return r.Number(j, ptr, key, out, 0.1f, HeightLimit, required); };

  ok = r.List(root, top, "patches", 200, [&](const Json& j, const std::string& p) {
    Patch patch;
    if (!r.Object(j, p, {"id", "area", "ground", "look"})) return false;
    bool k = uniqueId(j, p, patch.id);
    k = r.Footprint(j, p, "area", patch.rect) && k;
    k = r.GroundField(j, p, "ground", patch.ground, true) && k;
    k = r.LookField(j, p, "look", patch.look, true) && k;
    // An entry joins the map only when all its fields were read. Its order in the file is kept,
    // which matters here because later patches lie over earlier ones.
    if (k) m.patches.push_back(std::move(patch));
    return k;
  }) && ok;

  ok = r.List(root, top, "blocks", 2000, [&](const Json& j, const std::string& p) {
    Block b;
    if (!r.Object(j, p, {"id", "area", "bottom", "top", "ground", "look", "roof"})) return false;
    bool k = uniqueId(j, p, b.id);
    k = r.Footprint(j, p, "area", b.rect) && k;
    k = r.Number(j, p, "bottom", b.bottom, 0, HeightLimit, false) && k;
    k = height(j, p, "top", b.top) && k;
    k = r.GroundField(j, p, "ground", b.ground) && k;
    k = r.LookField(j, p, "look", b.look, true) && k;
    // Looked up first so that `roof` stays empty when the key is absent; filling it regardless
    // would give each block a cap with the default look.
    if (r.Field(j, p, "roof", false)) {
      Look roof;
      k = r.LookField(j, p, "roof", roof) && k;
      b.roof = roof;
    }
    // `bottom` is 0 unless given, and `top` is a height above the ground, not the block's own
    // height: bottom 2 and top 5 make a box 3 m tall.
    if (k && b.top <= b.bottom) {
      r.Fail(Reader::Path(p, "top"), "the top is not above the bottom");
      k = false;
    }
    if (k) m.blocks.push_back(std::move(b));
    return k;
  }) && ok;

  // An enclosure is a ring of walls of some thickness on the sides named, with gates: it becomes
  // blocks named "<id> <side><n>".
  ok = r.List(root, top, "enclosures", 100, [&](const Json& j, const std::string& p) {
    if (!r.Object(j, p, {"id", "area", "top", "thickness", "sides", "gates", "look", "ground"})) return false;
    // Without "sides" the ring is closed on all four; "NS" would leave the east and west open.
    std::string id, sides = "NSEW";
    Rect rect;
    float h = 0, t = 0.5f;
    Look look;
    Ground ground = Ground::Concrete;
    bool k = uniqueId(j, p, id);
    k = r.Footprint(j, p, "area", rect) && k;
    k = height(j, p, "top", h) && k;
    k = r.Number(j, p, "thickness", t, 0.1f, 5, false) && k;
    k = r.String(j, p, "sides", sides, false) && k;
    k = r.LookField(j, p, "look", look, true) && k;
    k = r.GroundField(j, p, "ground", ground) && k;
    for (char c : sides) {
      if (std::string_view("NSEW").find(c) == std::string_view::npos) {
        r.Fail(Reader::Path(p, "sides"), fmt::format("unknown side '{}' (N, S, E, W)", c));
        k = false;
      }
    }
    struct Gate {
      char side;
      float from, to;
    };
    std::vector<Gate> gates;
    k = r.List(j, p, "gates", 16,
               [&](const Json& g, const std::string& gp) {
                 if (!r.Object(g, gp, {"side", "from", "to"})) return false;
                 std::string side;
                 Gate gate{};
                 bool gk = r.String(g, gp, "side", side);
                 gk = r.Number(g, gp, "from", gate.from, -CoordinateLimit, CoordinateLimit) && gk;
                 gk = r.Number(g, gp, "to", gate.to, -CoordinateLimit, CoordinateLimit) && gk;
                 // Looks in this enclosure's own `sides`, not in all four letters, because a gate
                 // on a side that has no wall would cut nothing.
                 if (gk && (side.size() != 1 || sides.find(side[0]) == std::string::npos)) {
                   r.Fail(Reader::Path(gp, "side"),
                          fmt::format("\"{}\" is not one of the enclosure's sides", side));
                   gk = false;
                 }
                 if (gk && !(gate.from < gate.to)) {
                   r.Fail(gp, "the gate is empty");
                   gk = false;
                 }
                 if (gk) {
                   gate.side = side[0];
                   gates.push_back(gate);
                 }
                 return gk;
               }) &&
        k;
    // The cutting below relies on known sides and gates with from < to.
    if (!k) return false;
    for (char side : sides) {
      // As with doors, north and south sides run along x, so `lo` and `hi` are the ends of the
      // side on its own axis.
      const bool alongX = side == 'N' || side == 'S';
      float lo = alongX ? rect.x0 : rect.z0, hi = alongX ? rect.x1 : rect.z1;
      // Cut the side at its gates, in order along the wall.
      std::vector<std::pair<float, float>> cuts;
      for (const Gate& g : gates)
        if (g.side == side) cuts.emplace_back(g.from, g.to);
      // The walk below only moves forward, so the gates must come in order of their start,
      // whatever their order in the file.
      std::sort(cuts.begin(), cuts.end());
      std::vector<std::pair<float, float>> pieces;
      // `at` is the end of what has been dealt with. A side from 0 to 20 with gates 4..8 and
      // 12..16 leaves 0..4, 8..12 and 16..20, which for the north side of "yard" become "yard N0",
      // "yard N1" and "yard N2".
      float at = lo;
      for (auto [a, b] : cuts) {
        if (a > at) pieces.emplace_back(at, a);
        // The maximum copes with gates that overlap or lie inside one another: after 4..10, a gate
        // 6..8 must not move `at` back to 8, or a wall would be put in the open part.
        at = std::max(at, b);
      }
      if (hi > at) pieces.emplace_back(at, hi);
      int n = 0;
      for (auto [a, b] : pieces) {
        Block w;
        w.id = fmt::format("{} {}{}", id, side, n++);
        w.top = h;
        w.look = look;
        w.ground = ground;
        // The thickness goes inwards, so the outer faces lie on the footprint. Sides run their
        // full length and therefore overlap at the corners they share.
        if (side == 'N') w.rect = {a, b, rect.z1 - t, rect.z1};
        if (side == 'S') w.rect = {a, b, rect.z0, rect.z0 + t};
        if (side == 'E') w.rect = {rect.x1 - t, rect.x1, a, b};
        if (side == 'W') w.rect = {rect.x0, rect.x0 + t, a, b};
        if (w.rect.x0 < w.rect.x1 && w.rect.z0 < w.rect.z1) m.blocks.push_back(std::move(w));
      }
    }
    return true;
  }) && ok;

  ok = r.List(root, top, "rooms", 100, [&](const Json& j, const std::string& p) {
    Room room;
    if (!r.Object(j, p, {"id", "area", "top", "look", "walls", "floor", "roof", "doors"})) return false;
    bool k = uniqueId(j, p, room.id);
    k = r.Footprint(j, p, "area", room.rect) && k;
    k = r.Number(j, p, "top", room.height, 2.5f, HeightLimit) && k;
    k = r.LookField(j, p, "look", room.look, true) && k;
    k = r.GroundField(j, p, "walls", room.walls) && k;
    k = r.GroundField(j, p, "floor", room.floor) && k;
    k = r.GroundField(j, p, "roof", room.roof) && k;
    // ReadDoor measures the openings against the room's footprint and height, so the doors are not
    // read until those are good.
    if (!k) return false;
    k = r.List(j, p, "doors", 16, [&](const Json& d, const std::string& dp) {
      Door door;
      if (!ReadDoor(r, d, dp, room, door)) return false;
      room.doors.push_back(door);
      return true;
    });
    // One bad door keeps the whole room out, rather than leaving a building with a way in missing.
    if (k) m.rooms.push_back(std::move(room));
    return k;
  }) && ok;

  ok = r.List(root, top, "canopies", 50, [&](const Json& j, const std::string& p) {
    Canopy c;
    if (!r.Object(j, p, {"id", "area", "top", "look", "roof"})) return false;
    bool k = uniqueId(j, p, c.id);
    k = r.Footprint(j, p, "area", c.rect) && k;
    k = r.Number(j, p, "top", c.height, 2.5f, HeightLimit) && k;
    k = r.LookField(j, p, "look", c.look, true) && k;
    k = r.GroundField(j, p, "roof", c.roof) && k;
    if (k) m.canopies.push_back(std::move(c));
    return k;
  }) && ok;
  // Stairs and the end prop look up blocks and rooms by id. Going on after a failed list would
  // blame them for naming something that was merely not read.
  if (!ok) return false;

  ok = r.List(root, top, "stairs", 100, [&](const Json& j, const std::string& p) {
    Stair s;
    if (!r.Object(j, p, {"id", "area", "rise", "around", "start", "width", "top", "ground", "look"}))
      return false;
    bool k = uniqueId(j, p, s.id);
    k = height(j, p, "top", s.height) && k;
    k = r.Number(j, p, "width", s.width, 1.2f, 10, false) && k;
    k = r.GroundField(j, p, "ground", s.ground) && k;
    k = r.LookField(j, p, "look", s.look, true) && k;
    std::string dir;
    // The presence of "around" alone decides the kind. A spiral takes its direction from "start"
    // and needs no area; a ramp takes it from "rise" and needs one.
    s.spiral = j.contains("around");
    if (s.spiral) {
      k = r.String(j, p, "around", s.around) && k;
      k = r.String(j, p, "start", dir) && k;
      // Only existence is checked. The stair keeps the block's id, not a pointer, so it does not
      // matter if `blocks` grows or the map is moved.
      if (k && !m.FindBlock(s.around)) {
        r.Fail(Reader::Path(p, "around"), fmt::format("no block \"{}\" in this map", s.around));
        k = false;
      }
    } else {
      k = r.Footprint(j, p, "area", s.rect) && k;
      k = r.String(j, p, "rise", dir) && k;
    }
    if (k && (dir.size() != 1 || std::string_view("NSEW").find(dir[0]) == std::string_view::npos)) {
      r.Fail(Reader::Path(p, s.spiral ? "start" : "rise"),
             fmt::format("unknown direction \"{}\" (N, S, E, W)", dir));
      k = false;
    }
    if (!k) return false;
    s.rise = dir[0];
    if (!s.spiral) {
      // The last RampLanding metres are a flat landing level with the roof.
      const float run = ((s.rise == 'N' || s.rise == 'S') ? s.rect.Depth() : s.rect.Width()) - RampLanding;
      // A footprint no longer than the landing has no run left and counts as vertical, which also
      // avoids a misleading angle from a negative run.
      const float slope = run > 0 ? std::atan2(s.height, run) * Engine::Math::Rad2Deg : 90.0f;
      if (slope > MaxRampSlope) {
        r.Fail(p, fmt::format("the ramp climbs at {:.0f} degrees; nobody walks steeper than {:.0f}", slope,
                              MaxRampSlope));
        return false;
      }
    }
    m.stairs.push_back(std::move(s));
    return true;
  }) && ok;

  ok = r.List(root, top, "fences", 50, [&](const Json& j, const std::string& p) {
    Fence f;
    if (!r.Object(j, p, {"id", "from", "to"})) return false;
    bool k = uniqueId(j, p, f.id);
    Vec3 a, b;
    k = r.Point(j, p, "from", a) && k;
    k = r.Point(j, p, "to", b) && k;
    // Length is taken on the ground plane, since the height of the two points is dropped just
    // below: ends that differ only in y make a fence of length 0 and are refused.
    if (k && glm::length(Vec2{a.x - b.x, a.z - b.z}) < 0.5f) {
      r.Fail(p, "the fence is shorter than half a metre");
      k = false;
    }
    f.from = {a.x, a.z};
    f.to = {b.x, b.z};
    if (k) m.fences.push_back(f);
    return k;
  }) && ok;

  ok = r.List(root, top, "screens", 50, [&](const Json& j, const std::string& p) {
    Screen s;
    if (!r.Object(j, p, {"id", "at", "facing", "size", "speed", "board"})) return false;
    bool k = uniqueId(j, p, s.id);
    k = r.Point(j, p, "at", s.at) && k;
    k = r.Facing(j, p, "facing", s.yaw, true) && k;
    k = r.Bool(j, p, "board", s.board) && k;
    // Size has to be given, although struct Screen holds a default.
    if (const Json* size = r.Field(j, p, "size", true)) {
      float v[2];
      if (r.Numbers(*size, Reader::Path(p, "size"), v, 2, 0.1f, 50)) {
        s.size = {v[0], v[1]};
      } else {
        k = false;
      }
    } else {
      k = false;
    }
    if (const Json* speed = r.Field(j, p, "speed", false)) {
      float v[2];
      if (r.Numbers(*speed, Reader::Path(p, "speed"), v, 2, -10, 10)) {
        s.speed = {v[0], v[1]};
      } else {
        k = false;
      }
    } else {
      // The default depends on `board`, which must therefore be read before this: a board scrolls
      // along x at 0.1, any other screen along y at 0.25.
      s.speed = s.board ? Vec2{0.1f, 0} : Vec2{0, 0.25f};
    }
    if (k) m.screens.push_back(s);
    return k;
  }) && ok;

  // Unlike the end and the cutscene, the helicopter's route is required in each map.
  if (const Json* heli = r.Field(root, top, "helicopter", true)) {
    ok = ReadRoute(r, *heli, "/helicopter", m.helicopter) && ok;
  } else {
    ok = false;
  }

  if (const Json* end = r.Field(root, top, "end", false)) {
    const std::string p = "/end";
    EndProp e;
    if (r.Object(*end, p,
                 {"room", "prop", "at", "facing", "trigger", "hide", "camera", "lookAt", "explosion"})) {
      std::string prop;
      bool k = r.String(*end, p, "room", e.room);
      k = r.Enum<bool>(*end, p, "prop", e.laptop, {{"computer", false}, {"laptop", true}}) && k;
      k = r.Point(*end, p, "at", e.prop) && k;
      k = r.Facing(*end, p, "facing", e.propYaw, false) && k;
      k = r.Point(*end, p, "trigger", e.trigger) && k;
      k = r.String(*end, p, "hide", e.hide, false) && k;
      k = r.Bool(*end, p, "explosion", e.explosion) && k;
      // The camera is optional, but once it is given "lookAt" becomes required, so a camera never
      // comes without a target.
      if (end->contains("camera")) {
        Vec3 at;
        k = r.Point(*end, p, "camera", at) && k;
        k = r.Point(*end, p, "lookAt", e.cameraLookAt) && k;
        e.cameraAt = at;
      }
      // The room is looked up only when all fields were read, so the checks inside `if (room)` can
      // rely on the prop and trigger positions.
      const Room* room = k ? m.FindRoom(e.room) : nullptr;
      if (k && !room) {
        r.Fail(p + "/room", fmt::format("no room \"{}\" in this map", e.room));
        k = false;
      }
      if (room) {
        bool hasEndDoor = false;
        // One end door among the room's doors is enough.
        for (const Door& d : room->doors) hasEndDoor = hasEndDoor || d.end;
        if (!hasEndDoor) {
          r.Fail(p + "/room", fmt::format("the room \"{}\" has no end door", e.room));
          k = false;
        }
        // The negative margin shrinks the footprint by 0.3 m, the wall thickness StandingProblem
        // uses: in a room from x 0 to 10 the prop may stand from 0.3 to 9.7. The height is not
        // looked at.
        if (!room->rect.Contains(e.prop.x, e.prop.z, -0.3f) ||
            !room->rect.Contains(e.trigger.x, e.trigger.z, -0.3f)) {
          r.Fail(p, fmt::format("the prop and its trigger must stand inside the room \"{}\"", e.room));
          k = false;
        }
      }
      // An empty `hide` is allowed, as the ending then hides the prop's own mesh.
      if (k && !e.hide.empty() && !m.FindBlock(e.hide)) {
        r.Fail(p + "/hide", fmt::format("no block \"{}\" in this map", e.hide));
        k = false;
      }
      if (k) m.end = e;
      ok = k && ok;
    } else {
      ok = false;
    }
  }

  if (const Json* cut = r.Field(root, top, "cutscene", false)) {
    const std::string p = "/cutscene";
    Cutscene c;
    if (r.Object(*cut, p, {"wait", "route", "camera", "pitch"})) {
      bool k = r.Point(*cut, p, "wait", c.wait);
      if (const Json* route = r.Field(*cut, p, "route", true)) {
        k = ReadRoute(r, *route, p + "/route", c.route) && k;
      } else {
        k = false;
      }
      // The camera offset and the pitch are optional and keep the defaults of struct Cutscene; the
      // waiting place and the route are not.
      k = r.Point(*cut, p, "camera", c.cameraLocal, false) && k;
      k = r.Number(*cut, p, "pitch", c.cameraPitch, -90, 90, false) && k;
      if (k) m.cutscene = c;
      ok = k && ok;
    } else {
      ok = false;
    }
  }
  return ok;
}

// ---- placement

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  // Projects p onto the line and clamps to the ends. With a = (0, 0) and b = (10, 0), the point
  // (3, 4) has t = 0.3 and distance 4, while (13, 4) is clamped to t = 1 and measured from the end
  // b, giving 5. If a and b coincide, t is 0 and the result is the distance to that point.
  const Vec2 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (a + ab * t));
}

}  // namespace

// Returns an empty string when a body of this radius can stand with its feet at p, else the first
// reason found. Solids are tested before support, so a point inside a wall is reported as such and
// not as lacking a floor.
std::string StandingProblem(const MapData& map, Vec3 p, float radius) {
  // The negative margin pulls the edge in by the radius plus 0.2 m, which keeps the body off the
  // perimeter.
  if (!map.bounds.Contains(p.x, p.z, -(radius + 0.2f)))
    return fmt::format("({}, {}, {}) is outside the map", p.x, p.y, p.z);
  constexpr float Step = 0.45f;     // feet within this of a top stand on it
  constexpr float Headroom = 1.7f;  // a solid within this above the feet is in the way
  // The ground is at height 0 and supports feet up to 0.45 m. Anything higher needs a block top, a
  // wall top, a roof or a canopy; stairs are not consulted, so a point halfway up a ramp finds no
  // support there.
  bool supported = p.y <= Step;
  // Does two jobs: returns the reason when the solid is in the way, and sets `supported` when the
  // feet rest on its top.
  auto overlaps = [&](const Rect& rect, float bottom, float top, const std::string& id) -> std::string {
    if (!rect.Contains(p.x, p.z, radius)) return {};
    // Support needs the whole radius within the top. Over the edge of it, the solid neither blocks
    // nor supports, and some other surface has to carry the feet.
    if (std::abs(p.y - top) <= Step && rect.Contains(p.x, p.z, -radius)) {
      supported = true;
      return {};
    }
    // With the feet at 0, a slab from 2.5 to 3 m is passed under because 1.7 does not reach 2.5,
    // while one starting at 1.5 m is in the way. A kerb 0.4 m high does not block, as it is within
    // a step.
    if (p.y < top - Step && p.y + Headroom > bottom)
      return fmt::format("({}, {}, {}) is inside {}", p.x, p.y, p.z, id);
    return {};
  };
  for (const Block& b : map.blocks)
    if (auto why = overlaps(b.rect, b.bottom, b.top, b.id); !why.empty()) return why;
  for (const Room& room : map.rooms) {
    // The walls are taken as four full-length strips 0.3 m thick, without their openings, so a
    // point in a doorway is refused too. Keep this thickness equal to the 0.3 margin of the end
    // prop check.
    constexpr float t = 0.3f;
    const Rect& o = room.rect;
    const Rect walls[4] = {{o.x0, o.x1, o.z1 - t, o.z1},
                           {o.x0, o.x1, o.z0, o.z0 + t},
                           {o.x1 - t, o.x1, o.z0, o.z1},
                           {o.x0, o.x0 + t, o.z0, o.z1}};
    // The whole roof carries, not just the wall tops. Feet at that height are clear of this room's
    // walls, so their test is skipped.
    if (std::abs(p.y - room.height) <= Step && o.Contains(p.x, p.z, -radius)) {
      supported = true;
      continue;
    }
    for (const Rect& w : walls)
      if (auto why = overlaps(w, 0, room.height, "the walls of " + room.id); !why.empty()) return why;
  }
  // A canopy can support but never blocks: standing beneath it is fine, and its pillars are not
  // tested.
  for (const Canopy& c : map.canopies)
    if (std::abs(p.y - c.height) <= Step && c.rect.Contains(p.x, p.z, -radius)) supported = true;
  for (const Fence& f : map.fences)
    if (p.y < 2 && SegmentDistance({p.x, p.z}, f.from, f.to) < radius + 0.1f)
      return fmt::format("({}, {}, {}) is inside the fence {}", p.x, p.y, p.z, f.id);
  // Comes last because any of the solids above may have provided the support.
  if (!supported)
    return fmt::format("({}, {}, {}) is off the walkable surface: nothing to stand on at that height", p.x,
                       p.y, p.z);
  return {};
}

std::optional<MapData> ParseMap(std::string_view file, std::string_view text, int chapter,
                                std::vector<LoadProblem>& problems) {
  // Problems are added to the caller's list, not replaced, so one list can collect those of
  // several files.
  Reader r(file, problems);
  std::optional<Json> root = ParseText(r, text);
  if (!root) return std::nullopt;
  MapData m;
  m.file = std::string(file);
  // A map is whole or absent. Both the result of the schema and the reader's own state must agree
  // before it is handed out.
  if (!ReadMapBody(r, *root, chapter, m) || !r.Ok()) return std::nullopt;
  return m;
}

namespace {

// ---- levels

bool Placed(Reader& r, const MapData& map, const std::string& ptr, Vec3 p) {
  // Puts a placement failure at the JSON path of the point, in the same list as the schema's
  // problems. CharacterRadius is the size used for spawns, soldiers, zombies and pick-ups; cars
  // use a wider one.
  const std::string why = StandingProblem(map, p, CharacterRadius);
  if (why.empty()) return true;
  r.Fail(ptr, why);
  return false;
}

bool ReadSoldier(Reader& r, const Json& j, const std::string& p, const MapData& map, Soldier& s) {
  if (!r.Object(j, p, {"kind", "weapon", "at", "facing", "route", "wait"})) return false;
  // These names are the file format: renaming one here breaks the level files that use it.
  bool k = r.Enum<SoldierKind>(j, p, "kind", s.kind,
                               {{"guard", SoldierKind::Guard},
                                {"hold", SoldierKind::HoldGuard},
                                {"patrol", SoldierKind::Patrol},
                                {"strafer", SoldierKind::Strafer},
                                {"marksman", SoldierKind::Marksman}});
  k = r.String(j, p, "weapon", s.weapon) && k;
  if (k && !FindWeaponPreset(s.weapon)) {
    r.Fail(Reader::Path(p, "weapon"), fmt::format("unknown weapon preset \"{}\" (r1, r, m, l, s)", s.weapon));
    k = false;
  }
  if (!k) return false;
  // A strafer can come either way: with a route it is read like a patrol, without one like a guard
  // standing at a point. For a patrol the route is required.
  const bool patrol =
      s.kind == SoldierKind::Patrol || (s.kind == SoldierKind::Strafer && j.contains("route"));
  if (patrol) {
    k = r.Points(j, p, "route", s.route, 2) && k;
    k = r.Number(j, p, "wait", s.wait, 0, 600, false) && k;
    if (!k) return false;
    // With a route, "at" and "facing" are not read: the soldier starts at the first waypoint and
    // looks towards the second. The arguments are x then z, so yaw 0 looks along +z and a step of
    // (5, 0, 0) gives 90 degrees.
    s.at = s.route.front();
    const Vec3 d = s.route[1] - s.route[0];
    s.yaw = std::atan2(d.x, d.z) * Engine::Math::Rad2Deg;
    // Tests the waypoints themselves, not the way between them. The index goes into the path, so a
    // message points at, say, /soldiers/0/route/1.
    for (size_t i = 0; i < s.route.size(); ++i)
      k = Placed(r, map, Reader::Path(Reader::Path(p, "route"), i), s.route[i]) && k;
  } else {
    k = r.Point(j, p, "at", s.at) && k;
    k = r.Facing(j, p, "facing", s.yaw, true) && k;
    if (k) k = Placed(r, map, Reader::Path(p, "at"), s.at);
  }
  return k;
}

// Needs the level's own map already loaded, because spawns, soldiers, waves, zombies, cars and
// pick-ups are all checked against its geometry.
bool ReadLevelBody(Reader& r, const Json& root, int number, const MapData& map, LevelData& l) {
  const std::string top;
  bool ok =
      r.Object(root, top,
               {"level", "name", "map", "spawn", "area", "soldiers", "waves", "zombies", "cars", "pickUps"});
  ok = r.Integer(root, top, "level", l.number, 1, LevelCount) && ok;
  if (ok && l.number != number) {
    r.Fail("/level", fmt::format("this file holds level {}, expected {}", l.number, number));
    ok = false;
  }
  ok = r.String(root, top, "name", l.name) && ok;
  ok = r.String(root, top, "map", l.map) && ok;
  // The map is chosen by the level's number; the id in the file is a cross-check that the level
  // was written for it.
  if (ok && l.map != map.id) {
    r.Fail("/map", fmt::format("level {} is played on the map \"{}\", not \"{}\"", number, map.id, l.map));
    ok = false;
  }
  if (const Json* spawn = r.Field(root, top, "spawn", true)) {
    if (r.Object(*spawn, "/spawn", {"at", "yaw"})) {
      ok = r.Point(*spawn, "/spawn", "at", l.spawn) && ok;
      ok = r.Number(*spawn, "/spawn", "yaw", l.spawnYaw, -360, 360) && ok;
      // The placement test runs only with all earlier fields good, so `ok` is true here and can
      // simply be overwritten.
      if (ok) ok = Placed(r, map, "/spawn/at", l.spawn);
    } else {
      ok = false;
    }
  } else {
    ok = false;
  }
  ok = r.Footprint(root, top, "area", l.area) && ok;
  // The waves need the centre of the area for their default facing, so a bad area stops the
  // reading here.
  if (!ok) return false;

  // No `&& ok` is needed, as `ok` is known to be true after the return above; the lists that
  // follow do need it.
  ok = r.List(root, top, "soldiers", 64, [&](const Json& j, const std::string& p) {
    Soldier s;
    if (!ReadSoldier(r, j, p, map, s)) return false;
    l.soldiers.push_back(std::move(s));
    return true;
  });
  // A ground-plane vector: its y holds the map's z, which is why the yaw below subtracts wp.at.z
  // from centre.y.
  const Vec2 centre = l.area.Centre();
  ok = r.List(root, top, "waves", 8, [&](const Json& j, const std::string& p) {
    Wave w;
    if (!r.Object(j, p, {"template", "points"})) return false;
    bool k = r.String(j, p, "template", w.soldierTemplate);
    // Relies on the templates being registered beforehand. LoadStory sees to that; code calling
    // ParseLevel on its own has to do the same.
    if (k && !Engine::Templates::Has(w.soldierTemplate)) {
      r.Fail(Reader::Path(p, "template"), fmt::format("unknown template \"{}\"", w.soldierTemplate));
      k = false;
    }
    const Json* points = r.Field(j, p, "points", true);
    if (!points || !k) return false;
    const std::string pp = Reader::Path(p, "points");
    // A wave without soldiers would never end, and nor would the waves after it.
    if (!r.Array(*points, pp, 1, 32)) return false;
    for (size_t i = 0; i < points->size(); ++i) {
      const std::string ip = Reader::Path(pp, i);
      WavePoint wp;
      if (!r.Object((*points)[i], ip, {"at", "facing"})) {
        k = false;
        // Goes on to the next point so the others are still checked; `k` already keeps the wave
        // out.
        continue;
      }
      bool pk = r.Point((*points)[i], ip, "at", wp.at);
      // Set before "facing" is read, so a point without one looks at the middle of the hostile
      // area: with the centre at (0, 0), a point at x -10, z 0 gets yaw 90. A given facing
      // replaces it.
      wp.yaw = std::atan2(centre.x - wp.at.x, centre.y - wp.at.z) * Engine::Math::Rad2Deg;
      pk = r.Facing((*points)[i], ip, "facing", wp.yaw, false) && pk;
      if (pk) pk = Placed(r, map, Reader::Path(ip, "at"), wp.at);
      if (pk) w.points.push_back(wp);
      k = pk && k;
    }
    if (k) l.waves.push_back(std::move(w));
    return k;
  }) && ok;
  ok = r.List(root, top, "zombies", 32, [&](const Json& j, const std::string& p) {
    Zombie z;
    if (!r.Object(j, p, {"at", "facing", "route", "wait"})) return false;
    bool k = true;
    // With a route the zombie walks it and takes its start and yaw from the first two points, as a
    // patrol does; otherwise it needs "at", and "facing" may be left out, leaving yaw 0.
    if (j.contains("route")) {
      k = r.Points(j, p, "route", z.route, 2);
      k = r.Number(j, p, "wait", z.wait, 0, 600, false) && k;
      if (!k) return false;
      z.at = z.route.front();
      const Vec3 d = z.route[1] - z.route[0];
      z.yaw = std::atan2(d.x, d.z) * Engine::Math::Rad2Deg;
      for (size_t i = 0; i < z.route.size(); ++i)
        k = Placed(r, map, Reader::Path(Reader::Path(p, "route"), i), z.route[i]) && k;
    } else {
      k = r.Point(j, p, "at", z.at);
      k = r.Facing(j, p, "facing", z.yaw, false) && k;
      if (k) k = Placed(r, map, Reader::Path(p, "at"), z.at);
    }
    if (k) l.zombies.push_back(std::move(z));
    return k;
  }) && ok;
  ok = r.List(root, top, "cars", 8, [&](const Json& j, const std::string& p) {
    Car c;
    if (!r.Object(j, p, {"template", "at", "facing"})) return false;
    bool k = r.String(j, p, "template", c.carTemplate);
    // Also depends on the templates being registered before the level is parsed.
    if (k && !Engine::Templates::Has(c.carTemplate)) {
      r.Fail(Reader::Path(p, "template"), fmt::format("unknown template \"{}\"", c.carTemplate));
      k = false;
    }
    k = r.Point(j, p, "at", c.at) && k;
    k = r.Facing(j, p, "facing", c.yaw, true) && k;
    // A car is wider than a soldier: keep 1.6 m round its centre clear.
    if (k && !StandingProblem(map, c.at, 1.6f).empty()) {
      r.Fail(Reader::Path(p, "at"), StandingProblem(map, c.at, 1.6f));
      k = false;
    }
    if (k) l.cars.push_back(std::move(c));
    return k;
  }) && ok;
  ok = r.List(root, top, "pickUps", 16, [&](const Json& j, const std::string& p) {
    PickUp u;
    if (!r.Object(j, p, {"weapon", "at"})) return false;
    bool k = r.String(j, p, "weapon", u.weapon);
    // A negative index means the catalogue has no weapon with that tag.
    if (k && WeaponIndex(u.weapon) < 0) {
      r.Fail(Reader::Path(p, "weapon"), fmt::format("unknown weapon \"{}\"", u.weapon));
      k = false;
    }
    k = r.Point(j, p, "at", u.at) && k;
    if (k) k = Placed(r, map, Reader::Path(p, "at"), u.at);
    if (k) l.pickUps.push_back(std::move(u));
    return k;
  }) && ok;
  // Wave soldiers count, so a level with waves alone is accepted, while one with zombies alone is
  // not. This also keeps OpponentsLeftSetting from going below 0.
  if (ok && l.SoldierTotal() == 0) {
    r.Fail("/soldiers", "the level has no soldier, so it could never be won");
    ok = false;
  }
  return ok;
}

}  // namespace

std::optional<LevelData> ParseLevel(std::string_view file, std::string_view text, int number,
                                    const MapData* map, std::vector<LoadProblem>& problems) {
  Reader r(file, problems);
  if (!map) {
    // The text is not parsed at all without a map, since nearly all positions would go unchecked.
    // Level 7 gives (7 - 1) / 5 = 1 and so names maps/harbour.json as the cause.
    r.Fail("", fmt::format("its map ({}) was not loaded", MapFile((number - 1) / LevelsPerMap)));
    return std::nullopt;
  }
  std::optional<Json> root = ParseText(r, text);
  if (!root) return std::nullopt;
  LevelData l;
  l.file = std::string(file);
  if (!ReadLevelBody(r, *root, number, *map, l) || !r.Ok()) return std::nullopt;
  return l;
}

namespace {

// Reports failure through `error` and leaves `text` as it was; the file system call uses its
// error_code form, so a missing file does not throw.
bool ReadFile(const std::filesystem::path& path, std::string& text, std::string& error) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = "the file cannot be read";
    return false;
  }
  // Level files are a few kilobytes; a huge one is not ours.
  if (size > 4u * 1024 * 1024) {
    // The size is tested before anything is read, so an oversized file is never pulled into
    // memory. Exactly 4 MB still passes.
    error = "the file is larger than 4 MB";
    return false;
  }
  // Binary mode keeps the bytes as they are, with no line-end translation.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "the file cannot be opened";
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

}  // namespace

// Never fails as a whole: a file that cannot be read or parsed leaves its slot empty and the rest
// goes on. Maps come first because the levels are checked against them, so a lost map also costs
// the five levels of its chapter.
StoryContent LoadStory(const std::filesystem::path& folder, std::vector<LoadProblem>* problemsOut) {
  // The templates the levels name must exist to be checked.
  RegisterStoryTemplates();
  std::vector<LoadProblem> problems;
  StoryContent story;
  for (int c = 0; c < MapCount; ++c) {
    const std::string file = MapFile(c);
    std::string text, error;
    if (!ReadFile(folder / file, text, error)) {
      problems.push_back({file, "", error});
      continue;
    }
    story.maps[static_cast<size_t>(c)] = ParseMap(file, text, c, problems);
  }
  for (int n = 1; n <= LevelCount; ++n) {
    const std::string file = LevelFile(n);
    // Levels 1 to 5 use map 0, 6 to 10 map 1, and so on up to map 3 for 16 to 20.
    const auto& map = story.maps[static_cast<size_t>((n - 1) / LevelsPerMap)];
    std::string text, error;
    if (!ReadFile(folder / file, text, error)) {
      problems.push_back({file, "", error});
      continue;
    }
    // A missing map is passed as null, so that ParseLevel records why the level is unavailable
    // instead of it being skipped silently.
    story.levels[static_cast<size_t>(n - 1)] = ParseLevel(file, text, n, map ? &*map : nullptr, problems);
  }
  for (const LoadProblem& p : problems) Engine::Log::Errorf("Story data: {}", p.Describe());
  for (int n = 1; n <= LevelCount; ++n)
    if (!story.Available(n)) Engine::Log::Errorf("Story data: level {} is not available", n);
  // Must stay after the logging, since the move leaves `problems` without its contents.
  if (problemsOut) *problemsOut = std::move(problems);
  return story;
}

namespace {

// Held in a function so that it is constructed on first use, even when that is during the
// initialisation of another file's statics. An empty path means no override.
std::filesystem::path& FolderOverride() {
  static std::filesystem::path folder;
  return folder;
}

// Null means not loaded yet, which is how SetDataFolder makes the next Story() read the files
// again.
std::unique_ptr<StoryContent>& Loaded() {
  static std::unique_ptr<StoryContent> story;
  return story;
}

}  // namespace

// Tries the override first, then a "data" folder beside the executable, then the folder fixed at
// build time. The override is not checked for existence.
std::filesystem::path DataFolder() {
  if (!FolderOverride().empty()) return FolderOverride();
  std::error_code ec;
  // /proc/self/exe is Linux's link to the running program, so the result does not depend on the
  // working directory. If it cannot be read, the search falls through to the build-time folder.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::filesystem::path beside = exe.parent_path() / "data";
    // The folder counts only if it holds the first map's file, so an unrelated "data" folder
    // beside the program is passed over.
    if (std::filesystem::exists(beside / MapFile(0), ec)) return beside;
  }
  return GUNWARD_SOURCE_DATA_DIR;
}

// Drops the loaded story, so references and pointers obtained through Story() must not be used
// afterwards. An empty path brings back the normal search.
void SetDataFolder(std::filesystem::path folder) {
  FolderOverride() = std::move(folder);
  Loaded().reset();
}

// The first call reads and checks all the files and logs their problems; later calls return the
// same object. Nothing is locked here, so the first call and SetDataFolder must not run alongside
// other uses.
const StoryContent& Story() {
  if (!Loaded()) {
    Loaded() = std::make_unique<StoryContent>(LoadStory(DataFolder()));
  }
  return *Loaded();
}

// May trigger the whole load if nothing has asked for the story yet. Numbers outside 1 to 20
// simply give false.
bool LevelAvailable(int level) {
  return Story().Available(level);
}

}  // namespace Content::Story
