// The looks of the humanoid rig: the colours of each look, and the character as one skinned mesh
// over the bones: its body, and the gear and features on it as rounded parts that each follow one
// bone (the face's eyes, brows, nose, mouth and ears, helmet or cap, pouches, radio, backpack,
// buckle, knee pads, a zombie's rags), melted into the body's mesh at every level of detail, so a
// character is one draw per pass and nothing of its gear is placed apart each frame.
#include "content/rig/rig_visuals.h"

#include "content/rig/body_mesh.h"

#include "platform/animation/animation_clip.h"
#include "platform/render/contact_shadow.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/window/window.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <map>
#include <mutex>
#include <string_view>
#include <tuple>

namespace Content {

using B = Engine::HumanBodyBones;
using Engine::Color;
using Engine::MeshPtr;
using Engine::Vec3;

namespace {

using Palette = RigPalette;

}  // namespace

RigPalette PaletteOf(RigLook look) {
  switch (look) {
    case RigLook::PlayerSoldier:
      return {{0.86f, 0.66f, 0.52f},
              {0.40f, 0.45f, 0.28f},
              {0.40f, 0.45f, 0.28f},
              {0.36f, 0.40f, 0.25f},
              {0.64f, 0.56f, 0.38f},
              {0.52f, 0.46f, 0.30f},
              {0.20f, 0.16f, 0.12f},
              {0.36f, 0.42f, 0.26f},
              {0.30f, 0.34f, 0.22f},
              {0.18f, 0.15f, 0.11f},
              {0.28f, 0.20f, 0.12f},
              {0.62f, 0.40f, 0.36f},
              true,
              false,
              true,
              true};
    case RigLook::EnemySoldier:
      return {{0.74f, 0.56f, 0.43f},
              {0.42f, 0.46f, 0.54f},
              {0.42f, 0.46f, 0.54f},
              {0.30f, 0.33f, 0.40f},
              {0.17f, 0.18f, 0.20f},
              {0.24f, 0.25f, 0.27f},
              {0.10f, 0.10f, 0.11f},
              {0.22f, 0.24f, 0.30f},
              {0.20f, 0.21f, 0.24f},
              {0.10f, 0.10f, 0.10f},
              {0.20f, 0.14f, 0.10f},
              {0.55f, 0.36f, 0.32f},
              false,
              true,
              true,
              false};
    case RigLook::EnemyMarksman:
      return {{0.70f, 0.54f, 0.42f},
              {0.42f, 0.42f, 0.30f},
              {0.42f, 0.42f, 0.30f},
              {0.38f, 0.36f, 0.26f},
              {0.30f, 0.30f, 0.22f},
              {0.36f, 0.34f, 0.24f},
              {0.22f, 0.18f, 0.13f},
              {0.40f, 0.40f, 0.28f},
              {0.0f, 0.0f, 0.0f},
              {0.16f, 0.13f, 0.10f},
              {0.22f, 0.16f, 0.10f},
              {0.55f, 0.36f, 0.32f},
              false,
              true,
              true,
              false};
    case RigLook::EnemyAssault:
      return {{0.78f, 0.60f, 0.47f},
              {0.30f, 0.32f, 0.33f},
              {0.30f, 0.32f, 0.33f},
              {0.25f, 0.26f, 0.27f},
              {0.52f, 0.46f, 0.34f},
              {0.44f, 0.39f, 0.29f},
              {0.12f, 0.11f, 0.10f},
              {0.24f, 0.25f, 0.24f},
              {0.0f, 0.0f, 0.0f},
              {0.12f, 0.12f, 0.12f},
              {0.24f, 0.16f, 0.10f},
              {0.58f, 0.38f, 0.34f},
              true,
              false,
              true,
              false};
    case RigLook::Zombie:
      return {{0.70f, 0.74f, 0.64f},
              {0.50f, 0.44f, 0.38f},
              {0.70f, 0.74f, 0.64f},
              {0.28f, 0.28f, 0.34f},
              {0.0f, 0.0f, 0.0f},
              {0.42f, 0.10f, 0.08f},
              {0.24f, 0.21f, 0.18f},
              {0.0f, 0.0f, 0.0f},
              {0.0f, 0.0f, 0.0f},
              {0.20f, 0.16f, 0.12f},
              {0.85f, 0.80f, 0.35f},
              {0.35f, 0.12f, 0.12f},
              false,
              false,
              false,
              false};
  }
  return {};
}

namespace {

// Three finishes shared by every character: matte cloth and skin, a little sheen (leather,
// webbing, helmets) and glossy (eyes, metal), as (highlight strength, smoothness). The skinned
// mesh carries each vertex's finish in its uv, so the whole character draws with one material.
Engine::Vec2 FinishFor(float specular) {
  if (specular < 0.12f) return {0.06f, 0.35f};
  if (specular < 0.35f) return {0.18f, 0.35f};
  return {0.55f, 0.7f};
}

Engine::MaterialPtr CharacterMaterial() {
  static const Engine::MaterialPtr material = [] {
    auto m = std::make_shared<Engine::Material>(Color::White());
    m->specular = 0.06f;
    m->smoothness = 0.35f;
    return m;
  }();
  return material;
}

// A rounded box 1 m across: the unit sphere pushed out toward the cube (exponent 1 a sphere,
// smaller values squarer), with normals from the surface's gradient so the shading stays smooth.
// Shapes with a cut (domes) keep only the part above `cutY` (-0.5 keeps everything).
MeshPtr RoundedMesh(float exponent, float cutY, int segments, int rings) {
  auto m = std::make_shared<Engine::Mesh>(*Engine::Meshes::Sphere(0.5f, segments, rings));
  const float p = 2.0f / exponent;
  for (size_t i = 0; i < m->positions.size(); ++i) {
    const Vec3 d = glm::normalize(m->positions[i]);
    const float f = std::pow(std::fabs(d.x), p) + std::pow(std::fabs(d.y), p) + std::pow(std::fabs(d.z), p);
    const Vec3 s = d * (0.5f / std::pow(std::max(f, 1e-6f), 1.0f / p));
    m->positions[i] = s;
    auto g = [p](float v) { return std::copysign(std::pow(std::fabs(v) * 2.0f, p - 1.0f), v); };
    const Vec3 n(g(s.x), g(s.y), g(s.z));
    m->normals[i] = glm::length(n) > 1e-6f ? glm::normalize(n) : d;
  }
  if (cutY > -0.5f) {
    std::vector<uint32_t> kept;
    for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
      const uint32_t a = m->indices[i], b = m->indices[i + 1], c = m->indices[i + 2];
      if (m->positions[a].y >= cutY - 1e-4f && m->positions[b].y >= cutY - 1e-4f &&
          m->positions[c].y >= cutY - 1e-4f)
        kept.insert(kept.end(), {a, b, c});
    }
    // Keep only the vertices the kept triangles use, so the bounds are those of the dome.
    std::vector<int> remap(m->positions.size(), -1);
    Engine::Mesh dome;
    for (uint32_t& i : kept) {
      if (remap[i] < 0) {
        remap[i] = static_cast<int>(dome.positions.size());
        dome.positions.push_back(m->positions[i]);
        dome.normals.push_back(m->normals[i]);
        dome.uvs.push_back(i < m->uvs.size() ? m->uvs[i] : Engine::Vec2(0));
      }
      i = static_cast<uint32_t>(remap[i]);
    }
    m->positions = std::move(dome.positions);
    m->normals = std::move(dome.normals);
    m->uvs = std::move(dome.uvs);
    m->colors.clear();
    m->indices = std::move(kept);
  }
  m->Changed();
  return m;
}

// How far a part is drawn: the main shapes always (ever simpler), the fine parts (pockets, pads,
// the helmet's rim) out to the mid versions' end, the details (the face, buckles, straps) only in
// the near and mid versions.
enum class Reach { Always, Far, Detail };

enum class Shape { Ball, Block, Slab, Tube, Dome };

// A shape's full, mid and low versions.
struct ShapeVersions {
  std::array<MeshPtr, 3> mesh;
};

const ShapeVersions& ShapeMesh(Shape shape) {
  static const std::array<ShapeVersions, 4> shapes = [] {
    std::array<ShapeVersions, 4> v;
    v[size_t(Shape::Tube)].mesh = {Engine::Meshes::Capsule(0.5f, 2.0f, 12, 4),
                                   Engine::Meshes::Capsule(0.5f, 2.0f, 6, 2),
                                   Engine::Meshes::Capsule(0.5f, 2.0f, 5, 1)};
    for (Shape s : {Shape::Ball, Shape::Block, Shape::Slab}) {
      const float e = s == Shape::Ball ? 1.0f : s == Shape::Block ? 0.35f : 0.2f;
      v[size_t(s)].mesh = {RoundedMesh(e, -0.5f, 12, 8), RoundedMesh(e, -0.5f, 8, 5),
                           RoundedMesh(e, -0.5f, 6, 4)};
    }
    return v;
  }();
  return shapes[size_t(shape)];
}

// Domes (helmet, cap, hair), always drawn.
const ShapeVersions& DomeMesh(float exponent, float cutY) {
  static std::mutex guard;
  static std::map<std::pair<float, float>, ShapeVersions> cache;
  std::lock_guard<std::mutex> lock(guard);
  ShapeVersions& slot = cache[{exponent, cutY}];
  if (!slot.mesh[0])
    slot.mesh = {RoundedMesh(exponent, cutY, 14, 10), RoundedMesh(exponent, cutY, 8, 5),
                 RoundedMesh(exponent, cutY, 8, 6)};
  return slot;
}

// The parts seen from afar: the outline of the gear.
bool KeptFar(std::string_view name) {
  static constexpr std::string_view names[] = {"Backpack", "Helmet", "Cap", "Hair"};
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Small parts are details.
bool IsSmall(Vec3 size) {
  return std::max({size.x, size.y, size.z}) < 0.1f;
}

// One part of a look's gear: a shape placed in its bone's frame.
struct GearPart {
  const char* name;
  B bone;
  const ShapeVersions* shape;
  bool tube;
  Engine::Mat4 placement;  // in the bone's frame, the shape's unit size scaled to the part's
  Color color;
  Engine::Vec2 finish;
  Reach reach;
};

class GearList {
 public:
  void Part(B bone, const char* name, Shape shape, Vec3 centre, Vec3 size, Color color,
            Vec3 euler = {0, 0, 0}, float specular = 0.08f, bool detail = false) {
    Add(bone, name, &ShapeMesh(shape), shape == Shape::Tube, centre, size, color, euler, specular, detail);
  }
  void Dome(B bone, const char* name, float exponent, float cutY, Vec3 centre, Vec3 size, Color color,
            Vec3 euler = {0, 0, 0}, float specular = 0.08f) {
    Add(bone, name, &DomeMesh(exponent, cutY), false, centre, size, color, euler, specular, false);
  }
  std::vector<GearPart> parts;

 private:
  void Add(B bone, const char* name, const ShapeVersions* shape, bool tube, Vec3 centre, Vec3 size,
           Color color, Vec3 euler, float specular, bool detail) {
    const Reach reach = detail || IsSmall(size) ? Reach::Detail : KeptFar(name) ? Reach::Always : Reach::Far;
    // The tube is 2 m tall and 1 m across; the other shapes are 1 m.
    const Vec3 scale = tube ? Vec3(size.x, size.y * 0.5f, size.z) : size;
    const Engine::Mat4 placement = glm::translate(Engine::Mat4(1.0f), centre) *
                                   glm::mat4_cast(Engine::AnimEuler(euler)) *
                                   glm::scale(Engine::Mat4(1.0f), scale);
    parts.push_back({name, bone, shape, tube, placement, color, FinishFor(specular), reach});
  }
};

Color Darker(Color c, float k) {
  return {c.r * k, c.g * k, c.b * k, 1};
}

// The face: eyes with dark irises, brows, nose, lips and ears, on the head bone (face along +z).
void Face(GearList& g, const Palette& p, bool zombie) {
  const Color white = zombie ? Color{0.80f, 0.78f, 0.55f} : Color{0.95f, 0.94f, 0.90f};
  const Color brow = zombie ? Darker(p.skin, 0.55f) : Color{0.22f, 0.16f, 0.10f};
  for (float side : {-1.0f, 1.0f}) {
    g.Part(B::Head, "Eye", Shape::Ball, {side * 0.036f, 0.125f, 0.088f}, {0.034f, 0.03f, 0.02f}, white, {},
           0.4f, true);
    g.Part(B::Head, "Iris", Shape::Ball, {side * 0.036f, 0.125f, 0.097f}, {0.017f, 0.019f, 0.008f}, p.eyes,
           {}, 0.6f, true);
    g.Part(B::Head, "Brow", Shape::Block, {side * 0.038f, 0.152f, 0.096f}, {0.042f, 0.011f, 0.014f}, brow,
           {0, 0, side * (zombie ? 14.0f : -6.0f)}, 0.02f, true);
    g.Part(B::Head, "Ear", Shape::Ball, {side * 0.097f, 0.11f, -0.005f}, {0.025f, 0.05f, 0.034f}, p.skin, {},
           0.08f, true);
  }
  g.Part(B::Head, "Nose", Shape::Ball, {0, 0.098f, 0.1f}, {0.026f, 0.045f, 0.035f}, Darker(p.skin, 0.96f),
         {-10, 0, 0}, 0.1f, true);
  g.Part(B::Head, "Mouth", Shape::Block, {0, 0.058f, 0.096f}, {0.05f, zombie ? 0.022f : 0.011f, 0.012f},
         p.lips, {}, 0.05f, true);
}

// Every part of a look's gear, described once per look.
const std::vector<GearPart>& GearOf(RigLook look) {
  static std::mutex guard;
  static std::map<RigLook, std::vector<GearPart>> made;
  std::lock_guard<std::mutex> lock(guard);
  auto found = made.find(look);
  if (found != made.end()) return found->second;
  const Palette p = PaletteOf(look);
  const bool zombie = look == RigLook::Zombie;
  GearList g;

  // Gear on the body: belt buckle, vest pouches and radio, a hip pouch.
  g.Part(B::Spine, "Buckle", Shape::Block, {0, -0.02f, 0.11f}, {0.05f, 0.035f, 0.012f}, {0.62f, 0.58f, 0.45f},
         {}, 0.7f, true);
  if (p.vest_) {
    for (float x : {-0.1f, 0.0f, 0.1f})
      g.Part(B::Chest, "Pouch", Shape::Slab, {x, 0.02f, 0.14f}, {0.08f, 0.1f, 0.045f}, p.pouch);
    g.Part(B::Chest, "Radio", Shape::Slab, {-0.13f, 0.17f, 0.13f}, {0.05f, 0.08f, 0.04f},
           Darker(p.pouch, 0.7f));
    g.Part(B::Spine, "HipPouch", Shape::Slab, {0.18f, -0.03f, -0.02f}, {0.05f, 0.09f, 0.11f}, p.pouch);
  }
  if (p.pack_) {
    // Backpack with volume: body, lid, side pockets and a rolled mat on top.
    g.Part(B::Chest, "Backpack", Shape::Block, {0, 0.07f, -0.2f}, {0.3f, 0.36f, 0.16f}, p.pack);
    g.Part(B::Chest, "PackLid", Shape::Block, {0, 0.24f, -0.19f}, {0.28f, 0.07f, 0.17f},
           Darker(p.pack, 0.85f));
    for (float x : {-0.16f, 0.16f})
      g.Part(B::Chest, "PackPocket", Shape::Block, {x, 0.02f, -0.2f}, {0.05f, 0.18f, 0.11f},
             Darker(p.pack, 0.9f));
    g.Part(B::Chest, "Bedroll", Shape::Tube, {0, -0.13f, -0.21f}, {0.09f, 0.32f, 0.09f},
           {0.42f, 0.36f, 0.26f}, {0, 0, 90});
  }
  if (zombie) {
    // A torn shirt: a flap hanging loose, rips with the skin showing and a bloody wound.
    g.Part(B::Chest, "Rag", Shape::Slab, {0.09f, -0.06f, 0.112f}, {0.13f, 0.16f, 0.02f}, p.shirt, {0, 0, 16});
    g.Part(B::Chest, "Rip", Shape::Ball, {-0.06f, 0.03f, 0.118f}, {0.09f, 0.06f, 0.02f}, p.skin);
    g.Part(B::Spine, "RipBelly", Shape::Ball, {0.05f, 0.1f, 0.1f}, {0.1f, 0.05f, 0.02f}, p.skin);
    g.Part(B::Chest, "Wound", Shape::Ball, {-0.09f, 0.16f, 0.11f}, {0.07f, 0.05f, 0.02f}, p.pouch);
    g.Part(B::Chest, "BackRip", Shape::Ball, {0.05f, 0.1f, -0.118f}, {0.12f, 0.08f, 0.02f}, p.skin);
  }

  // The face's features on the head's surface, and what covers the head.
  Face(g, p, zombie);
  if (p.helmet || p.cap) {
    // Short hair over the back and sides of the skull, showing under the helmet's or the cap's
    // edge (seen from behind, the head reads as a head, not a bare ball); its front sinks into
    // the skull, so the face stays clear. The zombie's matted hair's dome, lower and further back,
    // tipped so its edge runs from above the ears down to the nape, as a haircut's does.
    const Engine::Color hair = look == RigLook::PlayerSoldier ? Engine::Color{0.24f, 0.17f, 0.11f}
                                                              : Engine::Color{0.2f, 0.15f, 0.1f};
    g.Dome(B::Head, "Hair", 0.9f, 0.05f, {0, 0.05f, -0.026f}, {0.196f, 0.3f, 0.198f}, hair, {-22, 0, 0});
  }
  if (p.helmet) {
    // A dome that sits over the skull down to the brows, with a rim and a chin strap.
    g.Dome(B::Head, "Helmet", 0.85f, 0.0f, {0, 0.152f, -0.012f}, {0.25f, 0.255f, 0.27f}, p.hat, {}, 0.15f);
    g.Part(B::Head, "HelmetRim", Shape::Tube, {0, 0.157f, -0.012f}, {0.255f, 0.018f, 0.275f},
           Darker(p.hat, 0.85f));
    for (float side : {-1.0f, 1.0f})
      g.Part(B::Head, "Strap", Shape::Block, {side * 0.1f, 0.085f, 0.02f}, {0.01f, 0.13f, 0.016f}, p.belt,
             {0, 0, side * -8.0f}, 0.05f, true);
  } else if (p.cap) {
    g.Dome(B::Head, "Cap", 0.8f, 0.0f, {0, 0.158f, -0.005f}, {0.22f, 0.195f, 0.24f}, p.hat);
    if (look == RigLook::EnemyMarksman)  // a boonie hat's brim all round
      g.Part(B::Head, "Brim", Shape::Tube, {0, 0.158f, -0.005f}, {0.31f, 0.012f, 0.33f}, Darker(p.hat, 0.9f));
    else
      g.Part(B::Head, "Peak", Shape::Slab, {0, 0.162f, 0.12f}, {0.17f, 0.014f, 0.08f}, Darker(p.hat, 0.85f),
             {-8, 0, 0});
  } else {
    // Zombies: thin, matted hair.
    g.Dome(B::Head, "Hair", 0.9f, 0.05f, {0, 0.12f, -0.012f}, {0.205f, 0.25f, 0.225f}, {0.26f, 0.24f, 0.2f});
  }

  // Knee pads over the trousers; a zombie's torn knee.
  for (int side = 0; side < 2; ++side) {
    const B upperLeg = side == 0 ? B::LeftUpperLeg : B::RightUpperLeg;
    if (!zombie)
      g.Part(upperLeg, "KneePad", Shape::Block, {0, -0.425f, 0.068f}, {0.11f, 0.12f, 0.05f},
             Darker(p.vest, 0.75f), {}, 0.2f);
    else if (side == 1)
      g.Part(upperLeg, "TornKnee", Shape::Ball, {0, -0.42f, 0.066f}, {0.08f, 0.07f, 0.03f}, p.skin);
  }

  return made.emplace(look, std::move(g.parts)).first->second;
}

// The body's version of a level (0 finest) with the gear at that level appended: each part's
// vertices follow its bone alone, carry the part's colour and finish, and sit where the part sits
// on the body at rest (the bone's rest placement is the inverse of its bind pose).
Engine::MeshPtr WithGear(const Engine::Mesh& body, const std::vector<GearPart>& gear, int level,
                         float maxError, std::vector<CharacterPart>* ranges) {
  auto out = std::make_shared<Engine::Mesh>(body);
  out->simpler.reset();
  out->simplerBeyond = 0;
  out->uvs.assign(out->positions.size(), FinishFor(0.06f));
  if (out->colors.size() < out->positions.size()) out->colors.resize(out->positions.size(), Color::White());
  for (const GearPart& part : gear) {
    // Details are drawn in the near and mid versions only, the fine parts to the mid ones' end.
    if ((part.reach == Reach::Detail && level > 1) || (part.reach == Reach::Far && level > 2)) continue;
    // The shape's full version near, the mid one to the mid body's end, the low one beyond; past
    // the near level details, a few pixels across, take the next coarser one.
    const int version = std::min((level == 0   ? 0
                                  : level <= 2 ? 1
                                               : 2) +
                                     (level > 0 && part.reach == Reach::Detail ? 1 : 0),
                                 2);
    const Engine::Mesh& shape = *part.shape->mesh[size_t(version)];
    const auto bone = size_t(part.bone);
    if (bone >= out->bindPoses.size()) continue;
    const size_t first = out->positions.size();
    // Placed first, then cut down by the level's error, so the error is in metres on the body.
    Engine::Mesh placed;
    placed.Append(shape, glm::inverse(out->bindPoses[bone]) * part.placement, part.color);
    out->Append(*Engine::Meshes::Simplified(placed, 1, maxError));
    out->uvs.resize(first);
    out->uvs.resize(out->positions.size(), part.finish);
    out->boneIndices.resize(out->positions.size(), {uint8_t(bone), 0, 0, 0});
    out->boneWeights.resize(out->positions.size(), Engine::Vec4(1, 0, 0, 0));
    if (ranges) ranges->push_back({part.name, first, out->positions.size() - first});
  }
  out->Changed();
  return out;
}

// One look's character, made once by whichever thread asks first (the others wait for it).
struct MadeCharacter {
  std::once_flag once;
  Engine::MeshPtr mesh;
  std::vector<CharacterPart> parts;
};
constexpr size_t LookCount = size_t(RigLook::Zombie) + 1;

void MakeCharacter(RigLook look, MadeCharacter& slot) {
  const std::vector<GearPart>& gear = GearOf(look);
  const Engine::MeshPtr body = BodyMesh(look);
  std::vector<const Engine::Mesh*> bodies;
  for (const Engine::Mesh* m = body.get(); m; m = m->simpler.get()) bodies.push_back(m);
  // Levels: the near body with the full gear, the mid body with the details, the mid body with the
  // fine parts, the far body and, cut from the mid one, the distant body with the outline's gear.
  // Each is cut down (body and parts alike) to within about a pixel of its shape where it starts
  // (a pixel is about a millimetre per metre of distance on a 1080-line screen).
  struct Level {
    size_t body;
    float beyond;    // where the next, simpler level takes over
    float maxError;  // how far the surface may move when cut down (metres)
  };
  const Level levels[] = {{0, BodyMidBeyond, 0.0015f},
                          {1, CharacterDetailBeyond, 0.007f},
                          {1, BodyFarBeyond, 0.012f},
                          {2, BodyDistantBeyond, 0.016f},
                          {1, 0, 0.035f}};
  Engine::MeshPtr first, last;
  for (size_t i = 0; i < std::size(levels); ++i) {
    const Engine::Mesh& full = *bodies[std::min(levels[i].body, bodies.size() - 1)];
    const Engine::MeshPtr cut = Engine::Meshes::Simplified(full, 1, levels[i].maxError);
    Engine::MeshPtr m =
        WithGear(*cut, gear, std::min(int(i), 3), levels[i].maxError, i == 0 ? &slot.parts : nullptr);
    if (last)
      last->simpler = m;
    else
      first = m;
    m->simplerBeyond = levels[i].beyond;
    last = m;
  }
  slot.mesh = first;
}

const MadeCharacter& Character(RigLook look) {
  static std::array<MadeCharacter, LookCount> made;
  MadeCharacter& slot = made[std::min(size_t(look), LookCount - 1)];
  std::call_once(slot.once, [&] { MakeCharacter(look, slot); });
  return slot;
}

}  // namespace

Engine::MeshPtr CharacterMesh(RigLook look) {
  return Character(look).mesh;
}

const std::vector<CharacterPart>& CharacterParts(RigLook look) {
  return Character(look).parts;
}

void MakeCharacterMeshAhead(RigLook look) {
  static std::mutex guard;
  static std::array<std::future<void>, LookCount> workers;
  std::lock_guard<std::mutex> lock(guard);
  std::future<void>& worker = workers[std::min(size_t(look), LookCount - 1)];
  if (!worker.valid()) worker = std::async(std::launch::async, [look] { CharacterMesh(look); });
}

void DressHumanoid(const std::array<Engine::Transform*, size_t(Engine::HumanBodyBones::Count)>& bone,
                   RigLook look) {
  auto b = [&](B id) { return bone[size_t(id)]; };
  // The character: one skinned mesh over every bone, beside the hips under the character.
  if (Engine::Transform* hips = b(B::Hips); hips && hips->Parent()) {
    Engine::GameObject* body = Engine::GameObject::Create("Body");
    body->SetLayer(hips->GetGameObject().Layer());
    body->GetTransform().SetParent(hips->Parent(), false);
    auto* skin = body->AddComponent<Engine::SkinnedMeshRenderer>();
    // Made when first needed: a drawn game starts it now on a worker and has it before the scene's
    // first frame; a headless run never makes it unless something asks.
    skin->makeMesh = [look] { return CharacterMesh(look); };
    if (Engine::Window::HasContext()) MakeCharacterMeshAhead(look);
    skin->material = CharacterMaterial();
    for (Engine::Transform* t : bone) skin->bones.emplace_back(t ? &t->GetGameObject() : nullptr);
  }

  // A soft shadow on the ground under the body.
  if (Engine::Transform* hips = b(B::Hips)) {
    if (Engine::Transform* root = hips->Parent()) {
      auto* blob = root->GetGameObject().AddComponent<Engine::ContactShadow>();
      blob->radius = 0.5f;
      blob->strength = 0.5f;
    }
  }
}

}  // namespace Content
