// Builds the objects of a story map from its data.
#include "content/levels/map_builder.h"

#include "platform/core/layers.h"
#include "platform/core/templates.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/texture.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace Content::Story {

using Engine::Color;
using Engine::GameObject;
using Engine::Transform;
using Engine::Vec2;
using Engine::Vec3;

namespace {

// Metres of texture per repeat on buildings and ground.
constexpr float TextureMetres = 4;
// Walls grow inwards from the room's rectangle by this much, so the outer faces lie on the
// rectangle and the floor is inset by the same amount.
constexpr float WallThickness = 0.3f;
// Measured downwards from the walking height: a landing at height 3 fills 2.7 to 3.
constexpr float SlabThickness = 0.3f;
// Steepest flight of a winding stair, degrees.
constexpr float SpiralSlope = 28;
// A flat landing at the top of every ramp and stair, level with the roof beside it, so the way
// onto the roof is wide enough for the navigation surface to join the two.
constexpr float TopLanding = 1.2f;

// Shares one material per look while a map is built, so a map costs a handful of materials.
class Looks {
 public:
  Engine::MaterialPtr Get(const Look& look) {
    // Kind and the three tint channels each take their own 16 bits of the key. A quantised channel
    // is at most 2000, well under 65536, so channels cannot run into each other.
    const uint64_t key = (static_cast<uint64_t>(look.kind) << 48) ^ Quantise(look.tint.r) << 32 ^
                         Quantise(look.tint.g) << 16 ^ Quantise(look.tint.b);
    auto it = materials_.find(key);
    if (it != materials_.end()) return it->second;
    // The texture depends on the kind alone, through both pattern and seed; the tint is applied by
    // the material. Looks of one kind therefore differ only in colour.
    auto m = std::make_shared<Engine::Material>(
        look.tint, Engine::TextureGen::Surface(look.kind, 128, 1 + static_cast<uint32_t>(look.kind)));
    materials_[key] = m;
    return m;
  }

 private:
  // Steps of a thousandth: 0.85 becomes 850. Tints that round to the same steps share the material
  // of whichever came first, and values above 2 count as 2.
  static uint64_t Quantise(float v) {
    return static_cast<uint64_t>(std::lround(std::clamp(v, 0.0f, 2.0f) * 1000));
  }
  std::map<uint64_t, Engine::MaterialPtr> materials_;
};

// The root must be set before the first Node call, since it is the parent of everything created
// without one. The material cache lives as long as the builder, so sharing ends with the map.
struct Builder {
  Transform* root = nullptr;
  Looks looks;

  GameObject* Node(const std::string& name, Transform* parent = nullptr) {
    GameObject* g = GameObject::Create(name);
    g->GetTransform().SetParent(parent ? parent : root, false);
    return g;
  }

  // A visible box, with a collider of the ground material when solid.
  GameObject* Box(const std::string& name, Vec3 centre, Vec3 size, const Look& look,
                  std::optional<Ground> solid, Vec3 euler = {0, 0, 0}, Transform* parent = nullptr) {
    GameObject* g = Node(name, parent);
    // Centre and angles are world values applied after parenting, so callers pass map coordinates
    // even for a child. Parts that need a local pose have to set it again afterwards, as BuildEnd
    // does.
    g->GetTransform().SetPosition(centre);
    g->GetTransform().SetEulerAngles(euler);
    g->AddComponent<Engine::MeshRenderer>(Engine::Meshes::Box(size, {1 / TextureMetres, 1 / TextureMetres}),
                                          looks.Get(look));
    if (solid) {
      auto* box = g->AddComponent<Engine::BoxCollider>();
      box->SetSize(size);
      Engine::PhysicMaterial material;
      // The collider's material name carries the kind of ground; the visible look has no part in
      // it, so the two can differ.
      material.name = GroundName(*solid);
      box->SetSharedMaterial(material);
    }
    return g;
  }

  // Turns a footprint and two heights into a box: bottom -1 and top 0 give a box 1 m high centred
  // at -0.5. Top must lie above bottom for a positive size.
  GameObject* Slab(const std::string& name, const Rect& r, float bottom, float top, const Look& look,
                   std::optional<Ground> solid, Transform* parent = nullptr) {
    return Box(name, {(r.x0 + r.x1) * 0.5f, (bottom + top) * 0.5f, (r.z0 + r.z1) * 0.5f},
               {r.Width(), top - bottom, r.Depth()}, look, solid, {0, 0, 0}, parent);
  }

