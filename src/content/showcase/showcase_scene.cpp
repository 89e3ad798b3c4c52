// The look scene: the game's own art in a sunlit yard. A line-up of the player, a soldier and a
// zombie; the nine weapons on a stand; a house front of the level materials; cover, a drum fire, marks and
// a grenade blast going off every few seconds; a walking soldier. The camera cuts between fixed
// shots, each held for ShotSeconds (see Shots below), so a screenshot at a given frame always shows
// the same view.
#include "content/showcase/showcase_scene.h"

#include "content/rig/humanoid_rig.h"
#include "content/rig/showcase_walker.h"
#include "content/weapons/weapon_catalogue.h"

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

#include <array>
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

// The camera's shots: where it stands, what it looks at, its field of view.
struct Shot {
  Vec3 eye, target;
  float fieldOfView;
};
constexpr float ShotSeconds = 4.0f;
constexpr std::array<Shot, 8> Shots{{
    {{0.0f, 1.55f, -4.6f}, {0.0f, 1.1f, 0.0f}, 45},     // 0 the line-up, full figures
    {{-1.2f, 1.62f, -1.05f}, {-1.2f, 1.5f, 0.0f}, 40},  // 1 the player's face and gear
    {{1.2f, 1.62f, -1.05f}, {1.2f, 1.5f, 0.0f}, 40},    // 2 the zombie's face
    {{0.0f, 1.6f, -30.0f}, {0.0f, 1.0f, 0.0f}, 12},     // 3 the line-up from 30 m
    {{6.0f, 1.55f, -2.3f}, {6.0f, 1.05f, 0.6f}, 52},    // 4 the weapon stand
    {{-6.5f, 1.6f, -2.2f}, {-6.5f, 1.2f, 3.0f}, 60},    // 5 the house front of the materials
    {{-2.5f, 5.0f, -13.0f}, {1.0f, 0.8f, 4.0f}, 55},    // 6 the yard with the blast
    {{1.2f, 1.62f, -3.0f}, {1.2f, 1.2f, 0.0f}, 40},     // 7 the soldier's back and pack
}};

// Cuts between the shots in game time.
class ShotCamera : public Component {
 public:
  void LateUpdate() override {
    const auto index = static_cast<size_t>(Time::GameTime() / ShotSeconds) % Shots.size();
    const Shot& s = Shots[index];
    if (index == 7) {  // the soldier seen from behind
      GetTransform().SetPosition({1.2f, 1.62f, 3.2f});
      GetTransform().LookAt({1.2f, 1.2f, 0.0f});
    } else {
      GetTransform().SetPosition(s.eye);
      GetTransform().LookAt(s.target);
    }
    if (auto* camera = GetComponent<Camera>()) camera->fieldOfView = s.fieldOfView;
  }
};

// Holds a character in one pose: animator parameters set once, the left hand on the weapon's grip.
class Poser : public Component {
 public:
  bool player = false;  // the player's controller: armed, aiming or not
  bool aiming = false;
  bool holdsWeapon = false;  // the left hand on the weapon's grip
  void Start() override {
    animator_ = GetComponent<Animator>();
    if (!animator_ || !player) return;
    animator_->SetInteger("WeaponMode", 0);
    animator_->SetBool("IsAiming", aiming);
    animator_->SetFloat("Forward", 0);
  }
  void OnAnimatorIK(int) override {
    if (animator_ && holdsWeapon) HoldGripWithLeftHand(*animator_, GetTransform());
  }

 private:
  Animator* animator_ = nullptr;
};

// Sets off a grenade blast every few seconds: fireball, smoke, flying debris and a scorch mark.
class Blast : public Component {
 public:
  float every = 4.0f;
  void Update() override {
    const float t = Time::GameTime();
    if (std::floor(t / every) != std::floor(last_ / every) || first_) {
      first_ = false;
      for (ParticleSystem* p : effects_) p->Play();
      Decals::Spawn(GetTransform().Position() + Vec3(0, 0.01f, 0), {0, 1, 0}, DecalKind::Scorch, 2.4f, 12.0f);
    }
    last_ = t;
  }
  void Start() override { GetGameObject().GetComponentsInChildren(effects_, true); }

 private:
  std::vector<ParticleSystem*> effects_;
  float last_ = 0;
  bool first_ = true;
};

