// The low-poly looks of the humanoid rig: boxes, capsules and spheres hung on the bones, coloured
// per look (player soldier, enemy soldier, zombie). Parts are leaves under the bones, so they move
// with the animation and never change a bone's path.
#include "content/rig/rig_visuals.h"

#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"

#include <map>
#include <tuple>

namespace Content {

using B = Engine::HumanBodyBones;
using Engine::Color;
using Engine::PrimitiveType;
using Engine::Vec3;

namespace {

struct Palette {
  Color skin, shirt, trousers, vest, boots, hat;
  bool helmet, cap;
};

Palette PaletteOf(RigLook look) {
  switch (look) {
    case RigLook::PlayerSoldier:
      return {{0.80f, 0.62f, 0.48f},
              {0.33f, 0.38f, 0.22f},
              {0.30f, 0.34f, 0.20f},
              {0.55f, 0.48f, 0.32f},
              {0.16f, 0.13f, 0.10f},
              {0.30f, 0.35f, 0.21f},
              true,
              false};
    case RigLook::EnemySoldier:
      return {{0.72f, 0.55f, 0.42f},
              {0.30f, 0.35f, 0.44f},
              {0.24f, 0.27f, 0.34f},
              {0.14f, 0.15f, 0.17f},
              {0.08f, 0.08f, 0.09f},
              {0.20f, 0.22f, 0.28f},
              false,
              true};
    case RigLook::Zombie:
      return {{0.50f, 0.60f, 0.45f},
              {0.45f, 0.38f, 0.33f},
              {0.25f, 0.24f, 0.30f},
              {0.40f, 0.15f, 0.12f},
              {0.22f, 0.20f, 0.18f},
              {0.0f, 0.0f, 0.0f},
              false,
              false};
  }
  return {};
}

Engine::MaterialPtr MaterialFor(Color c) {
  // One material per colour, shared by every character that wears it.
  static std::map<std::tuple<float, float, float>, Engine::MaterialPtr> cache;
  auto& m = cache[{c.r, c.g, c.b}];
  if (!m) {
    m = std::make_shared<Engine::Material>(c);
    m->specular = 0.08f;
  }
  return m;
}

void Part(Engine::Transform* bone, const char* name, PrimitiveType type, Vec3 centre, Vec3 size, Color color,
          Vec3 euler = {0, 0, 0}) {
  if (!bone) return;
  Engine::GameObject* o = Engine::GameObject::Create(name);
  o->SetLayer(bone->GetGameObject().Layer());
  Engine::Transform& t = o->GetTransform();
  t.SetParent(bone, false);
  t.SetLocalPosition(centre);
  t.SetLocalRotation(Engine::AnimEuler(euler));
  // The unit primitives: cube 1 m, sphere 1 m across, capsule 2 m tall and 1 m across.
  t.SetLocalScale(type == PrimitiveType::Capsule ? Vec3(size.x, size.y * 0.5f, size.z) : size);
  o->AddComponent<Engine::MeshRenderer>(Engine::Meshes::Primitive(type), MaterialFor(color));
}

}  // namespace

void DressHumanoid(const std::array<Engine::Transform*, size_t(Engine::HumanBodyBones::Count)>& bone,
                   RigLook look) {
  const Palette p = PaletteOf(look);
  auto b = [&](B id) { return bone[size_t(id)]; };
  const bool zombie = look == RigLook::Zombie;
  Part(b(B::Hips), "Pelvis", PrimitiveType::Cube, {0, 0, 0}, {0.32f, 0.18f, 0.2f}, p.trousers);
  Part(b(B::Spine), "Belly", PrimitiveType::Cube, {0, 0.09f, 0}, {0.3f, 0.2f, 0.18f}, p.shirt);
  Part(b(B::Chest), "Torso", PrimitiveType::Cube, {0, 0.12f, 0}, {0.38f, 0.28f, 0.22f}, p.shirt);
  if (!zombie) {
    Part(b(B::Chest), "Vest", PrimitiveType::Cube, {0, 0.1f, 0.005f}, {0.36f, 0.24f, 0.25f}, p.vest);
    Part(b(B::Spine), "Belt", PrimitiveType::Cube, {0, 0.0f, 0}, {0.31f, 0.05f, 0.19f}, p.boots);
  } else {
    // A torn flap of shirt and a wound.
    Part(b(B::Chest), "Rag", PrimitiveType::Cube, {0.08f, -0.02f, 0.1f}, {0.14f, 0.18f, 0.03f}, p.shirt,
         {0, 0, 18});
    Part(b(B::Chest), "Wound", PrimitiveType::Cube, {-0.08f, 0.16f, 0.11f}, {0.08f, 0.06f, 0.02f}, p.vest);
  }
  Part(b(B::Neck), "NeckPart", PrimitiveType::Capsule, {0, 0.03f, 0}, {0.09f, 0.1f, 0.09f}, p.skin);
  Part(b(B::Head), "HeadPart", PrimitiveType::Cube, {0, 0.11f, 0.01f}, {0.19f, 0.23f, 0.21f}, p.skin);
  Part(b(B::Head), "Nose", PrimitiveType::Cube, {0, 0.1f, 0.115f}, {0.035f, 0.05f, 0.03f}, p.skin);
  if (p.helmet) Part(b(B::Head), "Helmet", PrimitiveType::Sphere, {0, 0.2f, 0}, {0.25f, 0.16f, 0.27f}, p.hat);
  if (p.cap) {
    Part(b(B::Head), "Cap", PrimitiveType::Cube, {0, 0.22f, 0}, {0.2f, 0.06f, 0.22f}, p.hat);
    Part(b(B::Head), "Peak", PrimitiveType::Cube, {0, 0.2f, 0.14f}, {0.18f, 0.015f, 0.08f}, p.hat);
  }
  if (zombie)
    Part(b(B::Head), "Jaw", PrimitiveType::Cube, {0, 0.0f, 0.06f}, {0.15f, 0.05f, 0.1f}, p.skin, {15, 0, 0});
  for (int side = 0; side < 2; ++side) {
    const bool left = side == 0;
    const B upperArm = left ? B::LeftUpperArm : B::RightUpperArm;
    const B lowerArm = left ? B::LeftLowerArm : B::RightLowerArm;
    const B hand = left ? B::LeftHand : B::RightHand;
    const B upperLeg = left ? B::LeftUpperLeg : B::RightUpperLeg;
    const B lowerLeg = left ? B::LeftLowerLeg : B::RightLowerLeg;
    const B foot = left ? B::LeftFoot : B::RightFoot;
    Part(b(upperArm), "UpperArmPart", PrimitiveType::Capsule, {0, -0.135f, 0}, {0.1f, 0.3f, 0.1f}, p.shirt);
    Part(b(lowerArm), "LowerArmPart", PrimitiveType::Capsule, {0, -0.125f, 0}, {0.085f, 0.27f, 0.085f},
         zombie ? p.skin : p.shirt);
    Part(b(hand), "HandPart", PrimitiveType::Cube, {0, -0.05f, 0}, {0.045f, 0.1f, 0.085f}, p.skin);
    Part(b(upperLeg), "UpperLegPart", PrimitiveType::Capsule, {0, -0.215f, 0}, {0.15f, 0.46f, 0.15f},
         p.trousers);
    Part(b(lowerLeg), "LowerLegPart", PrimitiveType::Capsule, {0, -0.21f, 0}, {0.12f, 0.44f, 0.12f},
         p.trousers);
    Part(b(foot), "FootPart", PrimitiveType::Cube, {0, -0.03f, 0.05f}, {0.1f, 0.07f, 0.25f}, p.boots);
  }
}

}  // namespace Content
