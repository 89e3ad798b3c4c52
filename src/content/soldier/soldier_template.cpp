// Builds the enemy soldier and registers its templates.
#include "content/soldier/soldier_template.h"

#include "ui/radar.h"

#include "content/rig/humanoid_rig.h"
#include "content/sounds/sounds.h"
#include "content/weapons/weapon_catalogue.h"
#include "enemies/enemy_behaviour.h"
#include "enemies/enemy_damagable.h"
#include "enemies/enemy_generator.h"
#include "enemies/enemy_health_bar.h"
#include "enemies/enemy_weapon.h"
#include "platform/audio/audio_source.h"
#include "platform/core/layers.h"
#include "platform/core/templates.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "player/kill_plane.h"
#include "player/layers.h"
#include "ui/radar.h"

#include <string_view>

namespace Content {

using Engine::GameObject;
using Engine::Transform;
using Engine::Vec3;

// Assembles a complete enemy soldier from a rig, hit boxes, a rifle, behaviour, patrol points and
// a health bar, and registers it under template names. BuildSoldier is the single assembly path:
// the smaller builders and the templates fill in a SoldierSetup and pass it on. Order matters
// inside it, because the rig must exist before hit boxes, rifle and eyes look up their bones by
// name, and the rifle must exist before the behaviour is pointed at it. Activation comes last,
// once the references are wired. BuildWaveGenerator makes no soldiers itself; it registers the
// templates and hands the generator a template name with spawn points.
uint32_t SoldierVisionLayers() {
  return (1u << Engine::LayerMask::Default) | (1u << Gunward::Layers::PlayerLayer) |
         (1u << Gunward::Layers::VehicleLayer);
}

namespace {

// The offset is in the parent's space and is set after parenting, so attaching the node cannot
// disturb it.
GameObject* Node(Transform& parent, const char* name, Vec3 localPosition, int layer) {
  GameObject* g = GameObject::Create(name);
  g->SetLayer(layer);
  g->GetTransform().SetParent(&parent, false);
  g->GetTransform().SetLocalPosition(localPosition);
  return g;
}

// A hit box on the bone's own node (so it follows the animation), on the hit-box layer. With a
// rag-doll the part gets a body of its own, kinematic until death.
template <class Shape>
Shape* HitBox(Transform* bone, float multiplier, bool head, float ragdollMass) {
  // A rig without this bone simply gets no box for it, so callers test the result before sizing
  // the shape.
  if (!bone) return nullptr;
  GameObject& g = bone->GetGameObject();
  g.SetLayer(Gunward::Layers::EnemyDamagableLayer);
  Shape* shape = g.AddComponent<Shape>();
  Gunward::EnemyDamagable* box =
      head ? g.AddComponent<Gunward::EnemyDamagableHead>() : g.AddComponent<Gunward::EnemyDamagable>();
  box->_damageMultiplier = multiplier;
  // Zero mass stands for no rag-doll: the part keeps its collider and damage component but gets no
  // body.
  if (ragdollMass > 0) {
    auto* body = g.AddComponent<Engine::Rigidbody>();
    body->SetMass(ragdollMass);
    body->SetIsKinematic(true);
  }
  return shape;
}

// The box is centred half a length down the bone's local -y, so it covers the limb from its joint
// to the next. For an upper arm, length 0.27 puts the centre at -0.135, and the 0.28 tall box
// reaches from 0.005 above the joint to 0.275 below it.
void Limb(Transform& root, const char* bone, Vec3 size, float length, bool ragdoll, float mass) {
  auto* box = HitBox<Engine::BoxCollider>(root.FindDeep(bone), LimbMultiplier, false, ragdoll ? mass : 0);
  if (!box) return;
  box->SetSize(size);
  box->SetCenter({0, -length * 0.5f, 0});
}

// The torso is three boxes that share ChestMultiplier, so a hit on the hips or spine scales like
// one on the chest. The masses count only with a rag-doll; with all twelve bones present they add
// up to 77: 42 for head and torso, 9 for the arms and 26 for the legs.
void AddHitBoxes(Transform& root, bool ragdoll) {
  if (auto* head = HitBox<Engine::SphereCollider>(root.FindDeep(RigNodes::Head), HeadMultiplier, true,
                                                  ragdoll ? 5 : 0)) {
    head->SetRadius(0.13f);
    head->SetCenter({0, 0.1f, 0});
  }
  if (auto* chest = HitBox<Engine::BoxCollider>(root.FindDeep(RigNodes::Chest), ChestMultiplier, false,
                                                ragdoll ? 15 : 0)) {
    chest->SetSize({0.38f, 0.34f, 0.24f});
    chest->SetCenter({0, 0.1f, 0});
  }
  if (auto* spine = HitBox<Engine::BoxCollider>(root.FindDeep(RigNodes::Spine), ChestMultiplier, false,
                                                ragdoll ? 10 : 0)) {
    spine->SetSize({0.34f, 0.18f, 0.22f});
    spine->SetCenter({0, 0.08f, 0});
  }
  if (auto* hips = HitBox<Engine::BoxCollider>(root.FindDeep(RigNodes::Hips), ChestMultiplier, false,
                                               ragdoll ? 12 : 0)) {
    hips->SetSize({0.34f, 0.2f, 0.22f});
    hips->SetCenter({0, -0.02f, 0});
  }
  for (const char* arm : {"LeftUpperArm", "RightUpperArm"})
    Limb(root, arm, {0.1f, 0.28f, 0.1f}, 0.27f, ragdoll, 2.5f);
  for (const char* arm : {"LeftLowerArm", "RightLowerArm"})
    Limb(root, arm, {0.09f, 0.26f, 0.09f}, 0.25f, ragdoll, 2);
  for (const char* leg : {"LeftUpperLeg", "RightUpperLeg"})
    Limb(root, leg, {0.15f, 0.43f, 0.15f}, 0.43f, ragdoll, 8);
  for (const char* leg : {"LeftLowerLeg", "RightLowerLeg"})
    Limb(root, leg, {0.12f, 0.44f, 0.12f}, 0.42f, ragdoll, 5);
}

// The rifle in the right hand: its model, the muzzle with the flash, the shot sound and the
// weapon behaviour. It is carried as a kinematic body and falls when the soldier dies.
Gunward::EnemyWeapon* AddRifle(Transform& root, int look) {
  // Without a weapon holder in the rig the rifle hangs from the root, so the soldier still gets a
  // working weapon reference.
  Transform* holder = root.FindDeep(RigNodes::WeaponHolder);
  Transform& parent = holder ? *holder : root;
  const int carried = Engine::LayerMask::IgnoreRaycast;  // bullets and sight lines pass the gun
  GameObject* rifle = Node(parent, SoldierNodes::Rifle, {0, 0, 0.05f}, carried);
  // The -0.05 cancels the rifle node's +0.05, so the model's origin stays on the holder while the
  // collider and muzzle are measured from a point slightly further forward. Change both offsets
  // together.
  GameObject* model = Node(rifle->GetTransform(), "RifleModel", {0, 0, -0.05f}, carried);
  BuildWeaponModel(look, &model->GetTransform());
  auto* collider = rifle->AddComponent<Engine::BoxCollider>();
  collider->SetSize({0.05f, 0.09f, 0.75f});
  // Centred at 0.25 and 0.75 long, the box runs from -0.125 to 0.625 along the barrel, which
  // leaves the muzzle node at 0.64 just beyond its front end.
  collider->SetCenter({0, 0, 0.25f});
  auto* rb = rifle->AddComponent<Engine::Rigidbody>();
  rb->SetMass(3.5f);
  rb->SetIsKinematic(true);

  GameObject* muzzle = Node(rifle->GetTransform(), SoldierNodes::Muzzle, {0, 0.02f, 0.64f}, carried);
  Engine::ParticleSettings flashSettings = Engine::ParticlePresets::MuzzleFlash();
  // The flash must not go off when the soldier is switched on, nor repeat by itself; the weapon
  // receives it below as its fire effect.
  flashSettings.playOnAwake = false;
  flashSettings.looping = false;
  auto* flash = muzzle->AddComponent<Engine::ParticleSystem>(flashSettings, 7u);
  auto* sound = rifle->AddComponent<Engine::AudioSource>();
  sound->SetClip(Engine::Sounds::Get("Shot_Rifle"));
  sound->SetSpatialBlend(1);
  sound->SetPausesWithTimeScale(true);

  auto* weapon = rifle->AddComponent<Gunward::EnemyWeapon>();
  weapon->BulletTemplate = EnemyBulletTemplate;
  weapon->BulletPosition = muzzle;
  weapon->FireSound = sound;
  weapon->FireParticleSystem = flash;
  return weapon;
}

// The bar hangs from the root, not from a bone, so the animation does not shake it. At 2.05 it
// floats a quarter of a unit above the 1.8 tall capsule.
void AddHealthBar(GameObject& root) {
  GameObject* holder = Node(root.GetTransform(), SoldierNodes::HealthBar, {0, 2.05f, 0}, root.Layer());
  auto* bar = holder->AddComponent<Engine::WorldBar>();
  bar->offset = {0, 0, 0};
  bar->size = {0.7f, 0.07f};
  auto* healthBar = root.AddComponent<Gunward::EnemyHealthBar>();
  healthBar->holder = holder;
  healthBar->fillImage = bar;
}

// Waypoint nodes of a route: roots of the scene (they must not move with the soldier), each on
// the walkable surface when one is loaded.
void AddPatrolRoute(Gunward::EnemyBehaviour& enemy, const std::vector<SoldierWaypoint>& route,
                    const std::string& owner) {
  for (size_t i = 0; i < route.size(); ++i) {
    Vec3 p = route[i].position;
    Engine::NavMeshHit hit;
    // The test for a loaded navigation surface comes first and short-circuits the sampling. If
    // there is none, or sampling finds no spot, the waypoint keeps the position given in the
    // route.
    if (Engine::Navigation::Get() && Engine::Navigation::SamplePosition(p, hit, 3.0f)) p = hit.position;
    GameObject* point = GameObject::Create(owner + "_Waypoint" + std::to_string(i));
    point->GetTransform().SetPosition(p);
    // Points are appended in route order, and an empty route adds none. Their names repeat between
    // soldiers with the same owner name, so the behaviour holds the objects themselves.
    enemy.PatrollingSettings.Waypoints.push_back({point, route[i].waitTime});
  }
}

}  // namespace

GameObject* BuildSoldier(const SoldierSetup& setup, Vec3 feet, float yaw) {
  // Both calls run for every soldier built, so they have to stay harmless when repeated.
  Gunward::Layers::Install();
  RegisterWeaponTemplates();
  GameObject* root = GameObject::Create("Soldier");
  // Built switched off so no hook runs before the whole soldier is put together.
  root->SetActive(false);
  // The capsule is on the layer queries skip, so bullets and sight lines reach the hit boxes.
  root->SetLayer(Engine::LayerMask::IgnoreRaycast);
  root->GetTransform().SetPosition(feet);
  root->GetTransform().SetEulerAngles({0, yaw, 0});

  auto* capsule = root->AddComponent<Engine::CharacterController>();
  capsule->SetHeight(1.8f);
  capsule->SetRadius(0.35f);
  // Half of the 1.8 height, so the capsule stands on the root's origin and the position passed in
  // really is the feet.
  capsule->SetCenter({0, 0.9f, 0});
  auto* agent = root->AddComponent<Engine::NavMeshAgent>();
  // Radius and height match the capsule above; keep them equal, or paths may lead through gaps the
  // body cannot pass.
  agent->SetRadius(0.35f);
  agent->SetHeight(1.8f);
  agent->SetSpeed(Gunward::EnemyBehaviour::MaxRunSpeed);
  agent->SetAcceleration(Gunward::EnemyBehaviour::MaxRunAcceleration);
  // The soldier turns its body itself (toward the path or its target).
  agent->SetUpdateRotation(false);
  int look = setup.weaponLook;
  // A look outside the catalogue, negative or too large, means choosing by role. Strafe is tested
  // first, so a strafing soldier whose search is None gets the M416, not the M24. The result
  // indexes the catalogue next, so these tags must exist there.
  if (look < 0 || look >= WeaponCount)
    look = setup.attackMotion == Gunward::AttackMotion::Strafe ? WeaponIndex("M416")
           : setup.search == Gunward::SearchSettings::None     ? WeaponIndex("M24")
                                                               : WeaponIndex("AK47");
  // Dressed by the weapon: scoped rifles for the marksmen, the newer assault rifles for the helmeted
  // assault troops, the AK and the SMG for the riflemen in caps.
  const WeaponStats& carried = WeaponCatalogue()[static_cast<size_t>(look)];
  // A string view makes the comparisons below compare text, not pointers.
  const std::string_view tag = carried.tag;
  // The weapon class is tested before the tags, so a sniper rifle dresses a marksman whatever its
  // tag. A new weapon of another class falls through to EnemySoldier until its tag is listed here.
  const RigLook dress = carried.kind == WeaponClass::Sniper                 ? RigLook::EnemyMarksman
                        : tag == "M416" || tag == "ScarL" || tag == "CS805" ? RigLook::EnemyAssault
                                                                            : RigLook::EnemySoldier;
  BuildSoldierRig(*root, dress);

  Transform& body = root->GetTransform();
  AddHitBoxes(body, setup.ragdoll);
  Gunward::EnemyWeapon* weapon = AddRifle(body, look);
  Transform* chest = body.FindDeep(RigNodes::Chest);
  // The chest node was moved to the hit-box layer, so the effect takes the root's layer instead.
  // Without a chest bone it sits just above the feet.
  GameObject* blood = Node(chest ? *chest : body, SoldierNodes::Blood, {0, 0.1f, 0}, root->Layer());
  Engine::ParticleSettings bloodSettings = Engine::ParticlePresets::Blood();
  bloodSettings.playOnAwake = false;
  bloodSettings.looping = false;
  auto* bloodEffect = blood->AddComponent<Engine::ParticleSystem>(bloodSettings, 11u);

  auto* enemy = root->AddComponent<Gunward::EnemyBehaviour>();
  root->AddComponent<Gunward::KillPlane>();
  if (Transform* eyes = body.FindDeep(RigNodes::Eyes))
    enemy->VisionSettings.VisionPosition = &eyes->GetGameObject();
  enemy->VisionSettings.VisionLayers = SoldierVisionLayers();
  enemy->WeaponSettings.Weapon = weapon;
  // Must agree with the flag given to AddHitBoxes, since the body parts have rigid bodies only
  // when it is set.
  enemy->DeathSettings.IsRagdolled = setup.ragdoll;
  enemy->DeathSettings.Items.push_back(&weapon->GetGameObject());
  if (Transform* spine = body.FindDeep(RigNodes::Spine)) enemy->SettingsIK.Spine = &spine->GetGameObject();
  enemy->AI_Behaviour.AttackMotion = setup.attackMotion;
  enemy->AI_Behaviour.SearchSettings = setup.search;
  enemy->BloodEffect = bloodEffect;
  AddPatrolRoute(*enemy, setup.patrol, root->Name());
  AddHealthBar(*root);
  root->AddComponent<Gunward::UI::EnemyRadarableObject>()->RadarableImageTemplate =
      Gunward::UI::SoldierRadarIcon;
  root->SetActive(true);
  return root;
}

GameObject* BuildPatrolSoldier(std::vector<SoldierWaypoint> route, Vec3 feet, float yaw) {
  SoldierSetup setup;
  setup.patrol = std::move(route);
  return BuildSoldier(setup, feet, yaw);
}

GameObject* BuildStandingAttacker(Vec3 feet, float yaw) {
  return BuildSoldier({}, feet, yaw);
}

// The Soldier_Strafe template repeats this setup, so change the two together.
GameObject* BuildStrafingAttacker(Vec3 feet, float yaw) {
  SoldierSetup setup;
  setup.attackMotion = Gunward::AttackMotion::Strafe;
  return BuildSoldier(setup, feet, yaw);
}

// The Soldier_Sentry template repeats this setup, so change the two together.
GameObject* BuildSentry(Vec3 feet, float yaw) {
  SoldierSetup setup;
  setup.search = Gunward::SearchSettings::None;
  return BuildSoldier(setup, feet, yaw);
}

Gunward::EnemyGenerator* BuildWaveGenerator(std::span<const Vec3> firstWave, std::span<const Vec3> secondWave,
                                            const std::string& enemyTemplate, float yaw) {
  RegisterSoldierTemplates();
  GameObject* root = GameObject::Create("EnemyGenerator");
  // Kept inactive until both waves are filled, so the generator does not start with an incomplete
  // list.
  root->SetActive(false);
  auto* generator = root->AddComponent<Gunward::EnemyGenerator>();
  // The counter runs on across the waves: with three points and then two, the names are
  // SpawnPoint0 to 2 and SpawnPoint3 to 4.
  int n = 0;
  for (std::span<const Vec3> points : {firstWave, secondWave}) {
    Gunward::GenerationWave wave;
    wave.enemyTemplate = enemyTemplate;
    for (const Vec3& p : points) {
      GameObject* point = GameObject::Create("SpawnPoint" + std::to_string(n++));
      point->GetTransform().SetParent(&root->GetTransform(), false);
      // The points are in world space, so this sets the world position after parenting, not a
      // local offset.
      point->GetTransform().SetPosition(p);
      point->GetTransform().SetEulerAngles({0, yaw, 0});
      wave.spawnPoints.push_back(point);
    }
    // An empty span still adds a wave without spawn points, so the generator ends up with two
    // waves in either case.
    generator->generationWaves.push_back(std::move(wave));
  }
  root->SetActive(true);
  return generator;
}

void RegisterSoldierTemplates() {
  // The three names are registered together, so finding the first stands for all of them and makes
  // repeated calls harmless. A template added here falls under the same check.
  if (Engine::Templates::Has("Soldier")) return;
  Engine::Templates::Register("Soldier", [] { return BuildSoldier({}); });
  Engine::Templates::Register("Soldier_Strafe", [] {
    SoldierSetup setup;
    setup.attackMotion = Gunward::AttackMotion::Strafe;
    return BuildSoldier(setup);
  });
  Engine::Templates::Register("Soldier_Sentry", [] {
    SoldierSetup setup;
    setup.search = Gunward::SearchSettings::None;
    return BuildSoldier(setup);
  });
}

}  // namespace Content