// Lays the yard's marks when the scene starts (decals are cleared when a scene loads).
class YardMarks : public Component {
 public:
  void Start() override {
    const Vec3 holes[] = {{2.2f, 1.4f, 7.75f}, {2.6f, 1.1f, 7.75f}, {2.4f, 1.7f, 7.75f}, {3.3f, 1.2f, 7.75f}};
    for (Vec3 p : holes) Decals::Spawn(p, {0, 0, -1}, DecalKind::BulletHole, 0.16f, 1e6f);
    Decals::Spawn({1.6f, 0.11f, -0.8f}, {0, 1, 0}, DecalKind::Blood, 0.9f, 1e6f);
  }
};

void Lighting() {
  // Noon: the sun high and a little to the side; shadows under the cover, sides still readable.
  RenderSettings::Reset();
  RenderSettings& rs = RenderSettings::Current();
  rs.skyTop = {0.24f, 0.45f, 0.78f};
  rs.skyHorizon = {0.70f, 0.78f, 0.86f};
  rs.skyGround = rs.skyHorizon;
  rs.fogColor = rs.skyHorizon;
  rs.fogDensity = 0.0045f;
  rs.shadowDistance = 50.0f;
  GameObject* sun = GameObject::Create("Sun");
  sun->GetTransform().SetEulerAngles({58, -32, 0});
  Light* light = sun->AddComponent<Light>();
  light->color = {1.0f, 0.96f, 0.88f};
  light->intensity = 1.15f;
  light->shadowStrength = 0.9f;
}

void NoShadowCasting(GameObject* go) {
  go->GetComponent<MeshRenderer>()->castShadows = false;
}

void Ground() {
  NoShadowCasting(
      Prop("Grass", Meshes::Plane({600, 600}, 16), Surface(SurfaceKind::Grass, {150, 150}), {0, 0, 0}));
  NoShadowCasting(
      Prop("Pad", Meshes::Box({20, 0.1f, 16}), Surface(SurfaceKind::Concrete, {5, 4}), {0, 0.05f, 2}));
  NoShadowCasting(Prop("Road", Meshes::Box({6, 0.04f, 600}), Surface(SurfaceKind::Asphalt, {1.5f, 150}),
                       {-14, 0.02f, 0}));
  NoShadowCasting(Prop("Verge", Meshes::Box({1, 0.06f, 600}), Surface(SurfaceKind::Dirt, {0.25f, 150}),
                       {-10.5f, 0.03f, 0}));
  NoShadowCasting(Prop("SandPit", Meshes::Box({5, 0.08f, 4}), Surface(SurfaceKind::Sand, {1.5f, 1.2f}),
                       {6, 0.06f, 7.5f}));
}

// The level materials in place, as a street corner of a map shows them: a plastered house front on
// a brick plinth with a wooden door and shutters, a corrugated metal awning, a concrete step, and
// before it an asphalt path between a sand verge and a grass patch.
void HouseFront() {
  const Vec3 c{-6.5f, 0.1f, 3.3f};  // the middle of the front on the pad
  Prop("HouseFront", Meshes::Box({6.8f, 3.2f, 0.3f}, {0.5f, 0.5f}), Surface(SurfaceKind::Plaster, {1, 1}),
       c + Vec3(0, 1.6f, 0.1f));
  Prop("Plinth", Meshes::Box({6.9f, 0.7f, 0.36f}, {0.5f, 0.5f}), Surface(SurfaceKind::Brick, {1, 1}),
       c + Vec3(0, 0.35f, 0.08f));
  auto wood = Surface(SurfaceKind::Wood, {1, 1}, {0.78f, 0.62f, 0.48f}, 5);
  Prop("Door", Meshes::Box({1.0f, 2.1f, 0.08f}, {0.5f, 0.5f}), wood, c + Vec3(-1.6f, 1.12f, -0.1f));
  Prop("DoorStep", Meshes::Box({1.5f, 0.14f, 0.6f}, {0.5f, 0.5f}), Surface(SurfaceKind::Concrete, {1, 1}),
       c + Vec3(-1.6f, 0.07f, -0.32f));
  for (float x : {0.6f, 1.9f}) {
    Prop("Window", Meshes::Box({0.9f, 1.0f, 0.06f}), std::make_shared<Material>(Color{0.16f, 0.2f, 0.24f}),
         c + Vec3(x, 1.75f, -0.07f));
    for (float side : {-0.62f, 0.62f})
      Prop("Shutter", Meshes::Box({0.34f, 1.05f, 0.05f}, {0.5f, 0.5f}), wood,
           c + Vec3(x + side, 1.75f, -0.1f));
  }
  Prop("Awning", Meshes::Box({7.2f, 0.08f, 1.1f}, {0.5f, 0.5f}),
       Surface(SurfaceKind::Metal, {1, 1}, {0.6f, 0.64f, 0.66f}), c + Vec3(0, 3.0f, -0.45f), {-10, 0, 0});
  Prop("Path", Meshes::Box({6.8f, 0.02f, 1.4f}, {0.5f, 0.5f}), Surface(SurfaceKind::Asphalt, {1, 1}),
       c + Vec3(0, 0.01f, -1.4f));
  Prop("Verge", Meshes::Box({3.4f, 0.025f, 1.2f}, {0.5f, 0.5f}), Surface(SurfaceKind::Sand, {1, 1}),
       c + Vec3(-1.7f, 0.012f, -2.7f));
  Prop("Lawn", Meshes::Box({3.4f, 0.025f, 1.2f}, {0.5f, 0.5f}), Surface(SurfaceKind::Grass, {1, 1}),
       c + Vec3(1.7f, 0.012f, -2.7f));
}

