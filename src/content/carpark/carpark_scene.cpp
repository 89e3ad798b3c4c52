// Builds the car park: ground, kerbs, slope and deck, walls, the navigation surface, the cars, the
// player and the two in the lane.
#include "content/carpark/carpark_scene.h"

#include "content/arena/arena_scene.h"
#include "content/hud/level_interface.h"
#include "content/play/play_services.h"
#include "content/soldier/soldier_template.h"
#include "content/vehicles/car_templates.h"
#include "content/zombie/zombie_template.h"
#include "input/input_mode.h"
#include "levels/level_props.h"
#include "platform/core/game_object.h"
#include "platform/core/templates.h"
#include "platform/navigation/nav_mesh_physics.h"
#include "platform/navigation/nav_mesh_surface.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/texture.h"
#include "player/layers.h"

#include <cmath>
#include <memory>

namespace Content {
namespace {

using Engine::GameObject;
using Engine::Vec3;

GameObject* Slab(GameObject& level, const char* name, Engine::SurfaceKind kind, const char* surface,
                 Vec3 centre, Vec3 size, Vec3 euler = {0, 0, 0},
                 Engine::Color tint = Engine::Color::White()) {
  GameObject* g = GameObject::Create(name);
  g->GetTransform().SetParent(&level.GetTransform(), false);
  g->GetTransform().SetPosition(centre);
  g->GetTransform().SetEulerAngles(euler);
  auto look = std::make_shared<Engine::Material>(tint, Engine::TextureGen::Surface(kind, 128, 11));
  look->textureScale = {std::max(1.0f, size.x / 4), std::max(1.0f, size.z / 4)};
  g->AddComponent<Engine::MeshRenderer>(Engine::Meshes::Box(size), look);
  auto* box = g->AddComponent<Engine::BoxCollider>();
  box->SetSize(size);
  Engine::PhysicMaterial material;
  material.name = surface;
  box->SetSharedMaterial(material);
  return g;
}

// The fence: a board with its solid collider, inside a trigger 1.5 m larger all round that breaks it
// for the player's car before the car reaches the board.
void LaneFence(GameObject& level) {
  using namespace Carpark;
  const float length = 2 * LaneHalfWidth - 1.2f, height = 2, thick = 0.15f;
  GameObject* fence = GameObject::Create(Fence);
  fence->GetTransform().SetParent(&level.GetTransform(), false);
  fence->GetTransform().SetPosition({-0.6f, 0, FenceZ});
  fence->SetLayer(Engine::LayerMask::IgnoreRaycast);
  auto* trigger = fence->AddComponent<Engine::BoxCollider>();
  trigger->SetSize({length + 3, height + 3, thick + 3});
  trigger->SetCenter({0, height * 0.5f, 0});
  trigger->SetIsTrigger(true);
  fence->AddComponent<FenceDestroy>()->DestructableObject = BrokenFence;
  Slab(*fence, "Board", Engine::SurfaceKind::Wood, "Wood", {-0.6f, height * 0.5f, FenceZ},
       {length, height, thick}, {0, 0, 0}, {0.75f, 0.6f, 0.42f});
}

// What is left of the fence: planks lying flat, nothing to run into.
GameObject* BrokenLaneFence() {
  GameObject* root = GameObject::Create(Carpark::BrokenFence);
  auto look = std::make_shared<Engine::Material>(
      Engine::Color{0.7f, 0.56f, 0.4f}, Engine::TextureGen::Surface(Engine::SurfaceKind::Wood, 128, 5));
  auto planks = std::make_shared<Engine::Mesh>();
  for (int i = 0; i < 5; ++i) {
    const float x = -4.5f + 2.2f * static_cast<float>(i);
    planks->Append(
        *Engine::Meshes::Box({2.0f, 0.05f, 0.25f}),
        Engine::Math::TRS({x, 0.03f, 0.6f * static_cast<float>(i % 2) - 0.3f},
                          Engine::Math::Euler(0, 25.0f * static_cast<float>(i % 3) - 25, 0), Vec3(1)));
  }
  planks->Changed();
  root->AddComponent<Engine::MeshRenderer>(planks, look);
  return root;
}

GameObject* BuildLevel() {
  using namespace Carpark;
  using Engine::SurfaceKind;
  GameObject* level = GameObject::Create("CarparkLevel");
  Slab(*level, "Ground", SurfaceKind::Asphalt, "Concrete", {0, -0.5f, 60}, {160, 1, 260}, {0, 0, 0},
       {0.8f, 0.8f, 0.82f});
  // A low wall all round the yard keeps cars on it.
  for (const auto& [centre, size] : {std::pair{Vec3(0, 0.6f, 190), Vec3(160, 1.2f, 0.5f)},
                                     std::pair{Vec3(0, 0.6f, -70), Vec3(160, 1.2f, 0.5f)},
                                     std::pair{Vec3(80, 0.6f, 60), Vec3(0.5f, 1.2f, 260)},
                                     std::pair{Vec3(-80, 0.6f, 60), Vec3(0.5f, 1.2f, 260)}})
    Slab(*level, "YardWall", SurfaceKind::Concrete, "Concrete", centre, size);
  // The lane: kerbs along both sides from the cars' row down to its far end.
  for (float x : {-LaneHalfWidth, LaneHalfWidth})
    Slab(*level, "Kerb", SurfaceKind::Concrete, "Concrete", {x, KerbHeight * 0.5f, 70},
         {0.3f, KerbHeight, 110});
  // A kerb across the side road, met square on by a car turning out of the row.
  Slab(*level, "CrossKerb", SurfaceKind::Concrete, "Concrete", {20, KerbHeight * 0.5f, -20},
       {12, KerbHeight, 0.3f});
  // The slope up to the deck, and the deck.
  const float length = 20, thick = 0.5f, rise = length * std::sin(SlopeDegrees * Engine::Math::Deg2Rad);
  const float run = length * std::cos(SlopeDegrees * Engine::Math::Deg2Rad);
  const float s = std::sin(SlopeDegrees * Engine::Math::Deg2Rad),
              c = std::cos(SlopeDegrees * Engine::Math::Deg2Rad);
  Slab(*level, "Slope", SurfaceKind::Concrete, "Concrete",
       {SlopeFoot.x, rise * 0.5f - thick * 0.5f * c, SlopeFoot.z + run * 0.5f + thick * 0.5f * s},
       {8, thick, length}, {-SlopeDegrees, 0, 0});
  Slab(*level, "Deck", SurfaceKind::Concrete, "Concrete", {SlopeFoot.x, rise - 0.5f, SlopeFoot.z + run + 6},
       {8, 1, 12});
  // Behind the spawn: a wall to back the driving camera into.
  Slab(*level, "BackWall", SurfaceKind::Brick, "Concrete", {0, 2, -14}, {24, 4, 0.5f}, {0, 0, 0},
       {0.85f, 0.7f, 0.6f});
  LaneFence(*level);
  Slab(*level, "SideWall", SurfaceKind::Brick, "Concrete", {12, 2, -4}, {0.5f, 4, 20}, {0, 0, 0},
       {0.85f, 0.7f, 0.6f});
  return level;
}

Engine::NavMeshBuildSettings SurfaceSettings() {
  Engine::NavMeshBuildSettings settings;
  settings.agentRadius = 0.35f;
  settings.agentHeight = 1.8f;
  return settings;
}

void Cars() {
  PlaceCar(CarNames::Saloon, Carpark::SaloonAt, 0);
  PlaceCar(CarNames::Pickup, Carpark::PickupAt, 0);
}

void People() {
  RegisterSoldierTemplates();
  BuildSentry(Carpark::SoldierAt, 0);
  BuildZombie(Carpark::ZombieAt, 0);
}

}  // namespace

void BuildCarparkScene(Engine::SceneBuild& build) {
  build.Do(Gunward::Layers::Install);
  build.Do([] {
    if (!Engine::Templates::Has(Carpark::BrokenFence))
      Engine::Templates::Register(Carpark::BrokenFence, BrokenLaneFence);
  });
  build.Do(Sun);
  auto level = std::make_shared<Engine::Handle<GameObject>>();
  build.Do([level] { *level = BuildLevel(); });
  Engine::AddNavMeshBuildSteps(
      build, [level] { return Engine::CollectNavMeshGeometry(level->Get(), Engine::LayerMask::AllLayers); },
      SurfaceSettings(), NavigationCacheFolder());
  build.Do(AddPlayServices);
  build.Do(Cars);
  build.Do([] { BuildPlayerAt(Carpark::Spawn, 0); });
  build.Do([] { BuildLevelInterface(Gunward::InputMode::IsTouch()); });
  build.Do(People);
}

}  // namespace Content
