// Builds the fight: the arena's level with the walled spawn yard, crates and player, the navigation surface,
// the level's managers, and the soldiers, waves and zombies.
#include "content/fight/fight_scene.h"

#include "content/arena/arena_scene.h"
#include "content/hud/level_interface.h"
#include "content/play/play_services.h"
#include "content/soldier/soldier_template.h"
#include "content/vehicles/car_templates.h"
#include "content/zombie/zombie_template.h"
#include "enemies/enemy_generator.h"
#include "input/input_mode.h"
#include "levels/enemy_check.h"
#include "levels/spawn_controller.h"
#include "platform/core/game_object.h"
#include "platform/navigation/nav_mesh_physics.h"
#include "platform/navigation/nav_mesh_surface.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/static_batching.h"
#include "platform/render/texture.h"
#include "player/layers.h"

#include <memory>
#include <vector>

namespace Content {
namespace {

using Engine::GameObject;
using Engine::Vec3;

// The soldiers' and zombies' capsule, so that the surface keeps them clear of walls.
Engine::NavMeshBuildSettings SurfaceSettings() {
  Engine::NavMeshBuildSettings settings;
  settings.agentRadius = 0.35f;
  settings.agentHeight = 1.8f;
  return settings;
}

// A static wall of concrete under the level's root, so the navigation surface is baked around it.
void Wall(GameObject& level, const char* name, Vec3 centre, Vec3 size) {
  GameObject* g = GameObject::Create(name);
  g->GetTransform().SetParent(&level.GetTransform(), false);
  g->GetTransform().SetPosition(centre);
  auto look = std::make_shared<Engine::Material>(
      Engine::Color{0.78f, 0.76f, 0.72f}, Engine::TextureGen::Surface(Engine::SurfaceKind::Concrete, 128, 7));
  g->AddComponent<Engine::MeshRenderer>(Engine::Meshes::Box(size, {0.5f, 0.5f}), look);
  auto* box = g->AddComponent<Engine::BoxCollider>();
  box->SetSize(size);
  Engine::PhysicMaterial material;
  material.name = "Concrete";
  box->SetSharedMaterial(material);
}

// The spawn is a walled yard open only to the back field: nobody in the main yard sees the player
// at the start, and the fight reaches the spawn through the opening, by a patrol or by ear.
void SpawnYard(GameObject& level) {
  using namespace Fight;
  const float h = SpawnWallHeight, t = 0.4f;
  const float length = SpawnYardFront - SpawnYardBack;
  Wall(level, "SpawnWallFront", {0, h * 0.5f, SpawnYardFront}, {2 * SpawnYardHalfWidth + t, h, t});
  Wall(level, "SpawnWallLeft", {-SpawnYardHalfWidth, h * 0.5f, SpawnYardBack + length * 0.5f},
       {t, h, length});
  Wall(level, "SpawnWallRight", {SpawnYardHalfWidth, h * 0.5f, SpawnYardBack + length * 0.5f},
       {t, h, length});
  // Waist-high cover in the back field, for the soldiers that hold it.
  Wall(level, "GuardCover", {GuardPost.x, 0.55f, GuardPost.z + 1.2f}, {2.4f, 1.1f, 0.4f});
  Wall(level, "BackCoverLeft", {-12, 0.6f, -38.8f}, {3, 1.2f, 0.5f});
  Wall(level, "BackCoverRight", {12, 0.6f, -38.8f}, {3, 1.2f, 0.5f});
}

// The level's managers, kept for the interface built after the player.
struct LevelManagers {
  Engine::Handle<SpawnController> spawn;
  Engine::Handle<Gunward::EnemyCheck> check;
};

void Managers(LevelManagers& m) {
  AddPlayServices();
  m.spawn = GameObject::Create("SpawnController")->AddComponent<SpawnController>();
  m.check = GameObject::Create("EnemyCheck")->AddComponent<Gunward::EnemyCheck>();
}

void Group(GameObject* soldier, GameObject& group) {
  if (soldier) soldier->GetTransform().SetParent(&group.GetTransform(), true);
}

// Soldiers of every kind, grouped under one object as a level's enemy group is. Yaw 180 looks along
// -z, away from the spawn for everyone in the back field.
GameObject* Soldiers() {
  RegisterSoldierTemplates();
  GameObject* group = GameObject::Create(Fight::SoldierGroup);
  // Comes down the east side, waits at the back fence and walks along it: passing the spawn yard's
  // opening, it looks in on the player about half a minute into the fight.
  Group(BuildPatrolSoldier({{{20, 0, -4}, 14},
                            {{20, 0, Fight::BackPatrolLine}, 8},
                            {{-20, 0, Fight::BackPatrolLine}, 4},
                            {{-20, 0, -4}, 6}},
                           {20, 0, -4}, 180),
        *group);
  // A long round of the main yard, past the buildings and the ledge; the spawn yard's walls hide the
  // spawn from every leg of it.
  Group(BuildPatrolSoldier({{{20, 0, -10}, 4}, {{20, 0, 16}, 4}, {{-20, 0, 16}, 4}, {{-20, 0, -10}, 4}},
                           {20, 0, -10}, 0),
        *group);
  // Behind the shed and the house, out of sight of the spawn until the player comes round.
  Group(BuildStandingAttacker({-14, 0, 13}, 180), *group);
  Group(BuildStrafingAttacker({14, 0, 14}, 180), *group);
  // On the ledge, too far to reach the spawn, and never coming down to look.
  Group(BuildSentry({0, 3, 22}, 180), *group);
  // The back field's watch, looking out over the fence: a guard behind waist-high cover a few
  // steps from the spawn's opening, and a strafing soldier behind the cover further off.
  Group(BuildStandingAttacker(Fight::GuardPost, 180), *group);
  Group(BuildStrafingAttacker({-12, 0, -40}, 180), *group);
  return group;
}

Gunward::EnemyGenerator* Waves() {
  const Vec3 first[] = {{-30, 0, 30}, {-26, 0, 32}};
  const Vec3 second[] = {{28, 0, 30}, {32, 0, 28}};
  return BuildWaveGenerator(first, second, "Soldier", 180);
}

GameObject* Point(const char* name, Vec3 position) {
  GameObject* g = GameObject::Create(name);
  g->GetTransform().SetPosition(position);
  return g;
}

void Zombies() {
  // Close behind the spawn, turned away: near enough for a grenade from the spawn.
  BuildZombie(Fight::NearZombie, 180);
  // The others roam where the spawn yard's side walls hide the spawn.
  BuildZombie({-30, 0, -30}, 45);
  const std::vector<Gunward::Waypoint> east = {{Point("ZombiePointA", {26, 0, -26}), 3},
                                               {Point("ZombiePointB", {26, 0, -36}), 3},
                                               {Point("ZombiePointC", {36, 0, -30}), 2}};
  BuildZombie({26, 0, -26}, 180, east);
  const std::vector<Gunward::Waypoint> west = {{Point("ZombiePointD", {-32, 0, 0}), 2},
                                               {Point("ZombiePointE", {-32, 0, -16}), 2}};
  BuildZombie({-32, 0, 0}, 180, west);
}

}  // namespace

void BuildFightScene(Engine::SceneBuild& build) {
  build.Do(Gunward::Layers::Install);
  build.Do(Sun);
  auto level = std::make_shared<Engine::Handle<GameObject>>();
  build.Do([level] {
    *level = BuildArenaLevel();
    if (GameObject* root = level->Get()) {
      SpawnYard(*root);
      // The arena never moves: drawn merged, a few calls for its floors, walls and buildings.
      Engine::StaticBatching::Combine(*root);
    }
  });
  // Baked from the level's static colliders only: crates and characters are not walls.
  Engine::AddNavMeshBuildSteps(
      build, [level] { return Engine::CollectNavMeshGeometry(level->Get(), Engine::LayerMask::AllLayers); },
      SurfaceSettings(), NavigationCacheFolder());
  build.Do(Crates);
  // Two cars at the yard's far corners, away from every patrol.
  build.Do([] {
    PlaceCar(CarNames::Saloon, {-38, 0, 10}, 0);
    PlaceCar(CarNames::Pickup, {38, 0, -10}, 180);
  });
  auto managers = std::make_shared<LevelManagers>();
  build.Do([managers] { Managers(*managers); });
  build.Do(BuildArenaPlayer);
  build.Do([managers] {
    const LevelInterface ui = BuildLevelInterface(Gunward::InputMode::IsTouch());
    ConnectLevelInterface(ui, managers->spawn.Get(), managers->check.Get(), nullptr);
  });
  build.Do([managers] {
    // The interface's count of opponents left starts at every soldier that can die here, the
    // placed ones and the waves' (the checker adds one of them as it starts).
    GameObject* group = Soldiers();
    Gunward::EnemyGenerator* waves = Waves();
    if (Gunward::EnemyCheck* check = managers->check.Get())
      check->opponentsLeft = Gunward::EnemyCheck::SoldiersThatCanDie(*group) +
                             (waves ? Gunward::EnemyCheck::SoldiersThatCanDie(waves->GetGameObject()) : 0) -
                             1;
  });
  build.Do(Zombies);
}

}  // namespace Content