void Cover() {
  // A brick wall with bullet holes, concrete barriers, sandbags, crates, drums and a container.
  Prop("Wall", Meshes::Box({6, 2.6f, 0.4f}, {0.5f, 0.5f}), Surface(SurfaceKind::Brick, {1, 1}),
       {2.5f, 1.4f, 8.0f});
  auto barrier = Surface(SurfaceKind::Concrete, {1, 0.5f}, {0.86f, 0.86f, 0.84f}, 3);
  Prop("Barrier", Meshes::Box({2.0f, 0.9f, 0.5f}), barrier, {-2.0f, 0.55f, 5.0f}, {0, 15, 0});
  auto wood = Surface(SurfaceKind::Wood, {1, 1});
  auto crate = Meshes::Box({1, 1, 1});
  Prop("Crate", crate, wood, {5.0f, 0.6f, 5.0f}, {0, 12, 0});
  Prop("Crate", crate, wood, {5.6f, 1.6f, 5.2f}, {0, 30, 0});
  auto container = Surface(SurfaceKind::Metal, {2, 1}, {0.46f, 0.64f, 0.52f});
  Prop("Container", Meshes::Box({6, 2.6f, 2.5f}, {0.35f, 0.35f}), container, {9.5f, 1.4f, 2.0f}, {0, 80, 0});
  auto drum =
      std::make_shared<Material>(Color{0.62f, 0.14f, 0.10f}, TextureGen::Surface(SurfaceKind::Metal, 128));
  drum->specular = 0.5f;
  drum->smoothness = 0.6f;
  auto drumMesh = Meshes::Cylinder(0.3f, 0.9f, 20);
  Prop("Drum", drumMesh, drum, {0.2f, 0.55f, 7.2f});
  Prop("Drum", drumMesh, drum, {0.9f, 0.55f, 7.4f});
  // Sandbags: flattened, stacked two high in a curve.
  auto sand = Surface(SurfaceKind::Sand, {1, 1}, {0.92f, 0.86f, 0.72f}, 5);
  auto bag = Meshes::Box({0.6f, 0.22f, 0.36f});
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 5; ++i) {
      const float a = (static_cast<float>(i) - 2.0f + (row ? 0.5f : 0.0f)) * 0.22f;
      Prop("Sandbag", bag, sand,
           {-4.5f + std::sin(a) * 3.0f, 0.21f + row * 0.22f, 8.5f - std::cos(a) * 3.0f + 3.0f},
           {0, a * Math::Rad2Deg, 0});
    }
}

// A character of the line-up, facing the camera (-z), holding a weapon model where it has hands
// for one.
GameObject* Figure(const char* name, Animator* (*rig)(GameObject&), Vec3 at, int weapon,
                   bool player = false) {
  GameObject* o = GameObject::Create(name);
  o->GetTransform().SetPosition(at);
  o->GetTransform().SetEulerAngles({0, 180, 0});
  rig(*o);
  if (weapon >= 0)
    if (Transform* holder = o->GetTransform().FindDeep(RigNodes::WeaponHolder))
      BuildWeaponModel(weapon, holder);
  auto* poser = o->AddComponent<Poser>();
  poser->player = player;
  poser->holdsWeapon = weapon >= 0;
  return o;
}

