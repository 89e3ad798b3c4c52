// The showcase scene's yard: ground, props, lighting, effects and the circling camera.
#include "content/showcase/showcase_scene.h"

#include "content/rig/showcase_walker.h"
#include "content/showcase/showcase_panel.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/decals.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"

#include <cmath>

namespace Content {
namespace {

using namespace Engine;

MaterialPtr Surface(SurfaceKind kind, Vec2 tiles, Color tint = Color::White(), uint32_t seed = 1) {
  auto m = std::make_shared<Material>(tint, TextureGen::Surface(kind, 256, seed));
  m->textureScale = tiles;
  return m;
}

GameObject* Prop(const char* name, MeshPtr mesh, MaterialPtr material, Vec3 position, Vec3 euler = {0, 0, 0},
                 Vec3 scale = {1, 1, 1}) {
  GameObject* go = GameObject::Create(name);
  go->GetTransform().SetPosition(position);
  go->GetTransform().SetEulerAngles(euler);
  go->GetTransform().SetLocalScale(scale);
  go->AddComponent<MeshRenderer>(std::move(mesh), std::move(material));
  return go;
}

// Circles the yard slowly in game time, always looking at its middle.
class OrbitCamera : public Component {
 public:
  Vec3 target{0, 1.0f, 1.0f};
  float radius = 14.0f;
  float height = 5.5f;
  float degreesPerSecond = 6.0f;
  float startAngle = -140.0f;

  void Start() override { Place(); }
  void LateUpdate() override { Place(); }