  // A ramp whose top face climbs from h0 at the start of the footprint to h0 + rise at its end,
  // going towards dir.
  GameObject* Ramp(const std::string& name, const Rect& r, char dir, float h0, float rise, const Look& look,
                   Ground ground) {
    const bool alongZ = dir == 'N' || dir == 'S';
    const float run = alongZ ? r.Depth() : r.Width();
    const float width = alongZ ? r.Width() : r.Depth();
    // The yaw turns the box's long z axis towards the climb: north is +z and needs none, east is
    // +x and needs 90 degrees.
    const float yaw = dir == 'N' ? 0 : dir == 'E' ? 90 : dir == 'S' ? 180 : 270;
    const float angle = std::atan2(rise, run);
    // The box must be as long as the slope, not the footprint: a run of 4 m with a rise of 3 m
    // needs 5 m, at about 36.9 degrees.
    const float length = std::sqrt(run * run + rise * rise);
    // The box's centre sits half its thickness below the middle of the walking face.
    const Vec3 forward{std::sin(yaw * Engine::Math::Deg2Rad), 0, std::cos(yaw * Engine::Math::Deg2Rad)};
    // The direction straight out of the walking face: up, leaning back against the climb. With no
    // rise it is simply up.
    const Vec3 normal = Vec3{0, std::cos(angle), 0} - forward * std::sin(angle);
    const Vec2 c = r.Centre();
    // Starts from the middle of the walking face, halfway up the rise, and moves half a thickness
    // inwards. This keeps the top face, not the box's middle, running from h0 to h0 + rise.
    const Vec3 centre = Vec3{c.x, h0 + rise * 0.5f, c.y} - normal * (SlabThickness * 0.5f);
    return Box(name, centre, {width, SlabThickness, length}, look, ground,
               {-angle * Engine::Math::Rad2Deg, yaw, 0});
  }
};

// Hashes the id into a brightness factor between 1 - amount and just under 1 + amount, so
// neighbours differ but the same id gets the same shade on each build. With amount 0.06, a
// remainder of 750 gives 1.03. All three channels scale together and alpha is kept.
Color Vary(Color c, const std::string& id, float amount) {
  uint32_t h = 2166136261u;
  for (char ch : id) h = (h ^ static_cast<uint8_t>(ch)) * 16777619u;
  const float f = 1 + amount * (static_cast<float>(h % 1000) / 500.0f - 1);
  return {c.r * f, c.g * f, c.b * f, c.a};
}

void BuildGround(Builder& b, const MapData& map) {
  const Rect& o = map.bounds;
  // The ground runs on past the perimeter wall so the world does not end at it.
  constexpr float Apron = 120;
  const Rect outer{o.x0 - Apron, o.x1 + Apron, o.z0 - Apron, o.z1 + Apron};
  // The slab's top face is at height 0, the level from which walls, pillars and stairs are built
  // up.
  b.Slab("Ground", outer, -1, 0, map.groundLook, map.ground);
  // Later patches lie a few millimetres over earlier ones, so crossings never flicker.
  for (size_t i = 0; i < map.patches.size(); ++i) {
    const Patch& p = map.patches[i];
    // The order in map.patches decides which one shows where two cross: the first has its top at
    // 0.004 and the fifth at 0.020.
    b.Slab(p.id, p.rect, -0.1f, 0.004f * static_cast<float>(i + 1), p.look, p.ground);
  }
  const float h = map.wallHeight, t = 1;
  const Look wall = map.wallLook;
  // The north and south walls run one thickness past the bounds at both ends to fill the corners,
  // so the east and west walls can stop at the bounds without overlapping them.
  b.Slab("PerimeterNorth", {o.x0 - t, o.x1 + t, o.z1, o.z1 + t}, 0, h, wall, Ground::Concrete);
  b.Slab("PerimeterSouth", {o.x0 - t, o.x1 + t, o.z0 - t, o.z0}, 0, h, wall, Ground::Concrete);
  b.Slab("PerimeterEast", {o.x1, o.x1 + t, o.z0, o.z1}, 0, h, wall, Ground::Concrete);
  b.Slab("PerimeterWest", {o.x0 - t, o.x0, o.z0, o.z1}, 0, h, wall, Ground::Concrete);
}

GameObject* BuildBlock(Builder& b, const Block& block) {
  Look look = block.look;
  look.tint = Vary(look.tint, block.id, 0.06f);
  // Without a roof look, or when lower than 1.5 m, the block is a single box with its own
  // collider, and any roof look given is ignored.
  if (!block.roof || block.top - block.bottom < 1.5f)
    return b.Slab(block.id, block.rect, block.bottom, block.top, look, block.ground);
  // A cap of the roof's look over the walls; one collider for the whole block.
  constexpr float Cap = 0.25f;
  GameObject* g = b.Slab(block.id, block.rect, block.bottom, block.top - Cap, look, std::nullopt);
  auto* box = g->AddComponent<Engine::BoxCollider>();
  box->SetSize({block.rect.Width(), block.top - block.bottom, block.rect.Depth()});
  // The visible walls stop one cap short of the top, so their centre is half a cap too low for the
  // full-height collider. For a block from 0 to 3 the walls centre on 1.375, and adding 0.125
  // brings the collider to 1.5.
  box->SetCenter({0, Cap * 0.5f, 0});
  Engine::PhysicMaterial material;
  material.name = GroundName(block.ground);
  box->SetSharedMaterial(material);
  Rect capRect{block.rect.x0 - 0.15f, block.rect.x1 + 0.15f, block.rect.z0 - 0.15f, block.rect.z1 + 0.15f};
  // The cap is a child of the walls, so hiding the block hides its roof as well. It overhangs by
  // 0.15 m for looks only, having no collider.
  b.Slab(block.id + " roof", capRect, block.top - Cap, block.top, *block.roof, std::nullopt,
         &g->GetTransform());
  return g;
}

// Walls with their openings, the floor and the roof slab; returns the end door's object, if any.
GameObject* BuildRoom(Builder& b, const Room& room) {
  GameObject* g = b.Node(room.id);
  Transform* parent = &g->GetTransform();
  const Rect& o = room.rect;
  // Walls end at the underside of the roof slab: a room 3 m high has walls of 2.7 m.
  const float wallTop = room.height - SlabThickness;
  Look look = room.look;
  look.tint = Vary(look.tint, room.id, 0.05f);
  Look floorLook{room.floor == Ground::Wood ? Engine::SurfaceKind::Wood : Engine::SurfaceKind::Concrete,
                 {0.85f, 0.82f, 0.78f}};
  b.Slab(room.id + " floor",
         {o.x0 + WallThickness, o.x1 - WallThickness, o.z0 + WallThickness, o.z1 - WallThickness}, -0.1f,
         0.03f, floorLook, room.floor, parent);
  b.Slab(room.id + " roof", o, wallTop, room.height, look, room.roof, parent);
  GameObject* endDoor = nullptr;
  for (char side : std::string("NSEW")) {
    const bool alongX = side == 'N' || side == 'S';
    const float lo = alongX ? o.x0 : o.z0, hi = alongX ? o.x1 : o.z1;
    // Maps a stretch along the current side to a footprint: a and c are x values for north and
    // south, z values for east and west.
    auto wallRect = [&](float a, float c) -> Rect {
      if (side == 'N') return {a, c, o.z1 - WallThickness, o.z1};
      if (side == 'S') return {a, c, o.z0, o.z0 + WallThickness};
      if (side == 'E') return {o.x1 - WallThickness, o.x1, a, c};
      return {o.x0, o.x0 + WallThickness, a, c};
    };
    std::vector<const Door*> doors;
    for (const Door& d : room.doors)
      if (d.wall == side) doors.push_back(&d);
    // The sweep below moves only forwards along the side, so the openings must come in order of
    // their start.
    std::sort(doors.begin(), doors.end(), [](const Door* x, const Door* y) { return x->from < y->from; });
    // Marks how far the side is already dealt with. On a side from 0 to 10 with doors at 2-3 and
    // 6-8, the sweep builds walls at 0-2, 3-6 and 8-10.
    float at = lo;
    int n = 0;
    for (const Door* d : doors) {
      if (d->from > at)
        b.Slab(fmt::format("{} wall {}{}", room.id, side, n++), wallRect(at, d->from), 0, wallTop, look,
               room.walls, parent);
      // A door reaching within 5 cm of the wall's top gets no lintel, which avoids a sliver of
      // wall above it.
      if (wallTop - d->height > 0.05f)
        b.Slab(fmt::format("{} lintel {}{}", room.id, side, n++), wallRect(d->from, d->to), d->height,
               wallTop, look, room.walls, parent);
      if (d->end) {
        // Baked closed: the surface never runs through it, and nothing that counts stands behind it.
        Rect r = wallRect(d->from, d->to);
        // Takes 5 cm off both faces, so a 0.2 m door sits recessed in the 0.3 m wall and its faces
        // do not coincide with the wall's.
        if (alongX) {
          r.z0 += 0.05f;
          r.z1 -= 0.05f;
        } else {
          r.x0 += 0.05f;
          r.x1 -= 0.05f;
        }
        // If a room has several end doors, each is built but only the last one is returned.
        endDoor = b.Slab(room.id + " end door", r, 0, d->height,
                         {Engine::SurfaceKind::Metal, {0.45f, 0.42f, 0.38f}}, Ground::Metal, parent);
      }
      // Taking the larger value keeps a door inside a wider one from moving the mark back: after
      // 2-6 and then 3-4 it stays at 6.
      at = std::max(at, d->to);
    }
    if (hi > at)
      b.Slab(fmt::format("{} wall {}{}", room.id, side, n++), wallRect(at, hi), 0, wallTop, look, room.walls,
             parent);
  }
  return endDoor;
}

void BuildCanopy(Builder& b, const Canopy& c) {
  GameObject* g = b.Node(c.id);
  Transform* parent = &g->GetTransform();
  b.Slab(c.id + " roof", c.rect, c.height - SlabThickness, c.height, c.look, c.roof, parent);
  constexpr float Pillar = 0.5f, Spacing = 10;
  // Counts the gaps between pillars, rounded up so none exceeds the spacing. A width of 25 m gives
  // 3 gaps and so 4 pillars, about 8.2 m apart. The minimum of 1 also avoids dividing by zero
  // below.
  const int nx = std::max(1, static_cast<int>(std::ceil(c.rect.Width() / Spacing)));
  const int nz = std::max(1, static_cast<int>(std::ceil(c.rect.Depth() / Spacing)));
  int n = 0;
  auto pillar = [&](float x, float z) {
    b.Slab(fmt::format("{} pillar {}", c.id, n++),
           {x - Pillar / 2, x + Pillar / 2, z - Pillar / 2, z + Pillar / 2}, 0, c.height - SlabThickness,
           c.look, Ground::Concrete, parent);
  };
  // Pillar centres are inset by half a pillar, which puts the outer faces flush with the roof's
  // edge.
  const float x0 = c.rect.x0 + Pillar / 2, x1 = c.rect.x1 - Pillar / 2;
  const float z0 = c.rect.z0 + Pillar / 2, z1 = c.rect.z1 - Pillar / 2;
  for (int i = 0; i <= nx; ++i) {
    const float x = x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(nx);
    pillar(x, z0);
    pillar(x, z1);
  }
  // Starts at 1 and stops before nz because the loop above has already put pillars on the corners.
  // With a single gap nothing is added.
  for (int i = 1; i < nz; ++i) {
    const float z = z0 + (z1 - z0) * static_cast<float>(i) / static_cast<float>(nz);
    pillar(x0, z);
    pillar(x1, z);
  }
}

// A stair winding clockwise round a block from the start of one side, a flight along each side
// and a landing at each corner, until it reaches the block's top.
void BuildSpiral(Builder& b, const Stair& s, const Block& block) {
  const Rect& o = block.rect;
  const float w = s.width;
  const float perMetre = std::tan(SpiralSlope * Engine::Math::Deg2Rad);
  // Clockwise seen from above: along the north side eastwards, the east side southwards, ...
  const std::string order = "NESW";
  // For a winding stair, rise names the side of the block where the stair begins; for a straight
  // one it is the direction of climb.
  size_t side = order.find(s.rise);
  float h = 0;
  int n = 0;
  // The centimetre of tolerance stops rounding from adding a tiny extra flight. The limit of 64
  // ends the loop even when a side has no length and so never gains height.
  while (h < block.top - 0.01f && n < 64) {
    const char sd = order[side % 4];
    // Each case sets a lane of the stair's width just outside the block, the direction of climb,
    // and the square at the end of the lane where the stair turns into the next side.
    Rect lane;
    char dir = 'E';
    float length = 0;
    Rect corner;
    switch (sd) {
      case 'N':
        lane = {o.x0, o.x1, o.z1, o.z1 + w};
        dir = 'E';
        length = o.Width();
        corner = {o.x1, o.x1 + w, o.z1, o.z1 + w};
        break;
      case 'E':
        lane = {o.x1, o.x1 + w, o.z0, o.z1};
        dir = 'S';
        length = o.Depth();
        corner = {o.x1, o.x1 + w, o.z0 - w, o.z0};
        break;
      case 'S':
        lane = {o.x0, o.x1, o.z0 - w, o.z0};
        dir = 'W';
        length = o.Width();
        corner = {o.x0 - w, o.x0, o.z0 - w, o.z0};
        break;
      default:
        lane = {o.x0 - w, o.x0, o.z0, o.z1};
        dir = 'N';
        length = o.Depth();
        corner = {o.x0 - w, o.x0, o.z1, o.z1 + w};
        break;
    }
    // A flight climbs at the fixed slope until the side or the remaining height runs out. Round a
    // 10 m square block 8 m high, the first flight gains about 5.3 m and the second the last 2.7
    // m, over a run of about 5 m.
    const float rise = std::min(length * perMetre, block.top - h);
    const float run = rise / perMetre;
    // A last, shorter flight covers only the start of the side.
    if (dir == 'E') lane.x1 = lane.x0 + run;
    // Climbing west or south starts at the high coordinate, so the low edge is the one pulled in.
    // A full flight has a run equal to the side and stays as it is.
    if (dir == 'W') lane.x0 = lane.x1 - run;
    if (dir == 'N') lane.z1 = lane.z0 + run;
    if (dir == 'S') lane.z0 = lane.z1 - run;
    b.Ramp(fmt::format("{} flight {}", s.id, n), lane, dir, h, rise, s.look, s.ground);
    h += rise;
    // The landing's top is at the height where this flight ends and the next begins, so the
    // walking surface has no step at the corner.
    if (h < block.top - 0.01f) {
      b.Slab(fmt::format("{} landing {}", s.id, n), corner, h - SlabThickness, h, s.look, s.ground);
    } else {
      // The top landing runs on along the side beside the roof.
      Rect top = lane;
      // Starts where the trimmed lane ends, not at the block's corner, so it joins the last flight
      // directly.
      if (dir == 'E') top = {lane.x1, lane.x1 + TopLanding, lane.z0, lane.z1};
      if (dir == 'W') top = {lane.x0 - TopLanding, lane.x0, lane.z0, lane.z1};
      if (dir == 'N') top = {lane.x0, lane.x1, lane.z1, lane.z1 + TopLanding};
      if (dir == 'S') top = {lane.x0, lane.x1, lane.z0 - TopLanding, lane.z0};
      b.Slab(fmt::format("{} top", s.id), top, h - SlabThickness, h, s.look, s.ground);
    }
    ++side;
    ++n;
  }
}

// Generated screen faces: lines of code on a dark monitor, rows of a departure board.
Engine::TexturePtr ScreenTexture(bool board) {
  // Both textures are made once and shared by every screen; only the material around them belongs
  // to one screen.
  static const Engine::TexturePtr code = Engine::TextureGen::FromFunction(64, 128, [](float u, float v) {
    const int row = static_cast<int>(v * 32);
    // The row number is scrambled by a fixed multiplier, so lines look irregular but come out the
    // same each time.
    const uint32_t h = static_cast<uint32_t>(row) * 2654435761u;
    const float indent = static_cast<float>(h % 5) * 0.08f,
                length = 0.3f + static_cast<float>((h >> 8) % 6) * 0.1f;
    // Each row is four texels high and only two carry ink, leaving a gap between lines. Row 0
    // hashes to 0, so its line runs from 0.06 to 0.3 of the width.
    const bool ink = (static_cast<int>(v * 128) % 4) < 2 && u > 0.06f + indent && u < indent + length;
    return ink ? Color{0.35f, 1.0f, 0.5f} : Color{0.02f, 0.06f, 0.04f};
  });
  static const Engine::TexturePtr rows = Engine::TextureGen::FromFunction(128, 64, [](float u, float v) {
    const int row = static_cast<int>(v * 8);
    const bool gap = std::fmod(v * 8, 1.0f) < 0.25f;
    const int cell = static_cast<int>(u * 24);
    // Multiplying the row by 31, more than the 24 cells of a row, gives each cell its own number.
    // The top four bits of the hash leave 6 of 16 values dark.
    const bool lit = !gap && ((static_cast<uint32_t>(row * 31 + cell) * 2654435761u) >> 28) % 3 != 0;
    return lit ? Color{1.0f, 0.72f, 0.2f} : Color{0.05f, 0.04f, 0.03f};
  });
  return board ? rows : code;
}

GameObject* BuildScreen(Builder& b, const Screen& s, Transform* parent = nullptr) {
  GameObject* g = b.Node(s.id, parent);
  g->GetTransform().SetPosition(s.at);
  g->GetTransform().SetEulerAngles({0, s.yaw, 0});
  // Each screen scrolls its own material.
  auto m = std::make_shared<Engine::Material>(Color::White(), ScreenTexture(s.board));
  // Unlit, so the face keeps its brightness whatever the light around it.
  m->lit = false;
  m->emission = {0.15f, 0.15f, 0.15f};
  g->AddComponent<Engine::MeshRenderer>(Engine::Meshes::Box({s.size.x, s.size.y, 0.03f}), m);
  return g;
}

void BuildFence(Builder& b, const Fence& f, BuiltMap& out) {
  const Vec2 d = f.to - f.from;
  const float length = glm::length(d);
  // The board's length lies along its local z, and the y of these 2D points is the map's z. A
  // fence running along +x from (0, 0) to (4, 0) therefore gets a yaw of 90 degrees.
  const float yaw = std::atan2(d.x, d.y) * Engine::Math::Rad2Deg;
  const Vec2 c = (f.from + f.to) * 0.5f;
  constexpr float Height = 2, Thickness = 0.15f;
  GameObject* g = b.Node(f.id);
  g->GetTransform().SetPosition({c.x, 0, c.y});
  g->GetTransform().SetEulerAngles({0, yaw, 0});
  static const Look boards{Engine::SurfaceKind::Wood, {0.75f, 0.6f, 0.42f}};
  GameObject* board = b.Node(f.id + " board", &g->GetTransform());
  // Placed locally because the parent is already moved and turned; Builder's Box would overwrite
  // that turn with world angles.
  board->GetTransform().SetLocalPosition({0, Height * 0.5f, 0});
  board->AddComponent<Engine::MeshRenderer>(Engine::Meshes::Box({Thickness, Height, length}, {0.5f, 0.5f}),
                                            b.looks.Get(boards));
  auto* solid = board->AddComponent<Engine::BoxCollider>();
  solid->SetSize({Thickness, Height, length});
  Engine::PhysicMaterial wood;
  wood.name = "Wood";
  solid->SetSharedMaterial(wood);
  // The trigger reaches 1.5 m past the board on every side, so a car touches it before the board.
  auto* trigger = g->AddComponent<Engine::BoxCollider>();
  trigger->SetSize({Thickness + 3, Height + 3, length + 3});
  // The fence's origin is on the ground, so the trigger is raised to the board's middle. It spans
  // from -1.5 to 3.5 m in height.
  trigger->SetCenter({0, Height * 0.5f, 0});
  trigger->SetIsTrigger(true);
  g->SetLayer(Engine::LayerMask::IgnoreRaycast);
  out.fences.push_back(g);
}

// The hull boxes are given world positions, so the model must be put together while its node is at
// the origin. Callers move the finished model afterwards.
GameObject* BuildHelicopterModel(Builder& b, const std::string& name, Transform* parent = nullptr) {
  GameObject* g = b.Node(name, parent);
  static const Look body{Engine::SurfaceKind::Camo, {0.55f, 0.6f, 0.48f}};
  static const Look dark{Engine::SurfaceKind::Metal, {0.2f, 0.21f, 0.22f}};
  static const Look glass{Engine::SurfaceKind::Metal, {0.35f, 0.5f, 0.6f}};
  Transform* t = &g->GetTransform();
  b.Box("Body", {0, 0, 0}, {2.4f, 2.2f, 6}, body, std::nullopt, {0, 0, 0}, t);
  b.Box("Cockpit", {0, 0.1f, 3.2f}, {2.0f, 1.6f, 1.2f}, glass, std::nullopt, {0, 0, 0}, t);
  b.Box("Tail", {0, 0.5f, -5.5f}, {0.6f, 0.6f, 6}, body, std::nullopt, {0, 0, 0}, t);
  b.Box("Fin", {0, 1.4f, -8.2f}, {0.15f, 1.8f, 1}, body, std::nullopt, {0, 0, 0}, t);
  b.Box("SkidLeft", {-1.2f, -1.5f, 0}, {0.12f, 0.12f, 5}, dark, std::nullopt, {0, 0, 0}, t);
  b.Box("SkidRight", {1.2f, -1.5f, 0}, {0.12f, 0.12f, 5}, dark, std::nullopt, {0, 0, 0}, t);
  // The blades share a node of their own, so they can be turned without turning the hull.
  GameObject* rotor = b.Node("Rotor", t);
  rotor->GetTransform().SetLocalPosition({0, 1.35f, 0});
  b.Box("BladeA", {0, 0, 0}, {11, 0.06f, 0.35f}, dark, std::nullopt, {0, 0, 0}, &rotor->GetTransform());
  b.Box("BladeB", {0, 0, 0}, {0.35f, 0.06f, 11}, dark, std::nullopt, {0, 0, 0}, &rotor->GetTransform());
  return g;
}

void BuildEnd(Builder& b, const MapData& map, BuiltMap& out) {
  // The end data must be present; BuildMap checks for it before calling.
  const EndProp& e = *map.end;
  GameObject* scene = b.Node("EndScene");
  out.endScene = scene;
  Transform* t = &scene->GetTransform();
  static const Look desk{Engine::SurfaceKind::Wood, {0.55f, 0.4f, 0.28f}};
  static const Look plastic{Engine::SurfaceKind::Metal, {0.18f, 0.18f, 0.2f}};
  GameObject* prop = b.Node(e.laptop ? "Laptop" : "Computer", t);
  prop->GetTransform().SetPosition(e.prop);
  prop->GetTransform().SetEulerAngles({0, e.propYaw, 0});
  Transform* pt = &prop->GetTransform();
  // Parts placed in the prop's own frame: its front (the screen side) faces along +z.
  auto part = [&](const char* name, Vec3 local, Vec3 size, const Look& look, std::optional<Ground> solid,
                  Transform* parent, Vec3 euler = {0, 0, 0}) {
    GameObject* g = b.Box(name, {0, 0, 0}, size, look, solid, {0, 0, 0}, parent);
    // Replaces the world pose set by Box with one relative to the parent, so the part follows the
    // prop's position and yaw.
    g->GetTransform().SetLocalPosition(local);
    g->GetTransform().SetLocalEulerAngles(euler);
    return g;
  };
  auto screen = [&](Vec2 size, Vec3 local, Transform* parent, Vec3 euler) {
    Screen s{"Screen", {0, 0, 0}, 0, size, {0, 0.25f}, false};
    GameObject* g = BuildScreen(b, s, parent);
    g->GetTransform().SetLocalPosition(local);
    g->GetTransform().SetLocalEulerAngles(euler);
    out.screens.push_back(g);
  };
  if (e.laptop) {
    // The laptop lies on a table; the table stays when the laptop is taken.
    part("Table", {0, -0.47f, 0}, {1.4f, 0.86f, 0.8f}, desk, Ground::Wood, pt);
    GameObject* mesh = b.Node("LaptopMesh", pt);
    mesh->GetTransform().SetLocalPosition({0, 0, 0});
    part("Base", {0, 0.0125f, 0}, {0.36f, 0.025f, 0.25f}, plastic, std::nullopt, &mesh->GetTransform());
    part("Lid", {0, 0.12f, 0.13f}, {0.36f, 0.24f, 0.015f}, plastic, std::nullopt, &mesh->GetTransform(),
         {-15, 0, 0});
    // The same tilt as the lid keeps the screen parallel to it.
    screen({0.32f, 0.2f}, {0, 0.12f, 0.12f}, &mesh->GetTransform(), {-15, 0, 0});
    if (e.hide.empty()) out.hideObject = mesh;
  } else {
    part("Desk", {0, 0.4f, 0}, {1.6f, 0.8f, 0.8f}, desk, Ground::Wood, pt);
    part("Monitor", {0, 1.1f, 0.15f}, {0.7f, 0.5f, 0.08f}, plastic, std::nullopt, pt);
    screen({0.62f, 0.42f}, {0, 1.1f, 0.1f}, pt, {0, 0, 0});
    // Here the whole prop is hidden, desk included, unless the data names another object to hide.
    if (e.hide.empty()) out.hideObject = prop;
  }
  GameObject* trigger = b.Node("PCTrigger", t);
  trigger->SetLayer(Engine::LayerMask::IgnoreRaycast);
  trigger->GetTransform().SetPosition(e.trigger);
  auto* box = trigger->AddComponent<Engine::BoxCollider>();
  box->SetSize({3, 2, 3});
  box->SetIsTrigger(true);
  out.endTrigger = trigger;
  if (e.cameraAt) {
    // Created under the map's root and not under EndScene, so scene and camera can be switched
    // separately.
    GameObject* cam = b.Node("EndCamera");
    cam->GetTransform().SetPosition(*e.cameraAt);
    cam->GetTransform().SetRotation(Engine::Math::LookRotation(e.cameraLookAt - *e.cameraAt));
    auto* camera = cam->AddComponent<Engine::Camera>();
    camera->depth = 5;
    camera->fieldOfView = 55;
    camera->farClipPlane = 400;
    if (e.explosion) {
      // Shown with the camera: the blast where the truck stood and its burnt-out wreck.
      const Block* truck = map.FindBlock(e.hide);
      // If no block has the hidden object's name, the blast is placed where the camera looks.
      const Vec2 c = truck ? truck->rect.Centre() : Vec2{e.cameraLookAt.x, e.cameraLookAt.z};
      GameObject* blast = b.Node("Explosion", &cam->GetTransform());
      // A world position, set after the camera has its final pose; moving the camera later would
      // carry the blast along.
      blast->GetTransform().SetPosition({c.x, 1.5f, c.y});
      Engine::ParticleSettings fire = Engine::ParticlePresets::Explosion();
      fire.playOnAwake = true;
      blast->AddComponent<Engine::ParticleSystem>(fire, 77u);
      if (truck) {
        static const Look burnt{Engine::SurfaceKind::Metal, {0.12f, 0.11f, 0.1f}};
        Rect wreck = truck->rect;
        // The wreck keeps the truck's footprint but only 60% of its top height, 1.8 m for a truck
        // of 3 m, and has no collider.
        b.Slab("Wreck", wreck, 0, truck->top * 0.6f, burnt, std::nullopt, &cam->GetTransform());
      }
    }
    // Blast and wreck hang under this node, so switching the camera on brings up all three
    // together.
    cam->SetActive(false);
    out.endCamera = cam;
  }
  if (!e.hide.empty()) {
    // Looks only at direct children of the root, and the last match wins. The blocks must already
    // be built when this runs; if nothing matches, hideObject is not set.
    for (int i = 0; i < b.root->ChildCount(); ++i)
      if (b.root->Child(i)->GetGameObject().Name() == e.hide)
        out.hideObject = &b.root->Child(i)->GetGameObject();
  }
  // The trigger is inside this scene, so it too stays off until the scene is switched on.
  scene->SetActive(false);
}

void BuildCutscene(Builder& b, const Cutscene& c, BuiltMap& out) {
  GameObject* g = b.Node("StartCutscene");
  GameObject* heli = BuildHelicopterModel(b, "IntroHelicopter", &g->GetTransform());
  // The route must have at least one point, since the first is read unchecked. The camera added
  // next is a child of the helicopter and travels with it.
  heli->GetTransform().SetPosition(c.route.points.front());
  GameObject* cam = b.Node("CutsceneCamera", &heli->GetTransform());
  cam->GetTransform().SetLocalPosition(c.cameraLocal);
  cam->GetTransform().SetLocalEulerAngles({c.cameraPitch, 0, 0});
  auto* camera = cam->AddComponent<Engine::Camera>();
  camera->depth = 5;
  camera->fieldOfView = 60;
  camera->farClipPlane = 500;
  out.cutscene = g;
  out.cutsceneHelicopter = heli;
  g->SetActive(false);
}

}  // namespace

