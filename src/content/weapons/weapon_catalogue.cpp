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

struct Paint {
  Engine::MaterialPtr body, dark, wood, lens;
};

const Paint& WeaponPaint() {
  static const Paint paint = [] {
    Paint p;
    p.body = std::make_shared<Engine::Material>(
        Engine::Color{0.22f, 0.23f, 0.24f}, Engine::TextureGen::Surface(Engine::SurfaceKind::Metal, 64, 7));
    p.body->specular = 0.5f;
    p.dark = std::make_shared<Engine::Material>(Engine::Color{0.09f, 0.09f, 0.10f});
    p.dark->specular = 0.4f;
    p.wood = std::make_shared<Engine::Material>(
        Engine::Color{0.55f, 0.33f, 0.17f}, Engine::TextureGen::Surface(Engine::SurfaceKind::Wood, 64, 5));
    p.lens = std::make_shared<Engine::Material>(Engine::Color{0.2f, 0.35f, 0.5f});
    p.lens->specular = 0.9f;
    return p;
  }();
  return paint;
}

Engine::GameObject* Part(Engine::GameObject& weapon, const char* name, Engine::MeshPtr mesh,
                         const Engine::MaterialPtr& material, Vec3 position, Vec3 euler = {0, 0, 0}) {
  Engine::GameObject* part = Engine::GameObject::Create(name);
  part->GetTransform().SetParent(&weapon.GetTransform(), false);
  part->GetTransform().SetLocalPosition(position);
  part->GetTransform().SetLocalEulerAngles(euler);
  part->AddComponent<Engine::MeshRenderer>(std::move(mesh), material);
  return part;
}

Engine::GameObject* Node(Engine::GameObject& weapon, const char* name, Vec3 position) {
  Engine::GameObject* node = Engine::GameObject::Create(name);
  node->GetTransform().SetParent(&weapon.GetTransform(), false);
  node->GetTransform().SetLocalPosition(position);
  return node;
}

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

// The model: receiver, barrel, stock, grip, magazine and sights, from a few boxes and cylinders.
void BuildModel(Engine::GameObject& weapon, const WeaponStats& stats, int index) {
  using namespace Engine::Meshes;
  const Paint& paint = WeaponPaint();
  const float end = BarrelEnd(stats);
  const bool sniper = stats.kind == WeaponClass::Sniper;
  const bool woodStock = index == 1 || index == 7;  // the AK47 and the M24 wear wood
  Part(weapon, "Receiver", Box({0.06f, 0.09f, 0.42f}), paint.body, {0, 0.02f, 0.12f});
  Part(weapon, "Barrel", Cylinder(sniper ? 0.016f : 0.012f, end - 0.3f, 10), paint.dark,
       {0, 0.04f, 0.33f + (end - 0.3f) * 0.5f}, {90, 0, 0});
  Part(weapon, "Stock", Box({0.05f, 0.1f, 0.26f}), woodStock ? paint.wood : paint.body, {0, 0.0f, -0.2f});
  Part(weapon, "Grip", Box({0.04f, 0.11f, 0.05f}), paint.dark, {0, -0.07f, 0.0f}, {-15, 0, 0});
  Part(weapon, "Handguard", Box({0.065f, 0.07f, 0.2f}), woodStock ? paint.wood : paint.dark,
       {0, 0.02f, 0.36f});
  if (index == 1)  // the AK's curved magazine leans forward
    Part(weapon, "Magazine", Box({0.035f, 0.18f, 0.07f}), paint.dark, {0, -0.1f, 0.2f}, {-20, 0, 0});
  else if (stats.magCapacity >= 10)
    Part(weapon, "Magazine", Box({0.035f, 0.16f, 0.06f}), paint.dark, {0, -0.09f, 0.18f});
  else
    Part(weapon, "Magazine", Box({0.04f, 0.06f, 0.08f}), paint.dark, {0, -0.05f, 0.16f});
  if (sniper) {
    Part(weapon, "Scope", Cylinder(0.022f, 0.3f, 12), paint.dark, {0, 0.1f, 0.12f}, {90, 0, 0});
    Part(weapon, "ScopeLens", Cylinder(0.024f, 0.01f, 12), paint.lens, {0, 0.1f, 0.27f}, {90, 0, 0});
    Part(weapon, "Bipod", Box({0.12f, 0.012f, 0.012f}), paint.dark, {0, -0.01f, end - 0.25f});
  } else {
    Part(weapon, "Sight", Box({0.03f, 0.04f, 0.08f}), paint.dark, {0, 0.085f, 0.12f});
  }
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

PlayerWeapon* BuildWeapon(int catalogueIndex, Engine::Transform* parent, bool carried) {
  if (catalogueIndex < 0 || catalogueIndex >= WeaponCount) return nullptr;
  const WeaponStats& stats = WeaponCatalogue()[static_cast<size_t>(catalogueIndex)];
  Engine::GameObject* weapon = Engine::GameObject::Create(stats.tag);
  weapon->SetTag(stats.tag);
  if (parent) weapon->GetTransform().SetParent(parent, false);
  BuildModel(*weapon, stats, catalogueIndex);

  Engine::GameObject* muzzle = Node(*weapon, "Muzzle", {0, 0.04f, BarrelEnd(stats) + 0.02f});
  auto* flash = muzzle->AddComponent<Engine::ParticleSystem>(Engine::ParticlePresets::MuzzleFlash(),
                                                             static_cast<uint32_t>(31 + catalogueIndex));
  flash->settings.playOnAwake = false;
  // The left hand's wrist under the front of the receiver, just ahead of the magazine: the hold poses
  // bring it within the left arm's 52 cm from the shoulder, so the hand closes on it.
  Engine::GameObject* grip = Node(*weapon, "LeftHandIk", {0, -0.02f, 0.24f});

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
