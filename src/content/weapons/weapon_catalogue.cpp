// The weapon catalogue's figures and the low-poly weapon objects built from it.
#include "content/weapons/weapon_catalogue.h"

#include "platform/animation/animation_clip.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"

#include "content/sounds/sounds.h"
#include "content/weapons/weapon_rest.h"
#include "platform/audio/audio_source.h"
#include "platform/core/layers.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/texture.h"
#include "player/layers.h"
#include "player/weapon_pick_up.h"

#include <cmath>
#include <string_view>

namespace Content {

using Engine::Vec3;
using Gunward::PlayerWeapon;

const std::array<WeaponStats, WeaponCount>& WeaponCatalogue() {
  // Submachine gun and rifles fire fast with light kicks and aim over the shoulder; the four snipers
  // fire slowly, hit hard, kick hard and aim through a first-person scope.
  static const std::array<WeaponStats, WeaponCount> catalogue{{
      {"MP5", WeaponClass::SubmachineGun, 30, 120, 0.09f, 18, 120, 0.1f, 0.25f, 0.12f, 2, 50, "Shot_Pistol"},
      {"AK47", WeaponClass::Rifle, 30, 120, 0.12f, 28, 140, 0.2f, 0.45f, 0.2f, 3, 45, "Shot_Rifle"},
      {"ScarL", WeaponClass::Rifle, 30, 120, 0.11f, 30, 150, 0.15f, 0.35f, 0.15f, 3, 45, "Shot_Rifle"},
      {"M416", WeaponClass::Rifle, 30, 150, 0.1f, 27, 150, 0.12f, 0.3f, 0.12f, 2.5f, 45, "Shot_Rifle"},
      {"CS805", WeaponClass::Rifle, 30, 120, 0.14f, 32, 150, 0.18f, 0.4f, 0.15f, 3, 42, "Shot_Rifle"},
      {"AS50", WeaponClass::Sniper, 10, 40, 0.45f, 120, 250, 1.2f, 1.8f, 0.4f, 5, 20, "Shot_Sniper"},
      {"MSR", WeaponClass::Sniper, 7, 35, 1.1f, 150, 280, 1.5f, 2.2f, 0.4f, 6, 18, "Shot_Sniper"},
      {"M24", WeaponClass::Sniper, 5, 30, 1.2f, 160, 280, 1.6f, 2.4f, 0.4f, 6, 18, "Shot_Sniper"},
      {"AWM", WeaponClass::Sniper, 5, 25, 1.3f, 200, 300, 1.8f, 2.6f, 0.5f, 7, 15, "Shot_Sniper"},
  }};
  return catalogue;
}

int WeaponIndex(std::string_view tag) {
  for (int i = 0; i < WeaponCount; ++i)
    if (tag == WeaponCatalogue()[static_cast<size_t>(i)].tag) return i;
  return -1;
}

std::string BulletTemplateName(const WeaponStats& stats) {
  return std::string("Bullet_") + stats.tag;
}

std::string LyingWeaponTemplateName(const WeaponStats& stats) {
  return std::string("Weapon_") + stats.tag;
}

uint32_t ShotLayers() {
  return (1u << Engine::LayerMask::Default) | (1u << Gunward::Layers::EnemyDamagableLayer) |
         (1u << Gunward::Layers::VehicleLayer);
}

namespace {

// Length of the barrel's end from the grip, metres: snipers are long, the MP5 short.
float BarrelEnd(const WeaponStats& stats) {
  switch (stats.kind) {
    case WeaponClass::SubmachineGun:
      return 0.42f;
    case WeaponClass::Rifle:
      return 0.62f;
    case WeaponClass::Sniper:
      return 0.85f;
  }
  return 0.6f;
}

Engine::GameObject* Node(Engine::GameObject& weapon, const char* name, Vec3 position) {
  Engine::GameObject* node = Engine::GameObject::Create(name);
  node->GetTransform().SetParent(&weapon.GetTransform(), false);
  node->GetTransform().SetLocalPosition(position);
  return node;
}

using Engine::Color;
using Engine::MaterialPtr;
using Engine::MeshPtr;

MaterialPtr Finish(Color c, float specular, float smoothness, Engine::SurfaceKind kind, uint32_t seed) {
  auto m = std::make_shared<Engine::Material>(c, Engine::TextureGen::Surface(kind, 64, seed));
  m->specular = specular;
  m->smoothness = smoothness;
  return m;
}

// The finishes weapons are made of: blued steel, black polymer, the furniture colours, glass.
struct Paint {
  MaterialPtr steel, polymer, wood, tan, olive, grey, lens, brass;
};

const Paint& WeaponPaint() {
  static const Paint paint = [] {
    Paint p;
    p.steel = Finish({0.25f, 0.26f, 0.28f}, 0.6f, 0.6f, Engine::SurfaceKind::Metal, 7);
    p.polymer = Finish({0.15f, 0.15f, 0.16f}, 0.25f, 0.35f, Engine::SurfaceKind::Plaster, 9);
    p.wood = Finish({0.62f, 0.36f, 0.18f}, 0.3f, 0.5f, Engine::SurfaceKind::Wood, 5);
    p.tan = Finish({0.70f, 0.60f, 0.44f}, 0.15f, 0.3f, Engine::SurfaceKind::Plaster, 11);
    p.olive = Finish({0.36f, 0.40f, 0.26f}, 0.15f, 0.3f, Engine::SurfaceKind::Plaster, 13);
    p.grey = Finish({0.42f, 0.44f, 0.45f}, 0.3f, 0.4f, Engine::SurfaceKind::Metal, 15);
    p.lens = std::make_shared<Engine::Material>(Color{0.16f, 0.30f, 0.46f});
    p.lens->specular = 1.0f;
    p.lens->smoothness = 0.95f;
    p.brass = std::make_shared<Engine::Material>(Color{0.78f, 0.62f, 0.30f});
    p.brass->specular = 0.8f;
    return p;
  }();
  return paint;
}

MeshPtr Cube() {
  return Engine::Meshes::Primitive(Engine::PrimitiveType::Cube);
}
MeshPtr Rod() {  // 1 m long along z, 1 m across
  static const MeshPtr rod = [] {
    auto m = std::make_shared<Engine::Mesh>(*Engine::Meshes::Cylinder(0.5f, 1.0f, 12));
    for (Vec3& v : m->positions) v = Vec3(v.x, -v.z, v.y);
    for (Vec3& n : m->normals) n = Vec3(n.x, -n.z, n.y);
    m->Changed();
    return m;
  }();
  return rod;
}

// Builds one weapon's parts from boxes and rods in the weapon's frame (barrel along +z, the right
// hand's grip at the origin). `finish` is the material of the furniture that wears the skin.
class ModelBuilder {
 public:
  ModelBuilder(Engine::GameObject& weapon, MaterialPtr finish)
      : weapon_(weapon), finish_(std::move(finish)) {}