 private:
  void Place() {
    const float a = (startAngle + degreesPerSecond * Time::GameTime()) * Math::Deg2Rad;
    Transform& t = GetTransform();
    t.SetPosition(target + Vec3(std::sin(a) * radius, height, std::cos(a) * radius));
    t.LookAt(target);
  }
};

// Lays the yard's marks when the scene starts (decals are cleared when a scene loads).
class YardMarks : public Component {
 public:
  void Start() override {
    const Vec3 holes[] = {{-1.2f, 1.4f, 4.75f},
                          {-0.8f, 1.1f, 4.75f},
                          {-1.0f, 1.7f, 4.75f},
                          {0.3f, 1.2f, 4.75f},
                          {1.5f, 0.9f, 4.75f}};
    for (Vec3 p : holes) Decals::Spawn(p, {0, 0, -1}, DecalKind::BulletHole, 0.18f, 1e6f);
    Decals::Spawn({3.2f, 0.01f, -2.5f}, {0, 1, 0}, DecalKind::Scorch, 2.6f, 1e6f);
    Decals::Spawn({-2.6f, 0.01f, 1.4f}, {0, 1, 0}, DecalKind::Blood, 0.9f, 1e6f);
  }
};

// Keeps the dummy's bar moving so it reads as a live health bar.
class DummyHealth : public Component {
 public:
  void Update() override {
    if (auto* bar = GetComponent<WorldBar>()) bar->fill = 0.55f + 0.4f * std::sin(Time::GameTime() * 0.8f);
  }
};

void Lighting() {
  RenderSettings::Reset();
  RenderSettings& rs = RenderSettings::Current();
  rs.skyTop = {0.24f, 0.45f, 0.78f};
  rs.skyHorizon = {0.70f, 0.78f, 0.86f};
  rs.skyGround = rs.skyHorizon;  // haze beyond the end of the ground
  rs.fogColor = rs.skyHorizon;
  rs.fogDensity = 0.0055f;
  rs.ambientSky = {0.44f, 0.50f, 0.60f};
  rs.ambientGround = {0.30f, 0.27f, 0.22f};
  rs.shadowDistance = 45.0f;

  GameObject* sun = GameObject::Create("Sun");
  sun->GetTransform().SetEulerAngles({42, -38, 0});
  Light* light = sun->AddComponent<Light>();
  light->color = {1.0f, 0.95f, 0.86f};
  light->intensity = 1.15f;
  light->shadowStrength = 0.9f;
}

// Flat ground receives shadows but casts none (it would only fill the shadow map).
void NoShadowCasting(GameObject* go) {
  go->GetComponent<MeshRenderer>()->castShadows = false;
}

void Ground() {
  NoShadowCasting(
      Prop("Grass", Meshes::Plane({600, 600}, 16), Surface(SurfaceKind::Grass, {150, 150}), {0, 0, 0}));
  Prop("Pad", Meshes::Box({16, 0.1f, 14}), Surface(SurfaceKind::Concrete, {4, 3.5f}, {0.8f, 0.8f, 0.78f}),
       {0, 0.05f, 0});
  NoShadowCasting(Prop("Road", Meshes::Box({6, 0.04f, 600}), Surface(SurfaceKind::Asphalt, {1.5f, 150}),
                       {-12, 0.02f, 0}));
  NoShadowCasting(Prop("Verge", Meshes::Box({1, 0.06f, 600}), Surface(SurfaceKind::Dirt, {0.25f, 150}),
                       {-8.5f, 0.03f, 0}));
}

void Props() {
  auto wood = Surface(SurfaceKind::Wood, {1, 1}, {1.0f, 0.95f, 0.9f});
  auto darkWood = Surface(SurfaceKind::Wood, {1, 1}, {0.75f, 0.7f, 0.65f}, 2);
  auto crate = Meshes::Primitive(PrimitiveType::Cube);
  Prop("Crate", crate, wood, {2.0f, 0.6f, 1.0f}, {0, 12, 0});
  Prop("Crate", crate, darkWood, {3.2f, 0.6f, 1.4f}, {0, -8, 0});
  Prop("Crate", crate, wood, {2.6f, 1.6f, 1.2f}, {0, 30, 0});
  Prop("Crate", crate, darkWood, {-3.5f, 0.6f, -1.0f}, {0, 45, 0});

  // A brick wall with bullet holes, and concrete barriers in front of it.
  Prop("Wall", Meshes::Box({6, 2.6f, 0.4f}, {0.5f, 0.5f}), Surface(SurfaceKind::Brick, {1, 1}),
       {0, 1.4f, 5.0f});
  auto barrier = Surface(SurfaceKind::Concrete, {1, 0.5f}, {0.72f, 0.72f, 0.70f}, 3);
  Prop("Barrier", Meshes::Box({2.0f, 0.9f, 0.5f}), barrier, {-4.5f, 0.55f, 2.8f}, {0, 20, 0});
  Prop("Barrier", Meshes::Box({2.0f, 0.9f, 0.5f}), barrier, {5.2f, 0.55f, 3.3f}, {0, -15, 0});

  // A shipping container and oil drums.
  auto container = Surface(SurfaceKind::Metal, {2, 1}, {0.46f, 0.64f, 0.52f});
  Prop("Container", Meshes::Box({6, 2.6f, 2.5f}, {0.35f, 0.35f}), container, {6.5f, 1.4f, -4.0f}, {0, 75, 0});
  auto drum =
      std::make_shared<Material>(Color{0.62f, 0.14f, 0.10f}, TextureGen::Surface(SurfaceKind::Metal, 128));
  drum->specular = 0.5f;
  drum->smoothness = 0.6f;
  auto drumMesh = Meshes::Cylinder(0.3f, 0.9f, 20);
  Prop("Drum", drumMesh, drum, {-1.5f, 0.55f, 3.9f});
  Prop("Drum", drumMesh, drum, {-0.8f, 0.55f, 4.1f});
  Prop("Drum", drumMesh, drum, {3.2f, 0.35f, -2.5f}, {90, 30, 0});

  // Sandbag ring around a camo-covered ammunition box.
  auto sand = Surface(SurfaceKind::Sand, {1, 1}, {0.9f, 0.85f, 0.75f});
  auto bag = Meshes::Capsule(0.22f, 0.9f, 12, 4);
  for (int i = 0; i < 9; ++i) {
    const float a = (static_cast<float>(i) / 9.0f * 300.0f - 150.0f) * Math::Deg2Rad;
    Prop("Sandbag", bag, sand, {-5.0f + std::sin(a) * 1.6f, 0.3f, -4.0f + std::cos(a) * 1.6f},
         {0, a * Math::Rad2Deg + 90.0f, 90});
  }
  Prop("AmmoBox", Meshes::Box({0.9f, 0.5f, 0.5f}), Surface(SurfaceKind::Camo, {1, 1}), {-5.0f, 0.35f, -4.0f},
       {0, 20, 0});
}

void Effects() {
  // A drum fire: flames and the smoke above them.
  GameObject* fire = GameObject::Create("DrumFire");
  fire->GetTransform().SetPosition({-1.5f, 1.05f, 3.9f});
  fire->GetTransform().SetEulerAngles({-90, 0, 0});  // forward points up
  ParticleSettings flames = ParticlePresets::Explosion();
  flames.looping = true;
  flames.duration = 1.0f;
  flames.bursts[0] = {};
  flames.rate = 30;
  flames.lifetime = {0.35f, 0.7f};
  flames.speed = {0.8f, 1.6f};
  flames.size = {0.25f, 0.45f};
  flames.endSize = 0.4f;
  flames.shape = ParticleShape::Cone;
  flames.coneAngle = 12;
  flames.radius = 0.18f;
  flames.drag = 0.5f;
  fire->AddComponent<ParticleSystem>(flames, 11);
  GameObject* smoke = GameObject::Create("DrumSmoke");
  smoke->GetTransform().SetPosition({-1.5f, 1.7f, 3.9f});
  smoke->GetTransform().SetEulerAngles({-90, 0, 0});
  smoke->AddComponent<ParticleSystem>(ParticlePresets::Smoke(), 12);

  // A grenade's arc from the pad's edge toward the crates.
  GameObject* arc = GameObject::Create("GrenadeArc");
  auto* line = arc->AddComponent<LineRenderer>();
  const Vec3 from{-3.0f, 1.5f, -3.0f};
  const Vec3 velocity{4.2f, 4.5f, 3.4f};
  for (int i = 0; i <= 24; ++i) {
    const float t = static_cast<float>(i) * 0.045f;
    line->positions.push_back(from + velocity * t + Vec3(0, -4.905f * t * t, 0));
  }
  line->startWidth = 0.06f;
  line->endWidth = 0.03f;
  line->startColor = {1.0f, 0.85f, 0.3f, 0.9f};
  line->endColor = {1.0f, 0.4f, 0.1f, 0.4f};
  line->additive = true;

  GameObject* marks = GameObject::Create("YardMarks");
  marks->AddComponent<YardMarks>();
}

void TargetDummy() {
  // A training dummy on a post with a health bar over its head.
  auto camo = Surface(SurfaceKind::Camo, {1, 1});
  auto post =
      std::make_shared<Material>(Color{0.45f, 0.32f, 0.2f}, TextureGen::Surface(SurfaceKind::Wood, 128));
  GameObject* dummy = Prop("Dummy", Meshes::Capsule(0.3f, 1.2f), camo, {0.5f, 1.3f, 2.6f});
  Prop("DummyHead", Meshes::Sphere(0.18f), camo, {0.5f, 2.1f, 2.6f});
  Prop("DummyPost", Meshes::Cylinder(0.05f, 0.8f, 10), post, {0.5f, 0.4f, 2.6f});
  auto* bar = dummy->AddComponent<WorldBar>();
  bar->offset = {0, 1.15f, 0};
  bar->size = {0.8f, 0.09f};
  dummy->AddComponent<DummyHealth>();
}

void CameraRig() {
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  Camera* camera = cam->AddComponent<Camera>();
  camera->fieldOfView = 55.0f;
  camera->farClipPlane = 600.0f;
  cam->AddComponent<OrbitCamera>();
}

}  // namespace

void BuildShowcaseScene(Engine::SceneBuild& build) {
  build.Do(Lighting);
  build.Do(Ground);
  build.Do(Props);
  build.Do(Effects);
  build.Do(TargetDummy);
  build.Do(CameraRig);
  build.Do([] { BuildShowcasePanel(); });
  build.Do([] { BuildShowcaseWalker(); });
}

}  // namespace Content