void LineUp() {
  Figure("PlayerLook", BuildPlayerRig, {-1.2f, 0.1f, 0}, 3, true);
  Figure("ZombieLook", BuildZombieRig, {1.2f, 0.1f, 0}, -1);
  GameObject* soldier = Figure(
      "SoldierLook", [](GameObject& o) { return BuildSoldierRig(o); }, {0.0f, 0.1f, 0.6f}, 1);
  soldier->GetTransform().SetEulerAngles({0, 160, 0});
  // A marksman with a sniper rifle, turned away to show the back of the gear.
  GameObject* sniper = Figure(
      "SniperLook", [](GameObject& o) { return BuildSoldierRig(o, RigLook::EnemyMarksman); },
      {1.2f, 0.1f, 0.4f}, 8);
  sniper->GetTransform().SetEulerAngles({0, 0, 0});
  sniper->GetTransform().SetPosition({1.2f, 0.1f, 1.6f});
  // An assault trooper with an M416 behind the player's shoulder.
  GameObject* assault = Figure(
      "AssaultLook", [](GameObject& o) { return BuildSoldierRig(o, RigLook::EnemyAssault); },
      {-0.5f, 0.1f, 1.5f}, 3);
  assault->GetTransform().SetEulerAngles({0, 200, 0});
}

// The nine weapons on a wall rack, three rows of three, barrels to the right, in catalogue order
// (top row: MP5, AK47, ScarL; middle: M416, CS805, AS50; bottom: MSR, M24, AWM).
void WeaponStand() {
  auto wood = Surface(SurfaceKind::Wood, {1, 1}, {0.85f, 0.78f, 0.7f}, 6);
  Prop("RackBoard", Meshes::Box({4.6f, 1.5f, 0.06f}, {0.6f, 0.6f}), wood, {6.05f, 1.35f, 1.0f});
  for (float x : {3.8f, 8.3f}) Prop("RackPost", Meshes::Box({0.1f, 2.1f, 0.1f}), wood, {x, 1.05f, 1.0f});
  for (int i = 0; i < WeaponCount; ++i) {
    GameObject* holder = GameObject::Create("RackSlot");
    const float x = 4.5f + static_cast<float>(i % 3) * 1.45f;
    const float y = 1.83f - static_cast<float>(i / 3) * 0.46f;
    holder->GetTransform().SetPosition({x, y, 0.92f});
    holder->GetTransform().SetEulerAngles({0, 90, 0});  // barrel along +x, the left side to the camera
    BuildWeaponModel(i, &holder->GetTransform());
  }
}

void Effects() {
  // A drum fire: flames and the smoke above them.
  GameObject* fire = GameObject::Create("DrumFire");
  fire->GetTransform().SetPosition({0.2f, 1.05f, 7.2f});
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
  smoke->GetTransform().SetPosition({0.2f, 1.7f, 7.2f});
  smoke->GetTransform().SetEulerAngles({-90, 0, 0});
  smoke->AddComponent<ParticleSystem>(ParticlePresets::Smoke(), 12);

  // The grenade blast behind the barrier.
  GameObject* blast = GameObject::Create("Blast");
  blast->GetTransform().SetPosition({1.5f, 0.1f, 5.5f});
  const std::pair<ParticleSettings, uint32_t> parts[] = {{ParticlePresets::Explosion(), 21},
                                                         {ParticlePresets::ExplosionSmoke(), 22},
                                                         {ParticlePresets::Sparks(), 23}};
  for (const auto& [settings, seed] : parts) {
    GameObject* e = GameObject::Create("BlastEffect");
    e->GetTransform().SetParent(&blast->GetTransform(), false);
    e->GetTransform().SetLocalEulerAngles({-90, 0, 0});
    ParticleSettings s = settings;
    s.playOnAwake = false;
    s.looping = false;
    e->AddComponent<ParticleSystem>(s, seed);
  }
  blast->AddComponent<Blast>();

  GameObject* marks = GameObject::Create("YardMarks");
  marks->AddComponent<YardMarks>();
}

void CameraRig() {
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  Camera* camera = cam->AddComponent<Camera>();
  camera->fieldOfView = Shots[0].fieldOfView;
  camera->nearClipPlane = 0.05f;
  camera->farClipPlane = 600.0f;
  cam->AddComponent<ShotCamera>();
}

}  // namespace

void BuildShowcaseScene(Engine::SceneBuild& build) {
  build.Do(Lighting);
  build.Do(Ground);
  build.Do(HouseFront);
  build.Do(Cover);
  build.Do(LineUp);
  build.Do(WeaponStand);
  build.Do(Effects);
  build.Do(CameraRig);
  build.Do([] {
    GameObject* walker = BuildShowcaseWalker({-2.0f, 0.1f, 3.0f}, 1.6f, false);
    if (Transform* holder = walker->GetTransform().FindDeep(RigNodes::WeaponHolder))
      BuildWeaponModel(2, holder);
  });
}

}  // namespace Content