  // A box by its centre and size, tilted by euler (degrees).
  void Box(const char* name, Vec3 centre, Vec3 size, const MaterialPtr& m, Vec3 euler = {0, 0, 0}) {
    Place(name, Cube(), centre, size, euler, m);
  }
  // A rod along z from z0 to z1 on the axis (x, y).
  void Rod(const char* name, float x, float y, float z0, float z1, float radius, const MaterialPtr& m) {
    Place(name, Content::Rod(), {x, y, (z0 + z1) * 0.5f}, {radius * 2, radius * 2, z1 - z0}, {0, 0, 0}, m);
  }
  const MaterialPtr& finish() const { return finish_; }

 private:
  void Place(const char* name, MeshPtr mesh, Vec3 centre, Vec3 size, Vec3 euler, const MaterialPtr& m) {
    Engine::GameObject* part = Engine::GameObject::Create(name);
    part->GetTransform().SetParent(&weapon_.GetTransform(), false);
    part->GetTransform().SetLocalPosition(centre);
    part->GetTransform().SetLocalEulerAngles(euler);
    part->GetTransform().SetLocalScale(size);
    part->AddComponent<Engine::MeshRenderer>(std::move(mesh), m);
  }
  Engine::GameObject& weapon_;
  MaterialPtr finish_;
};

// Sights by scope choice: the optics sit on the receiver's top rail at y ≈ 0.085.
void Sights(ModelBuilder& b, WeaponScope scope, float railFront) {
  const Paint& p = WeaponPaint();
  switch (scope) {
    case WeaponScope::Default:
    case WeaponScope::Iron:
      b.Box("RearSight", {0, 0.095f, 0.02f}, {0.03f, 0.025f, 0.02f}, p.polymer);
      b.Box("FrontSight", {0, 0.09f, railFront}, {0.008f, 0.04f, 0.01f}, p.steel);
      break;
    case WeaponScope::RedDot:
      b.Box("SightMount", {0, 0.09f, 0.1f}, {0.03f, 0.014f, 0.05f}, p.steel);
      b.Rod("RedDot", 0, 0.118f, 0.075f, 0.125f, 0.019f, p.polymer);
      b.Rod("RedDotLens", 0, 0.118f, 0.125f, 0.128f, 0.015f, p.lens);
      break;
    case WeaponScope::Holo:
      b.Box("HoloBase", {0, 0.094f, 0.1f}, {0.04f, 0.018f, 0.08f}, p.polymer);
      b.Box("HoloHoodL", {-0.017f, 0.125f, 0.1f}, {0.006f, 0.045f, 0.07f}, p.polymer);
      b.Box("HoloHoodR", {0.017f, 0.125f, 0.1f}, {0.006f, 0.045f, 0.07f}, p.polymer);
      b.Box("HoloHoodTop", {0, 0.149f, 0.1f}, {0.04f, 0.006f, 0.07f}, p.polymer);
      b.Box("HoloGlass", {0, 0.123f, 0.12f}, {0.028f, 0.042f, 0.003f}, p.lens);
      break;
    case WeaponScope::Scope4x:
    case WeaponScope::Scope8x: {
      const bool big = scope == WeaponScope::Scope8x;
      const float r = big ? 0.021f : 0.017f, bell = big ? 0.031f : 0.024f;
      const float y = big ? 0.125f : 0.118f;
      const float z0 = -0.06f, z1 = big ? 0.28f : 0.2f;
      b.Box("ScopeRingRear", {0, 0.098f, z0 + 0.09f}, {0.03f, 0.03f, 0.02f}, p.steel);
      b.Box("ScopeRingFront", {0, 0.098f, z1 - 0.1f}, {0.03f, 0.03f, 0.02f}, p.steel);
      b.Rod("ScopeTube", 0, y, z0 + 0.05f, z1 - 0.06f, r, p.polymer);
      b.Rod("ScopeEyepiece", 0, y, z0, z0 + 0.05f, bell * 0.85f, p.polymer);
      b.Rod("ScopeBell", 0, y, z1 - 0.06f, z1, bell, p.polymer);
      b.Rod("ScopeLens", 0, y, z1, z1 + 0.003f, bell * 0.85f, p.lens);
      b.Box("ScopeTurret", {0, y + r + 0.008f, (z0 + z1) * 0.5f}, {0.018f, 0.02f, 0.018f}, p.steel);
      b.Box("ScopeWindage", {r + 0.008f, y, (z0 + z1) * 0.5f}, {0.02f, 0.018f, 0.018f}, p.steel);
      break;
    }
  }
}

// The pistol grip and trigger guard below the receiver, shared by most weapons.
void Grip(ModelBuilder& b, const MaterialPtr& m, float rake = -18) {
  const Paint& p = WeaponPaint();
  b.Box("Grip", {0, -0.06f, -0.01f}, {0.034f, 0.11f, 0.045f}, m, {rake, 0, 0});
  b.Box("TriggerGuard", {0, -0.02f, 0.045f}, {0.012f, 0.008f, 0.07f}, p.steel);
  b.Box("Trigger", {0, -0.008f, 0.04f}, {0.006f, 0.025f, 0.008f}, p.steel, {15, 0, 0});
}

// A magazine of several slices that curve forward by `curve` degrees over its length.
void Magazine(ModelBuilder& b, float z, float length, float curve, Vec3 size, const MaterialPtr& m) {
  const int slices = curve > 0 ? 3 : 1;
  Vec3 at{0, -0.01f, z};
  float angle = -8.0f;
  for (int i = 0; i < slices; ++i) {
    const float piece = length / static_cast<float>(slices);
    const float rad = angle * Engine::Math::Deg2Rad;
    const Vec3 dir{0, -std::cos(rad), -std::sin(rad)};
    b.Box("Magazine", at + dir * (piece * 0.5f), {size.x, piece + 0.004f, size.z}, m, {angle, 0, 0});
    at += dir * piece;
    angle -= curve / static_cast<float>(slices);
  }
}

// The nine models; each reads as its class at a glance: the MP5 short with its slim curved magazine
// and sliding stock, the rifles with their own furniture and magazines, the snipers long, scoped
// and heavy.
void BuildModel(Engine::GameObject& weapon, int index, const WeaponLook& look) {
  const Paint& p = WeaponPaint();
  const WeaponStats& stats = WeaponCatalogue()[static_cast<size_t>(index)];
  MaterialPtr factory[WeaponCount] = {p.polymer, p.wood, p.tan,   p.polymer, p.olive,
                                      p.grey,    p.tan,  p.olive, p.olive};
  MaterialPtr finish = factory[index];
  if (look.skin.a > 0) {
    // The skin: the furniture's own material with the skin's colour, texture kept.
    auto skin = std::make_shared<Engine::Material>(*finish);
    skin->color = {look.skin.r, look.skin.g, look.skin.b, 1};
    finish = skin;
  }
  ModelBuilder b(weapon, finish);
  const float end = BarrelEnd(stats);
  const WeaponScope scope = look.scope == WeaponScope::Default ? DefaultScope(index) : look.scope;
  const MaterialPtr& f = b.finish();
  switch (index) {
    case 0: {  // MP5: round receiver, slim curved magazine, fat short handguard, sliding stock
      b.Rod("Receiver", 0, 0.045f, -0.06f, 0.26f, 0.028f, p.steel);
      b.Box("LowerReceiver", {0, 0.01f, 0.06f}, {0.04f, 0.04f, 0.16f}, f);
      Grip(b, f);
      Magazine(b, 0.13f, 0.17f, 24, {0.026f, 0, 0.04f}, p.steel);
      b.Box("Handguard", {0, 0.03f, 0.3f}, {0.05f, 0.05f, 0.13f}, f);
      b.Rod("Barrel", 0, 0.04f, 0.36f, end, 0.011f, p.steel);
      b.Rod("CockingTube", 0, 0.07f, 0.2f, 0.33f, 0.009f, p.steel);
      b.Box("StockRailL", {-0.02f, 0.045f, -0.17f}, {0.008f, 0.012f, 0.22f}, p.steel);
      b.Box("StockRailR", {0.02f, 0.045f, -0.17f}, {0.008f, 0.012f, 0.22f}, p.steel);
      b.Box("Buttplate", {0, 0.02f, -0.285f}, {0.045f, 0.09f, 0.018f}, f);
      b.Rod("RearDrum", 0, 0.085f, 0.0f, 0.03f, 0.016f, p.steel);
      b.Box("FrontHood", {0, 0.085f, 0.34f}, {0.022f, 0.03f, 0.025f}, p.steel);
      break;
    }
    case 1: {  // AK47: wood furniture, banana magazine, gas tube over the barrel
      b.Box("Receiver", {0, 0.035f, 0.1f}, {0.048f, 0.07f, 0.34f}, p.steel);
      b.Box("DustCover", {0, 0.075f, 0.08f}, {0.044f, 0.018f, 0.28f}, p.steel);
      Grip(b, p.polymer, -22);
      Magazine(b, 0.16f, 0.22f, 32, {0.03f, 0, 0.07f}, p.steel);
      b.Box("Handguard", {0, 0.025f, 0.33f}, {0.052f, 0.055f, 0.16f}, f);
      b.Box("GasTube", {0, 0.072f, 0.33f}, {0.03f, 0.028f, 0.17f}, f);
      b.Rod("Barrel", 0, 0.035f, 0.41f, end, 0.01f, p.steel);
      b.Box("FrontPost", {0, 0.065f, end - 0.05f}, {0.012f, 0.05f, 0.02f}, p.steel);
      b.Rod("MuzzleNut", 0, 0.035f, end - 0.03f, end, 0.014f, p.steel);
      b.Box("Stock", {0, 0.0f, -0.19f}, {0.045f, 0.09f, 0.28f}, f, {-9, 0, 0});
      b.Box("StockHeel", {0, -0.02f, -0.33f}, {0.047f, 0.13f, 0.03f}, f, {-9, 0, 0});
      b.Box("RearSight", {0, 0.088f, 0.2f}, {0.03f, 0.018f, 0.05f}, p.steel);
      break;
    }
    case 2: {  // SCAR-L: tan, tall upper with a full-length rail, folding stock, red dot
      b.Box("Upper", {0, 0.05f, 0.17f}, {0.052f, 0.06f, 0.5f}, f);
      b.Box("Rail", {0, 0.085f, 0.17f}, {0.024f, 0.012f, 0.5f}, p.polymer);
      b.Box("Lower", {0, 0.005f, 0.08f}, {0.046f, 0.04f, 0.2f}, p.polymer);
      Grip(b, p.polymer);
      Magazine(b, 0.15f, 0.18f, 10, {0.028f, 0, 0.065f}, f);
      b.Box("SideRail", {0.03f, 0.045f, 0.34f}, {0.01f, 0.02f, 0.14f}, p.polymer);
      b.Rod("Barrel", 0, 0.04f, 0.42f, end, 0.011f, p.steel);
      b.Rod("FlashHider", 0, 0.04f, end - 0.05f, end, 0.015f, p.polymer);
      b.Box("Stock", {0, 0.035f, -0.18f}, {0.04f, 0.075f, 0.26f}, f);
      b.Box("CheekRest", {0, 0.078f, -0.17f}, {0.042f, 0.016f, 0.14f}, p.polymer);
      b.Box("Butt", {0, 0.02f, -0.31f}, {0.045f, 0.12f, 0.03f}, p.polymer);
      break;
    }
    case 3: {  // M416: black, carry rail, buffer tube with a sliding stock, long rail handguard
      b.Box("Upper", {0, 0.05f, 0.1f}, {0.046f, 0.05f, 0.3f}, p.polymer);
      b.Box("Rail", {0, 0.082f, 0.2f}, {0.024f, 0.012f, 0.52f}, p.steel);
      b.Box("MagWell", {0, 0.0f, 0.12f}, {0.044f, 0.05f, 0.14f}, f);
      Grip(b, f);
      Magazine(b, 0.14f, 0.19f, 14, {0.026f, 0, 0.062f}, f);
      b.Box("Handguard", {0, 0.045f, 0.35f}, {0.055f, 0.058f, 0.2f}, f);
      for (float x : {-0.031f, 0.031f})
        b.Box("HandguardRail", {x, 0.045f, 0.35f}, {0.008f, 0.016f, 0.2f}, p.steel);
      b.Rod("Barrel", 0, 0.04f, 0.45f, end, 0.011f, p.steel);
      b.Rod("Compensator", 0, 0.04f, end - 0.045f, end, 0.014f, p.steel);
      b.Rod("BufferTube", 0, 0.04f, -0.24f, -0.03f, 0.016f, p.steel);
      b.Box("Stock", {0, 0.025f, -0.25f}, {0.042f, 0.08f, 0.13f}, f, {-4, 0, 0});
      b.Box("Butt", {0, 0.015f, -0.32f}, {0.045f, 0.12f, 0.025f}, p.polymer);
      break;
    }
    case 4: {  // CZ 805: olive, squared upper, skeleton stock, transparent-grey magazine
      b.Box("Upper", {0, 0.05f, 0.14f}, {0.054f, 0.062f, 0.42f}, f);
      b.Box("Rail", {0, 0.086f, 0.14f}, {0.022f, 0.012f, 0.42f}, p.polymer);
      b.Box("Lower", {0, 0.002f, 0.08f}, {0.05f, 0.05f, 0.2f}, p.polymer);
      Grip(b, p.polymer);
      Magazine(b, 0.15f, 0.18f, 12, {0.028f, 0, 0.064f}, p.grey);
      b.Box("Vents", {0, 0.03f, 0.3f}, {0.058f, 0.02f, 0.1f}, p.polymer);
      b.Rod("Barrel", 0, 0.045f, 0.35f, end, 0.012f, p.steel);
      b.Rod("Muzzle", 0, 0.045f, end - 0.06f, end, 0.016f, p.polymer);
      b.Box("StockTop", {0, 0.06f, -0.18f}, {0.03f, 0.02f, 0.26f}, f);
      b.Box("StockBottom", {0, -0.02f, -0.2f}, {0.03f, 0.018f, 0.22f}, f, {-10, 0, 0});
      b.Box("Butt", {0, 0.02f, -0.31f}, {0.045f, 0.12f, 0.03f}, p.polymer);
      break;
    }
    case 5: {  // AS50: heavy grey receiver, thick barrel with a big brake, box magazine, bipod
      b.Box("Receiver", {0, 0.04f, 0.12f}, {0.07f, 0.08f, 0.5f}, f);
      b.Box("Rail", {0, 0.085f, 0.1f}, {0.026f, 0.012f, 0.36f}, p.steel);
      Grip(b, p.polymer);
      b.Box("Magazine", {0, -0.05f, 0.17f}, {0.05f, 0.1f, 0.1f}, p.steel);
      b.Rod("Barrel", 0, 0.04f, 0.37f, end - 0.07f, 0.017f, p.steel);
      b.Box("MuzzleBrake", {0, 0.04f, end - 0.035f}, {0.075f, 0.04f, 0.07f}, p.steel);
      b.Box("Stock", {0, 0.02f, -0.2f}, {0.05f, 0.1f, 0.28f}, f);
      b.Box("Butt", {0, 0.01f, -0.34f}, {0.055f, 0.14f, 0.04f}, p.polymer);
      b.Box("Monopod", {0, -0.06f, -0.26f}, {0.012f, 0.09f, 0.012f}, p.steel);
      for (float s : {-1.0f, 1.0f})
        b.Box("BipodLeg", {s * 0.035f, -0.04f, end - 0.3f}, {0.01f, 0.13f, 0.012f}, p.steel, {0, 0, s * 20});
      break;
    }
    case 6: {  // MSR: tan chassis, skeletal folding stock, long suppressor
      b.Box("Chassis", {0, 0.035f, 0.15f}, {0.058f, 0.065f, 0.56f}, f);
      b.Box("Action", {0, 0.07f, 0.08f}, {0.04f, 0.03f, 0.24f}, p.steel);
      b.Box("Bolt", {0.045f, 0.065f, 0.02f}, {0.04f, 0.01f, 0.01f}, p.steel);
      Grip(b, p.polymer);
      b.Box("Magazine", {0, -0.04f, 0.15f}, {0.03f, 0.07f, 0.08f}, p.polymer);
      b.Rod("Barrel", 0, 0.04f, 0.43f, end - 0.2f, 0.012f, p.steel);
      b.Rod("Suppressor", 0, 0.04f, end - 0.2f, end, 0.02f, p.polymer);
      b.Box("StockUpper", {0, 0.06f, -0.2f}, {0.03f, 0.02f, 0.3f}, f);
      b.Box("StockLower", {0, -0.03f, -0.22f}, {0.03f, 0.02f, 0.26f}, f, {-8, 0, 0});
      b.Box("Butt", {0, 0.015f, -0.35f}, {0.045f, 0.13f, 0.03f}, p.polymer);
      break;
    }
    case 7: {  // M24: olive sporter stock with a long fore-end, bolt handle, slim barrel
      b.Box("Action", {0, 0.06f, 0.08f}, {0.04f, 0.035f, 0.24f}, p.steel);
      b.Box("Bolt", {0.045f, 0.058f, 0.01f}, {0.05f, 0.01f, 0.01f}, p.steel);
      b.Rod("BoltKnob", 0.07f, 0.058f, 0.0f, 0.02f, 0.01f, p.steel);
      b.Box("Forend", {0, 0.02f, 0.3f}, {0.05f, 0.055f, 0.3f}, f);
      b.Box("Stock", {0, 0.025f, 0.04f}, {0.05f, 0.06f, 0.2f}, f);
      b.Box("Wrist", {0, -0.03f, -0.06f}, {0.04f, 0.07f, 0.12f}, f, {-25, 0, 0});
      b.Box("Butt", {0, -0.0f, -0.22f}, {0.046f, 0.12f, 0.26f}, f, {-6, 0, 0});
      b.Box("Buttpad", {0, -0.01f, -0.355f}, {0.048f, 0.13f, 0.02f}, p.polymer, {-6, 0, 0});
      b.Box("TriggerGuard", {0, -0.02f, 0.045f}, {0.012f, 0.008f, 0.07f}, p.steel);
      b.Box("Magazine", {0, -0.02f, 0.13f}, {0.03f, 0.03f, 0.07f}, p.steel);
      b.Rod("Barrel", 0, 0.05f, 0.2f, end, 0.011f, p.steel);
      break;
    }
    default: {  // AWM: olive thumbhole stock, fluted barrel with a muzzle brake, big scope
      b.Box("Chassis", {0, 0.03f, 0.16f}, {0.062f, 0.07f, 0.5f}, f);
      b.Box("Action", {0, 0.07f, 0.08f}, {0.042f, 0.035f, 0.24f}, p.steel);
      b.Box("Bolt", {0.046f, 0.066f, 0.02f}, {0.045f, 0.012f, 0.012f}, p.steel);
      b.Rod("BoltKnob", 0.07f, 0.066f, 0.01f, 0.03f, 0.011f, p.steel);
      Grip(b, f, -8);
      b.Box("Magazine", {0, -0.035f, 0.15f}, {0.032f, 0.06f, 0.09f}, p.steel);
      b.Rod("Barrel", 0, 0.045f, 0.41f, end - 0.06f, 0.014f, p.steel);
      for (float a : {0.0f, 120.0f, 240.0f}) {
        const float r = a * Engine::Math::Deg2Rad;
        b.Box("Flute", {std::cos(r) * 0.013f, 0.045f + std::sin(r) * 0.013f, 0.55f}, {0.006f, 0.006f, 0.16f},
              p.polymer);
      }
      b.Box("MuzzleBrake", {0, 0.045f, end - 0.03f}, {0.045f, 0.03f, 0.06f}, p.steel);
      b.Box("StockTop", {0, 0.045f, -0.2f}, {0.05f, 0.045f, 0.3f}, f);
      b.Box("StockBottom", {0, -0.05f, -0.24f}, {0.05f, 0.035f, 0.22f}, f);
      b.Box("Butt", {0, 0.0f, -0.36f}, {0.055f, 0.15f, 0.035f}, p.polymer);
      for (float s : {-1.0f, 1.0f})
        b.Box("BipodLeg", {s * 0.03f, -0.05f, end - 0.34f}, {0.01f, 0.14f, 0.012f}, p.steel,
              {-25, 0, s * 15});
      break;
    }
  }
  Sights(b, scope, end - 0.06f);
}

// One turn about the vertical every four seconds, lying on its side as WeaponRest lays it.
std::shared_ptr<const Engine::AnimatorController> LyingSpinController() {
  static const std::shared_ptr<const Engine::AnimatorController> controller = [] {
    auto clip = std::make_shared<Engine::AnimationClip>("LyingSpin", 4.0f, true);
    clip->Curve("", Engine::CurveInterpolation::Linear);
    for (int quarter = 0; quarter <= 4; ++quarter)
      clip->AddRotationKey("", static_cast<float>(quarter), Engine::Vec3(0, 90.0f * quarter, 90));
    auto c = std::make_shared<Engine::AnimatorController>("LyingWeapon");
    c->AddState(0, "Spin", Engine::Motion::Clip(clip));
    return c;
  }();
  return controller;
}

}  // namespace

WeaponScope DefaultScope(int catalogueIndex) {
  static constexpr WeaponScope scopes[WeaponCount] = {
      WeaponScope::Iron,    WeaponScope::Iron,    WeaponScope::RedDot,
      WeaponScope::Holo,    WeaponScope::RedDot,  WeaponScope::Scope8x,
      WeaponScope::Scope4x, WeaponScope::Scope4x, WeaponScope::Scope8x};
  if (catalogueIndex < 0 || catalogueIndex >= WeaponCount) return WeaponScope::Iron;
  return scopes[catalogueIndex];
}

Engine::GameObject* BuildWeaponModel(int catalogueIndex, Engine::Transform* parent, const WeaponLook& look) {
  if (catalogueIndex < 0 || catalogueIndex >= WeaponCount) return nullptr;
  Engine::GameObject* model =
      Engine::GameObject::Create(WeaponCatalogue()[static_cast<size_t>(catalogueIndex)].tag);
  if (parent) model->GetTransform().SetParent(parent, false);
  BuildModel(*model, catalogueIndex, look);
  return model;
}

PlayerWeapon* BuildWeapon(int catalogueIndex, Engine::Transform* parent, bool carried) {
  if (catalogueIndex < 0 || catalogueIndex >= WeaponCount) return nullptr;
  const WeaponStats& stats = WeaponCatalogue()[static_cast<size_t>(catalogueIndex)];
  Engine::GameObject* weapon = Engine::GameObject::Create(stats.tag);
  weapon->SetTag(stats.tag);
  if (parent) weapon->GetTransform().SetParent(parent, false);
  BuildModel(*weapon, catalogueIndex, WeaponLook{});

  Engine::GameObject* muzzle = Node(*weapon, "Muzzle", {0, 0.04f, BarrelEnd(stats) + 0.02f});
  auto* flash = muzzle->AddComponent<Engine::ParticleSystem>(Engine::ParticlePresets::MuzzleFlash(),
                                                             static_cast<uint32_t>(31 + catalogueIndex));
  flash->settings.playOnAwake = false;
  // The left hand's wrist under the front of the receiver, just ahead of the magazine: the hold poses
  // bring it within the left arm's 52 cm from the shoulder, so the hand closes on it.
  // Turned as the rig's own grip is (the hand's fingers, its -y, along the barrel, +z): left
  // unturned, the hand hung straight down from the wrist under the receiver, its fist below the
  // weapon.
  Engine::GameObject* grip = Node(*weapon, "LeftHandIk", {0, -0.02f, 0.24f});
  grip->GetTransform().SetLocalRotation(Engine::AnimEuler({-90, 0, 0}));

  Engine::GameObject* fireSound = Node(*weapon, "FireSound", {0, 0.04f, BarrelEnd(stats)});
  auto* fire = fireSound->AddComponent<Engine::AudioSource>();
  fire->SetClip(Engine::Sounds::Get(stats.shotSound));
  fire->SetSpatialBlend(1);
  fire->SetPausesWithTimeScale(true);
  Engine::GameObject* idleSound = Node(*weapon, "IdleSound", {0, 0, 0});
  auto* idle = idleSound->AddComponent<Engine::AudioSource>();
  idle->SetClip(Engine::Sounds::Get("Weapon_Empty"));
  idle->SetSpatialBlend(1);

  auto* w = weapon->AddComponent<PlayerWeapon>();
  w->BulletTemplate = BulletTemplateName(stats);
  w->BulletPosition = muzzle;
  w->MagCapacity = stats.magCapacity;
  w->BulletsInMag = stats.magCapacity;
  w->BulletsAmount = stats.reserve;
  w->ShootFrequency = stats.shootFrequency;
  w->MinDeviationAlongY = stats.minKick;
  w->MaxDeviationAlongY = stats.maxKick;
  w->DeviationAlongX = stats.sideKick;
  w->CameraShakeForce = stats.shake;
  w->FireSound = fire;
  w->IdleSound = idle;
  w->FireParticleSystem = flash;
  w->LeftHandIk = grip;
  w->ScopeSettings.FieldOfView = stats.aimFieldOfView;
  w->ScopeSettings.IsFPS = stats.kind == WeaponClass::Sniper;
  w->ValidateSettings();

  // The pick-up volume: off while carried, on while the weapon lies in the world. It sits on the
  // layer ray queries skip, so aim rays and bullets never stop at a lying weapon.
  weapon->SetLayer(Engine::LayerMask::IgnoreRaycast);
  auto* trigger = weapon->AddComponent<Engine::SphereCollider>();
  trigger->SetIsTrigger(true);
  trigger->SetRadius(0.9f);
  trigger->SetCenter({0, 0, 0.2f});
  trigger->SetEnabled(!carried);
  auto* pickUp = weapon->AddComponent<Gunward::WeaponPickUp>();
  if (carried && parent) pickUp->parentBone = &parent->GetGameObject();
  // Lying in the level it turns slowly on the spot at twice its carried size, so it is seen from
  // afar; in the hand neither. Added before the rest, so a drop has it at full size before it is
  // settled onto the floor.
  auto* spin = weapon->AddComponent<Engine::Animator>();
  spin->SetController(LyingSpinController());
  spin->SetEnabled(!carried);
  weapon->AddComponent<Gunward::WeaponPickUpAdditional>();
  if (!carried) weapon->GetTransform().SetLocalScale(Engine::Vec3(2, 2, 2));
  weapon->AddComponent<WeaponRest>();
  return w;
}

}  // namespace Content
