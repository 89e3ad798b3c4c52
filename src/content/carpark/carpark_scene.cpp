// Builds the car park: ground, kerbs, slope and deck, walls, the navigation surface, the cars, the
// player and the two in the lane.
#include "content/carpark/carpark_scene.h"

#include "content/arena/arena_scene.h"
#include "content/soldier/soldier_template.h"
#include "content/vehicles/car_templates.h"
#include "content/zombie/zombie_template.h"
#include "content/play/play_services.h"
#include "platform/core/game_object.h"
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

GameObject* BuildLevel() {
  using namespace Carpark;
  using Engine::SurfaceKind;
  GameObject* level = GameObject::Create("CarparkLevel");
  Slab(*level, "Ground", SurfaceKind::Asphalt, "Concrete", {0, -0.5f, 40}, {160, 1, 220}, {0, 0, 0},
       {0.8f, 0.8f, 0.82f});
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
  build.Do(Sun);
  auto level = std::make_shared<Engine::Handle<GameObject>>();
  build.Do([level] { *level = BuildLevel(); });
  Engine::AddNavMeshBuildSteps(build,
                               [level] {
                                 Engine::NavMeshGeometry geometry;
                                 if (GameObject* root = level->Get())
                                   Engine::Physics::CollectStaticGeometry(*root, geometry.vertices,
                                                                          geometry.indices,
                                                                          Engine::LayerMask::AllLayers);
                                 return geometry;
                               },
                               SurfaceSettings(), {});
  build.Do(AddPlayServices);
  build.Do(Cars);
  build.Do([] { BuildPlayerAt(Carpark::Spawn, 0); });
  build.Do(People);
}

}  // namespace Content