void RegisterMapTemplates() {
  // The template's presence marks that registration is done, so BuildMap can call this for each
  // map.
  if (Engine::Templates::Has(BrokenFenceTemplate)) return;
  Engine::Templates::Register(BrokenFenceTemplate, [] {
    GameObject* g = GameObject::Create(BrokenFenceTemplate);
    // Made on the first broken fence and then shared by all later ones.
    static const auto wood = std::make_shared<Engine::Material>(
        Color{0.6f, 0.47f, 0.32f}, Engine::TextureGen::Surface(Engine::SurfaceKind::Wood, 128, 5));
    // Planks lying flat where the fence stood, without a blocking collider.
    for (int i = 0; i < 5; ++i) {
      GameObject* plank = GameObject::Create("Plank");
      plank->GetTransform().SetParent(&g->GetTransform(), false);
      // Five planks 0.6 m apart from x = -1.2 to 1.2, with z repeating through -2, -0.5 and 1.
      // Their undersides are 1 cm above the origin.
      plank->GetTransform().SetLocalPosition(
          {-1.2f + 0.6f * static_cast<float>(i), 0.04f, -2.0f + static_cast<float>(i % 3) * 1.5f});
      // A fixed scatter of angles, the same for each fence: -30, 7, -16, 21 and -2 degrees.
      plank->GetTransform().SetLocalEulerAngles({0, static_cast<float>(i * 37 % 60 - 30), 0});
      plank->AddComponent<Engine::MeshRenderer>(Engine::Meshes::Box({0.25f, 0.06f, 2.4f}), wood);
    }
    return g;
  });
}

