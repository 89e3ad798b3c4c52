// Builds the arena: ground and floors, buildings, ledge and ramp, cover, crates, lying weapons, the
// sun, the player and its camera.
#include "content/arena/arena_scene.h"

#include "content/camera/camera_rig.h"
#include "content/controls/player_controls.h"
#include "content/hud/level_interface.h"
#include "content/loadout/level_loadout.h"
#include "content/play/play_services.h"
#include "input/input_mode.h"

#include "camera/tps_camera.h"
#include "content/player/player_template.h"
#include "content/rig/humanoid_rig.h"
#include "content/vehicles/car_templates.h"
#include "content/vehicles/vehicle_panel.h"
#include "content/weapons/grenade_template.h"
#include "content/weapons/weapon_catalogue.h"
#include "platform/core/game_object.h"
#include "platform/core/templates.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/static_batching.h"
#include "platform/render/texture.h"
#include "player/layers.h"
#include "player/weapon_pick_up.h"

#include <tuple>

namespace Content {
namespace {

using namespace Engine;

MaterialPtr Look(SurfaceKind kind, Vec2 tiles, Color tint = Color::White(), uint32_t seed = 1) {
  auto m = std::make_shared<Material>(tint, TextureGen::Surface(kind, 128, seed));
  m->textureScale = tiles;
  return m;
}

const char* SurfaceName(SurfaceKind kind) {
  switch (kind) {
    case SurfaceKind::Concrete:
      return "Concrete";
    case SurfaceKind::Dirt:
      return "Dirt";
    case SurfaceKind::Grass:
      return "Grass";
    case SurfaceKind::Metal:
      return "Metal";
    case SurfaceKind::Wood:
      return "Wood";
    default:
      return "Concrete";
  }
}

// The object the static blocks of the level being built go under; set only while BuildArenaLevel
// runs.
Transform* levelRoot = nullptr;

// A static box: a mesh with the surface's look and a collider with the surface's material name.
GameObject* Block(const char* name, SurfaceKind kind, Vec3 centre, Vec3 size, Vec3 euler = {0, 0, 0},
                  Color tint = Color::White()) {
  GameObject* g = GameObject::Create(name);
  if (levelRoot) g->GetTransform().SetParent(levelRoot, false);
  g->GetTransform().SetPosition(centre);
  g->GetTransform().SetEulerAngles(euler);
  g->AddComponent<MeshRenderer>(Meshes::Box(size, {0.5f, 0.5f}), Look(kind, {1, 1}, tint));
  auto* box = g->AddComponent<BoxCollider>();
  box->SetSize(size);
  PhysicMaterial material;
  material.name = SurfaceName(kind);
  box->SetSharedMaterial(material);
  return g;
}

}  // namespace

void Sun() {
  RenderSettings::Reset();
  RenderSettings& rs = RenderSettings::Current();
  rs.skyTop = {0.26f, 0.47f, 0.80f};
  rs.skyHorizon = {0.72f, 0.79f, 0.86f};
  rs.fogColor = rs.skyHorizon;
  rs.fogDensity = 0.004f;
  rs.shadowDistance = 50.0f;
  GameObject* sun = GameObject::Create("Sun");
  sun->GetTransform().SetEulerAngles({48, -30, 0});
  Light* light = sun->AddComponent<Light>();
  light->color = {1.0f, 0.95f, 0.86f};
  light->intensity = 1.1f;
}

namespace {

// Open grass, and floors of the other four materials for the footsteps.
void Floors() {
  GameObject* floors[] = {
      Block("Ground", SurfaceKind::Grass, {0, -0.5f, 0}, {90, 1, 90}, {0, 0, 0}, {0.85f, 0.95f, 0.8f}),
      Block("SpawnPad", SurfaceKind::Concrete, {0, -0.45f, -18}, {12, 1, 12}),
      Block("DirtPath", SurfaceKind::Dirt, {-8, -0.47f, -10}, {4, 1, 18}),
      Block("MetalPlates", SurfaceKind::Metal, {8, -0.46f, -12}, {5, 1, 5}, {0, 0, 0}, {0.7f, 0.72f, 0.75f})};
  // Nothing lies under a floor for its shadow to fall on, and the few centimetres a plate stands
  // proud of the grass cast nothing a player sees: the shadow map is spared their area.
  for (GameObject* floor : floors) floor->GetComponent<MeshRenderer>()->castShadows = false;
}

// A building of four walls with a door, a floor of its own material and a flat roof.
void Building(const char* name, Vec3 centre, Vec3 size, SurfaceKind walls, SurfaceKind floor) {
  const float t = 0.3f, h = size.y, door = 2.2f;
  const Vec3 c = centre;
  Block(name, floor, {c.x, -0.45f, c.z}, {size.x, 1, size.z});
  Block("WallBack", walls, {c.x, h * 0.5f, c.z + size.z * 0.5f}, {size.x, h, t});
  Block("WallLeft", walls, {c.x - size.x * 0.5f, h * 0.5f, c.z}, {t, h, size.z});
  Block("WallRight", walls, {c.x + size.x * 0.5f, h * 0.5f, c.z}, {t, h, size.z});
  const float side = (size.x - door) * 0.5f;
  Block("WallFrontLeft", walls, {c.x - (door + side) * 0.5f, h * 0.5f, c.z - size.z * 0.5f}, {side, h, t});
  Block("WallFrontRight", walls, {c.x + (door + side) * 0.5f, h * 0.5f, c.z - size.z * 0.5f}, {side, h, t});
  Block("Lintel", walls, {c.x, h - 0.4f, c.z - size.z * 0.5f}, {door, 0.8f, t});
  Block("Roof", walls, {c.x, h + 0.1f, c.z}, {size.x + 0.4f, 0.2f, size.z + 0.4f}, {0, 0, 0},
        {0.7f, 0.7f, 0.7f});
}

void Structures() {
  Building("ConcreteHouse", {14, 3, 6}, {10, 3.2f, 8}, SurfaceKind::Concrete, SurfaceKind::Concrete);
  Building("WoodShed", {-14, 3, 6}, {8, 2.8f, 6}, SurfaceKind::Wood, SurfaceKind::Wood);
  // A crawl space under a low beam: crouched the player fits, standing it does not.
  Block("LowBeam", SurfaceKind::Wood, {-6, 1.55f, -2}, {3, 0.3f, 3});
  Block("BeamPostA", SurfaceKind::Wood, {-7.4f, 0.7f, -2}, {0.2f, 1.4f, 0.2f});
  Block("BeamPostB", SurfaceKind::Wood, {-4.6f, 0.7f, -2}, {0.2f, 1.4f, 0.2f});
  // The ledge: a platform 3 m up, a ramp to climb it, and an edge to fall from.
  Block("Ledge", SurfaceKind::Concrete, {0, 1.5f, 22}, {8, 3, 6});
  Block("Ramp", SurfaceKind::Concrete, {0, 1.4f, 15.5f}, {3, 0.3f, 7.6f}, {-23.5f, 0, 0});
  // Low cover to crouch behind, and a long wall to back the camera into.
  Block("CoverLeft", SurfaceKind::Concrete, {-4, 0.5f, -4}, {3, 1.0f, 0.5f});
  Block("CoverRight", SurfaceKind::Concrete, {4, 0.5f, -4}, {3, 1.0f, 0.5f});
  Block("LongWall", SurfaceKind::Concrete, {-24, 2, -6}, {0.5f, 4, 30}, {0, 0, 0}, {0.8f, 0.78f, 0.75f});
}

}  // namespace

void Crates() {
  auto wood = Look(SurfaceKind::Wood, {1, 1}, {0.95f, 0.85f, 0.7f}, 3);
  auto crate = Meshes::Box({1, 1, 1});
  auto add = [&](const char* name, Vec3 p, float yaw) {
    GameObject* g = GameObject::Create(name);
    g->GetTransform().SetPosition(p);
    g->GetTransform().SetEulerAngles({0, yaw, 0});
    g->AddComponent<MeshRenderer>(crate, wood);
    auto* box = g->AddComponent<BoxCollider>();
    PhysicMaterial material;
    material.name = "Wood";
    box->SetSharedMaterial(material);
    g->AddComponent<Rigidbody>()->SetMass(20);
  };
  add("TargetCrate", Arena::TargetCrate, 0);
  add("Crate", {5, 0.55f, -1}, 10);
  add("Crate", {6.2f, 0.55f, -1.2f}, -15);
  add("Crate", {5.6f, 1.6f, -1.1f}, 30);
}

namespace {

// The weapons the player does not carry, lying on their side (each settles onto the floor under
// its spot), each hanging on the player's hand once picked up.
void LyingWeapons(Transform* hand) {
  RegisterWeaponTemplates();
  const Quat flat = Math::Euler(0, 90, 90);
  const std::pair<int, Vec3> weapons[] = {
      {1, Arena::RifleOnGround}, {3, {14, 0.15f, 7}}, {8, {0, 3.15f, 23}}, {5, {-14, 0.15f, 7}}};
  for (const auto& [index, place] : weapons) {
    GameObject* g = Templates::Instantiate(LyingWeaponTemplateName(WeaponCatalogue()[index]), place, flat);
    auto* pickUp = g ? g->GetComponent<Gunward::WeaponPickUp>() : nullptr;
    if (pickUp && hand) pickUp->parentBone = &hand->GetGameObject();
  }
}

// The player, its camera rig (the gameplay scene's), the controls, the grenade arc and the get-in / get-out
// panel. Returns the player.
GameObject* PlayerAndCamera(Vec3 feet, float yaw) {
  GameObject* player =
      std::apply([feet, yaw](auto... carried) { return BuildPlayerCharacter({carried...}, feet, yaw); },
                 Arena::CarriedWeapons);
  AddLevelLoadout(*player, false);  // the shop's scopes and skins; every weapon free to try
  // The gameplay scene's rig, facing the player's way.
  GameObject* rigObject = AddCameraRig(player);
  rigObject->GetTransform().SetEulerAngles({0, yaw, 0});
  if (auto* camera = rigObject->GetComponentInChildren<Camera>(true)) camera->farClipPlane = 300.0f;
  const bool touch = Gunward::InputMode::IsTouch();
  Content::AddPlayerControls(touch);
  Content::AddVehicleDetectionPanel(touch ? 0 : Engine::KeyCode::F);
  BuildGrenadeArc();
  return player;
}

void PlayerAndCamera() {
  GameObject* player = PlayerAndCamera(Arena::Spawn, 0);
  Transform* hand = player->GetTransform().FindDeep(RigNodes::WeaponHolder);
  LyingWeapons(hand);
}

}  // namespace

GameObject* BuildArenaLevel() {
  GameObject* root = GameObject::Create("ArenaLevel");
  levelRoot = &root->GetTransform();
  Floors();
  Structures();
  levelRoot = nullptr;
  return root;
}

void BuildArenaPlayer() {
  PlayerAndCamera();
}

void BuildPlayerAt(Vec3 feet, float yaw) {
  PlayerAndCamera(feet, yaw);
}

void ArenaCars() {
  PlaceCar(CarNames::Saloon, {-12, 0, -16}, 0);
  PlaceCar(CarNames::Pickup, {14, 0, -22}, 0);
}

void BuildArenaScene(SceneBuild& build) {
  build.Do(Gunward::Layers::Install);
  build.Do(Sun);
  build.Do([] {
    // The level never moves: drawn merged, a few calls for its floors, walls and buildings.
    if (GameObject* root = BuildArenaLevel()) StaticBatching::Combine(*root);
  });
  build.Do(Crates);
  build.Do(ArenaCars);
  build.Do(AddPlayServices);
  build.Do([] { PlayerAndCamera(); });
  build.Do([] { BuildLevelInterface(Gunward::InputMode::IsTouch()); });
}

}  // namespace Content
