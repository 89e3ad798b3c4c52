// Builds the zombie and registers its template.
#include "content/zombie/zombie_template.h"

#include "content/rig/humanoid_rig.h"
#include "content/sounds/sounds.h"
#include "platform/audio/audio_source.h"
#include "platform/core/layers.h"
#include "platform/core/templates.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_system.h"
#include "player/kill_plane.h"
#include "player/layers.h"
#include "ui/radar.h"
#include "zombies/zombie_damagable.h"
#include "zombies/zombie_health_bar.h"
#include "zombies/zombie_voice.h"

namespace Content {

using Engine::GameObject;
using Engine::Vec3;
using Gunward::ZombieBehaviour;

namespace {

constexpr float Height = 1.8f;
constexpr float Radius = 0.35f;
constexpr float EyeHeight = 1.6f;

enum class Part { Head, Torso, Limb };

// A box hit box on a bone node: the node itself joins the hit-box layer and carries the receiver,
// so the bullet finds it on the node it hit.
void HitBox(Engine::Transform& body, const char* bone, Part part, Vec3 size, Vec3 center) {
  Engine::Transform* node = body.FindDeep(bone);
  if (!node) return;
  GameObject& g = node->GetGameObject();
  g.SetLayer(Gunward::Layers::EnemyDamagableLayer);
  if (part == Part::Head) {
    auto* sphere = g.AddComponent<Engine::SphereCollider>();
    sphere->SetRadius(size.x * 0.5f);
    sphere->SetCenter(center);
    g.AddComponent<Gunward::ZombieDamagableHead>()->_damageMultiplier = ZombieHeadMultiplier;
    return;
  }
  auto* box = g.AddComponent<Engine::BoxCollider>();
  box->SetSize(size);
  box->SetCenter(center);
  g.AddComponent<Gunward::ZombieDamagable>()->_damageMultiplier =
      part == Part::Torso ? ZombieTorsoMultiplier : ZombieLimbMultiplier;
}

void AddHitBoxes(Engine::Transform& body) {
  HitBox(body, RigNodes::Head, Part::Head, {0.26f, 0.26f, 0.26f}, {0, 0.11f, 0.02f});
  HitBox(body, RigNodes::Chest, Part::Torso, {0.38f, 0.32f, 0.24f}, {0, 0.12f, 0});
  HitBox(body, RigNodes::Spine, Part::Torso, {0.34f, 0.2f, 0.22f}, {0, 0.06f, 0});
  HitBox(body, RigNodes::Hips, Part::Torso, {0.34f, 0.16f, 0.22f}, {0, 0, 0});
  for (const char* arm : {"LeftUpperArm", "RightUpperArm", "LeftLowerArm", "RightLowerArm"})
    HitBox(body, arm, Part::Limb, {0.1f, 0.26f, 0.1f}, {0, -0.13f, 0});
  for (const char* leg : {"LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg"})
    HitBox(body, leg, Part::Limb, {0.14f, 0.42f, 0.14f}, {0, -0.21f, 0});
}

GameObject* Child(GameObject& parent, const char* name, Vec3 localPosition) {
  GameObject* g = GameObject::Create(name);
  g->GetTransform().SetParent(&parent.GetTransform(), false);
  g->GetTransform().SetLocalPosition(localPosition);
  return g;
}

void AddHealthBar(GameObject& root) {
  GameObject* holder = Child(root, ZombieNodes::HealthBar, {0, 0, 0});
  auto* bar = holder->AddComponent<Engine::WorldBar>();
  bar->offset = {0, Height + 0.25f, 0};
  bar->size = {0.7f, 0.07f};
  auto* healthBar = root.AddComponent<Gunward::ZombieHealthBar>();
  healthBar->holder = holder;
  healthBar->fillImage = bar;
}

Engine::ParticleSystem* AddBlood(GameObject& root) {
  GameObject* node = Child(root, ZombieNodes::Blood, {0, 1.2f, 0});
  Engine::ParticleSettings blood = Engine::ParticlePresets::Blood();
  blood.playOnAwake = false;
  return node->AddComponent<Engine::ParticleSystem>(blood);
}

Gunward::ZombieVoice* AddVoice(GameObject& root) {
  auto* source = root.AddComponent<Engine::AudioSource>();
  source->SetSpatialBlend(1);
  source->SetMinDistance(2);
  source->SetMaxDistance(35);
  source->SetPausesWithTimeScale(true);
  auto* voice = root.AddComponent<Gunward::ZombieVoice>();
  voice->source = source;
  for (const char* name : {"Zombie_Growl_1", "Zombie_Growl_2", "Zombie_Growl_3"})
    if (auto clip = Engine::Sounds::Get(name)) voice->growls.push_back(std::move(clip));
  voice->strike = Engine::Sounds::Get("Zombie_Strike");
  return voice;
}

}  // namespace

GameObject* BuildZombie(Vec3 feet, float yaw, std::vector<Gunward::Waypoint> waypoints) {
  Gunward::Layers::Install();
  GameObject* root = GameObject::Create("Zombie");
  // Built switched off so that no hook runs before the whole zombie is put together.
  root->SetActive(false);
  // The capsule and the bones without hit boxes are left out of ray queries: bullets and sight
  // lines pass through to the hit boxes inside.
  root->SetLayer(Engine::LayerMask::IgnoreRaycast);
  root->GetTransform().SetPosition(feet);
  root->GetTransform().SetEulerAngles({0, yaw, 0});

  auto* capsule = root->AddComponent<Engine::CharacterController>();
  capsule->SetHeight(Height);
  capsule->SetRadius(Radius);
  capsule->SetCenter({0, Height * 0.5f, 0});
  capsule->SetStepOffset(0.35f);
  auto* agent = root->AddComponent<Engine::NavMeshAgent>();
  agent->SetRadius(Radius);
  agent->SetHeight(Height);
  agent->SetAcceleration(12);
  // The zombie turns its own body toward where it is heading.
  agent->SetUpdateRotation(false);
  agent->SetStoppingDistance(0.2f);

  Engine::Animator* animator = BuildZombieRig(*root);
  Engine::Transform& body = root->GetTransform();
  AddHitBoxes(body);

  auto* z = root->AddComponent<ZombieBehaviour>();
  root->AddComponent<Gunward::KillPlane>();
  // The sight line starts at a steady point inside the zombie's own capsule rather than at the
  // animated head: a lunging head would poke into a player standing close and lose sight of them.
  z->visionPosition = Child(*root, ZombieNodes::Vision, {0, EyeHeight, 0.05f});
  z->visionLayers = (1u << Engine::LayerMask::Default) | (1u << Gunward::Layers::PlayerLayer) |
                    (1u << Gunward::Layers::VehicleLayer);
  z->waypoints = std::move(waypoints);
  z->bloodEffect = AddBlood(*root);
  AddHealthBar(*root);
  Gunward::ZombieVoice* voice = AddVoice(*root);
  if (animator) {
    animator->AddEventListener(
        "OnAttack", [z] { z->OnAttack(); }, z);
    animator->AddEventListener(
        "OnAttack", [voice] { voice->OnStrike(); }, voice);
  }
  root->AddComponent<Gunward::UI::ZombieRadarableObject>()->RadarableImageTemplate =
      Gunward::UI::ZombieRadarIcon;
  root->SetActive(true);
  return root;
}

void RegisterZombieTemplate() {
  if (Engine::Templates::Has("Zombie")) return;
  Engine::Templates::Register("Zombie", [] { return BuildZombie(); });
}

}  // namespace Content