BuiltMap BuildMap(const MapData& map) {
  RegisterMapTemplates();
  BuiltMap out;
  GameObject* root = GameObject::Create(map.name);
  out.root = root;
  Builder b;
  // Set before any build step, as nodes without a parent attach here.
  b.root = &root->GetTransform();
  BuildGround(b, map);
  for (const Block& block : map.blocks) BuildBlock(b, block);
  for (const Room& room : map.rooms)
    if (GameObject* door = BuildRoom(b, room); door && map.end && map.end->room == room.id)
      out.endDoor = door;
  for (const Canopy& c : map.canopies) BuildCanopy(b, c);
  for (const Stair& s : map.stairs) {
    if (!s.spiral) {
      Rect ramp = s.rect, landing = s.rect;
      // Splits the footprint at one shared line: with z from 0 to 10, the ramp takes 0 to 8.8 and
      // the landing the rest. The footprint must be longer than the landing along the climb.
      if (s.rise == 'N') ramp.z1 = landing.z0 = s.rect.z1 - TopLanding;
      if (s.rise == 'S') ramp.z0 = landing.z1 = s.rect.z0 + TopLanding;
      if (s.rise == 'E') ramp.x1 = landing.x0 = s.rect.x1 - TopLanding;
      if (s.rise == 'W') ramp.x0 = landing.x1 = s.rect.x0 + TopLanding;
      // The ramp gains the full height over the shortened run, so it is steeper than the whole
      // footprint suggests.
      b.Ramp(s.id, ramp, s.rise, 0, s.height, s.look, s.ground);
      b.Slab(s.id + " landing", landing, s.height - SlabThickness, s.height, s.look, s.ground);
    } else if (const Block* block = map.FindBlock(s.around)) {
      BuildSpiral(b, s, *block);
    }
  }
  for (const Fence& f : map.fences) BuildFence(b, f, out);
  for (const Screen& s : map.screens) out.screens.push_back(BuildScreen(b, s));
  // Each map gets a helicopter; with no route points it stays at the origin.
  out.helicopter = BuildHelicopterModel(b, "Helicopter");
  if (!map.helicopter.points.empty())
    out.helicopter->GetTransform().SetPosition(map.helicopter.points.front());
  // Runs after the blocks and rooms because it searches the root's children for the object to
  // hide.
  if (map.end) BuildEnd(b, map, out);
  if (map.cutscene) BuildCutscene(b, *map.cutscene, out);
  return out;
}

}  // namespace Content::Story
