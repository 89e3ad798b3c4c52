// The looks of the humanoid rig: the colours of each look, its body as one skinned surface over
// the bones, and the gear and features on it as rounded parts hung on the bones (the face's eyes,
// brows, nose, mouth and ears, helmet or cap, pouches, radio, backpack, buckle, knee pads, a
// zombie's rags). Parts are leaves under the bones, so they move with the animation and never
// change a bone's path.
#include "content/rig/rig_visuals.h"

#include "content/rig/body_mesh.h"

#include "platform/render/contact_shadow.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/window/window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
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
// webbing, helmets) and glossy (eyes, metal). Each part's colour is its renderer's tint, so all
// characters' parts of one shape and finish draw together.
Engine::MaterialPtr FinishFor(float specular) {
  static const std::array<Engine::MaterialPtr, 3> finishes = [] {
    std::array<Engine::MaterialPtr, 3> f;
    const float strength[3] = {0.06f, 0.18f, 0.55f};
    for (size_t i = 0; i < 3; ++i) {
      f[i] = std::make_shared<Engine::Material>(Color::White());
      f[i]->specular = strength[i];
      f[i]->smoothness = i == 2 ? 0.7f : 0.35f;
    }
    return f;
  }();
  return finishes[specular < 0.12f ? 0 : specular < 0.35f ? 1 : 2];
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

// Distances where a character's parts get simpler: the fight keeps dozens of characters in view,
// most of them far off.
constexpr float NearDistance = 7.0f, FarDistance = 16.0f, DetailDistance = 12.0f;

// How far a part is drawn: the body's main shapes always (ever simpler), the fine parts (pockets,
// pads, hands, joints) out to FarDistance, the details (the face, buckles, straps) out to
// DetailDistance.
enum class Reach { Always, Far, Detail };

// Chains a full mesh with its simpler versions, ending in nothing where the part's reach ends.
MeshPtr Chain(MeshPtr full, MeshPtr mid, MeshPtr low, Reach reach) {
  auto none = std::make_shared<Engine::Mesh>();
  full->simplerBeyond = NearDistance;
  if (reach == Reach::Detail) {
    mid->simpler = none;
    mid->simplerBeyond = DetailDistance;
  } else {
    mid->simpler = reach == Reach::Far ? none : std::move(low);
    mid->simplerBeyond = FarDistance;
  }
  full->simpler = std::move(mid);
  return full;
}

enum class Shape { Ball, Block, Slab, Tube };

MeshPtr ShapeMesh(Shape shape, Reach reach) {
  static std::map<std::pair<Shape, Reach>, MeshPtr> cache;
  MeshPtr& slot = cache[{shape, reach}];
  if (slot) return slot;
  if (shape == Shape::Tube) {
    slot = Chain(Engine::Meshes::Capsule(0.5f, 2.0f, 12, 4), Engine::Meshes::Capsule(0.5f, 2.0f, 6, 2),
                 Engine::Meshes::Capsule(0.5f, 2.0f, 5, 1), reach);
  } else {
    const float e = shape == Shape::Ball ? 1.0f : shape == Shape::Block ? 0.35f : 0.2f;
    slot =
        Chain(RoundedMesh(e, -0.5f, 12, 8), RoundedMesh(e, -0.5f, 8, 5), RoundedMesh(e, -0.5f, 6, 4), reach);
  }
  return slot;
}

// Domes (helmet, cap, hair), always drawn.
MeshPtr Rounded(float exponent, float cutY) {
  static std::map<std::pair<float, float>, MeshPtr> cache;
  MeshPtr& slot = cache[{exponent, cutY}];
  if (!slot)
    slot = Chain(RoundedMesh(exponent, cutY, 14, 10), RoundedMesh(exponent, cutY, 8, 5),
                 RoundedMesh(exponent, cutY, 8, 6), Reach::Always);
  return slot;
}

// The shapes as Part takes them; it picks the version by the part's reach.
MeshPtr Ball() {
  return ShapeMesh(Shape::Ball, Reach::Always);
}
MeshPtr Block() {
  return ShapeMesh(Shape::Block, Reach::Always);
}
MeshPtr Slab() {
  return ShapeMesh(Shape::Slab, Reach::Always);
}
MeshPtr Tube() {
  return ShapeMesh(Shape::Tube, Reach::Always);
}

// The parts seen from afar: the outline of the body and its gear.
bool KeptFar(std::string_view name) {
  static constexpr std::string_view names[] = {
      "Pelvis",   "Belly",        "Torso",        "Shoulders",    "Vest",         "Backpack", "NeckPart",
      "HeadPart", "UpperArmPart", "LowerArmPart", "UpperLegPart", "LowerLegPart", "FootPart"};
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Small parts cast no shadow of their own.
bool IsSmall(Vec3 size) {
  return std::max({size.x, size.y, size.z}) < 0.1f;
}

void Part(Engine::Transform* bone, const char* name, MeshPtr mesh, Vec3 centre, Vec3 size, Color color,
          Vec3 euler = {0, 0, 0}, float specular = 0.08f, bool castShadows = true) {
  if (!bone) return;
  const bool small = IsSmall(size) || !castShadows;
  const Reach reach = small ? Reach::Detail : KeptFar(name) ? Reach::Always : Reach::Far;
  const bool tube = mesh == Tube();
  if (tube) {
    mesh = ShapeMesh(Shape::Tube, reach);
  } else if (mesh == Ball()) {
    mesh = ShapeMesh(Shape::Ball, reach);
  } else if (mesh == Block()) {
    mesh = ShapeMesh(Shape::Block, reach);
  } else if (mesh == Slab()) {
    mesh = ShapeMesh(Shape::Slab, reach);
  }
  Engine::GameObject* o = Engine::GameObject::Create(name);
  o->SetLayer(bone->GetGameObject().Layer());
  Engine::Transform& t = o->GetTransform();
  t.SetParent(bone, false);
  t.SetLocalPosition(centre);
  t.SetLocalRotation(Engine::AnimEuler(euler));
  // The tube is 2 m tall and 1 m across; the other shapes are 1 m.
  t.SetLocalScale(tube ? Vec3(size.x, size.y * 0.5f, size.z) : size);
  auto* r = o->AddComponent<Engine::MeshRenderer>(std::move(mesh), FinishFor(specular));
  r->tint = color;
  r->castShadows = castShadows && !small;
}

Color Darker(Color c, float k) {
  return {c.r * k, c.g * k, c.b * k, 1};
}

// The face: eyes with dark irises, brows, nose, lips and ears, on the head bone (face along +z).
void Face(Engine::Transform* head, const Palette& p, bool zombie) {
  const Color white = zombie ? Color{0.80f, 0.78f, 0.55f} : Color{0.95f, 0.94f, 0.90f};
  const Color brow = zombie ? Darker(p.skin, 0.55f) : Color{0.22f, 0.16f, 0.10f};
  for (float side : {-1.0f, 1.0f}) {
    Part(head, "Eye", Ball(), {side * 0.036f, 0.125f, 0.088f}, {0.034f, 0.03f, 0.02f}, white, {}, 0.4f,
         false);
    Part(head, "Iris", Ball(), {side * 0.036f, 0.125f, 0.097f}, {0.017f, 0.019f, 0.008f}, p.eyes, {}, 0.6f,
         false);
    Part(head, "Brow", Block(), {side * 0.038f, 0.152f, 0.096f}, {0.042f, 0.011f, 0.014f}, brow,
         {0, 0, side * (zombie ? 14.0f : -6.0f)}, 0.02f, false);
    Part(head, "Ear", Ball(), {side * 0.097f, 0.11f, -0.005f}, {0.025f, 0.05f, 0.034f}, p.skin, {}, 0.08f,
         false);
  }
  Part(head, "Nose", Ball(), {0, 0.098f, 0.1f}, {0.026f, 0.045f, 0.035f}, Darker(p.skin, 0.96f), {-10, 0, 0},
       0.1f, false);
  Part(head, "Mouth", Block(), {0, 0.058f, 0.096f}, {0.05f, zombie ? 0.022f : 0.011f, 0.012f}, p.lips, {},
       0.05f, false);
}

}  // namespace

void DressHumanoid(const std::array<Engine::Transform*, size_t(Engine::HumanBodyBones::Count)>& bone,
                   RigLook look) {
  const Palette p = PaletteOf(look);
  auto b = [&](B id) { return bone[size_t(id)]; };
  const bool zombie = look == RigLook::Zombie;

  // The body: one skinned surface over every bone, beside the hips under the character.
  if (Engine::Transform* hips = b(B::Hips); hips && hips->Parent()) {
    Engine::GameObject* body = Engine::GameObject::Create("Body");
    body->SetLayer(hips->GetGameObject().Layer());
    body->GetTransform().SetParent(hips->Parent(), false);
    auto* skin = body->AddComponent<Engine::SkinnedMeshRenderer>();
    // Made when first needed: a drawn game starts it now on a worker and has it before the scene's
    // first frame; a headless run never makes it unless something asks.
    skin->makeMesh = [look] { return BodyMesh(look); };
    if (Engine::Window::HasContext()) MakeBodyMeshAhead(look);
    skin->material = FinishFor(0.06f);
    for (Engine::Transform* t : bone) skin->bones.emplace_back(t ? &t->GetGameObject() : nullptr);
  }

  // Gear on the body: belt buckle, vest pouches and radio, a hip pouch.
  Part(b(B::Spine), "Buckle", Block(), {0, -0.02f, 0.11f}, {0.05f, 0.035f, 0.012f}, {0.62f, 0.58f, 0.45f}, {},
       0.7f, false);
  if (p.vest_) {
    for (float x : {-0.1f, 0.0f, 0.1f})
      Part(b(B::Chest), "Pouch", Slab(), {x, 0.02f, 0.14f}, {0.08f, 0.1f, 0.045f}, p.pouch);
    Part(b(B::Chest), "Radio", Slab(), {-0.13f, 0.17f, 0.13f}, {0.05f, 0.08f, 0.04f}, Darker(p.pouch, 0.7f));
    Part(b(B::Spine), "HipPouch", Slab(), {0.18f, -0.03f, -0.02f}, {0.05f, 0.09f, 0.11f}, p.pouch);
  }
  if (p.pack_) {
    // Backpack with volume: body, lid, side pockets and a rolled mat on top.
    Part(b(B::Chest), "Backpack", Block(), {0, 0.07f, -0.2f}, {0.3f, 0.36f, 0.16f}, p.pack);
    Part(b(B::Chest), "PackLid", Block(), {0, 0.24f, -0.19f}, {0.28f, 0.07f, 0.17f}, Darker(p.pack, 0.85f));
    for (float x : {-0.16f, 0.16f})
      Part(b(B::Chest), "PackPocket", Block(), {x, 0.02f, -0.2f}, {0.05f, 0.18f, 0.11f},
           Darker(p.pack, 0.9f));
    Part(b(B::Chest), "Bedroll", Tube(), {0, -0.13f, -0.21f}, {0.09f, 0.32f, 0.09f}, {0.42f, 0.36f, 0.26f},
         {0, 0, 90});
  }
  if (zombie) {
    // A torn shirt: a flap hanging loose, rips with the skin showing and a bloody wound.
    Part(b(B::Chest), "Rag", Slab(), {0.09f, -0.06f, 0.112f}, {0.13f, 0.16f, 0.02f}, p.shirt, {0, 0, 16});
    Part(b(B::Chest), "Rip", Ball(), {-0.06f, 0.03f, 0.118f}, {0.09f, 0.06f, 0.02f}, p.skin);
    Part(b(B::Spine), "RipBelly", Ball(), {0.05f, 0.1f, 0.1f}, {0.1f, 0.05f, 0.02f}, p.skin);
    Part(b(B::Chest), "Wound", Ball(), {-0.09f, 0.16f, 0.11f}, {0.07f, 0.05f, 0.02f}, p.pouch);
    Part(b(B::Chest), "BackRip", Ball(), {0.05f, 0.1f, -0.118f}, {0.12f, 0.08f, 0.02f}, p.skin);
  }

  // The face's features on the head's surface, and what covers the head.
  Face(b(B::Head), p, zombie);
  if (p.helmet || p.cap) {
    // Short hair over the back and sides of the skull, showing under the helmet's or the cap's
    // edge (seen from behind, the head reads as a head, not a bare ball); its front sinks into
    // the skull, so the face stays clear. The zombie's matted hair's dome, lower and further back,
    // tipped so its edge runs from above the ears down to the nape, as a haircut's does.
    const Engine::Color hair = look == RigLook::PlayerSoldier ? Engine::Color{0.24f, 0.17f, 0.11f}
                                                              : Engine::Color{0.2f, 0.15f, 0.1f};
    Part(b(B::Head), "Hair", Rounded(0.9f, 0.05f), {0, 0.05f, -0.026f}, {0.196f, 0.3f, 0.198f}, hair,
         {-22, 0, 0});
  }
  if (p.helmet) {
    // A dome that sits over the skull down to the brows, with a rim and a chin strap.
    Part(b(B::Head), "Helmet", Rounded(0.85f, 0.0f), {0, 0.152f, -0.012f}, {0.25f, 0.255f, 0.27f}, p.hat, {},
         0.15f);
    Part(b(B::Head), "HelmetRim", Tube(), {0, 0.157f, -0.012f}, {0.255f, 0.018f, 0.275f},
         Darker(p.hat, 0.85f));
    for (float side : {-1.0f, 1.0f})
      Part(b(B::Head), "Strap", Block(), {side * 0.1f, 0.085f, 0.02f}, {0.01f, 0.13f, 0.016f}, p.belt,
           {0, 0, side * -8.0f}, 0.05f, false);
  } else if (p.cap) {
    Part(b(B::Head), "Cap", Rounded(0.8f, 0.0f), {0, 0.158f, -0.005f}, {0.22f, 0.195f, 0.24f}, p.hat);
    if (look == RigLook::EnemyMarksman)  // a boonie hat's brim all round
      Part(b(B::Head), "Brim", Tube(), {0, 0.158f, -0.005f}, {0.31f, 0.012f, 0.33f}, Darker(p.hat, 0.9f));
    else
      Part(b(B::Head), "Peak", Slab(), {0, 0.162f, 0.12f}, {0.17f, 0.014f, 0.08f}, Darker(p.hat, 0.85f),
           {-8, 0, 0});
  } else {
    // Zombies: thin, matted hair.
    Part(b(B::Head), "Hair", Rounded(0.9f, 0.05f), {0, 0.12f, -0.012f}, {0.205f, 0.25f, 0.225f},
         {0.26f, 0.24f, 0.2f});
  }

  // Knee pads over the trousers; a zombie's torn knee.
  for (int side = 0; side < 2; ++side) {
    const B upperLeg = side == 0 ? B::LeftUpperLeg : B::RightUpperLeg;
    if (!zombie)
      Part(b(upperLeg), "KneePad", Block(), {0, -0.425f, 0.068f}, {0.11f, 0.12f, 0.05f},
           Darker(p.vest, 0.75f), {}, 0.2f);
    else if (side == 1)
      Part(b(upperLeg), "TornKnee", Ball(), {0, -0.42f, 0.066f}, {0.08f, 0.07f, 0.03f}, p.skin);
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
