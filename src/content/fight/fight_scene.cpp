// Builds the fight: the arena's level, crates and player, the navigation surface, the level's
// managers, and the soldiers, waves and zombies.
#include "content/fight/fight_scene.h"

#include "content/arena/arena_scene.h"
#include "content/soldier/soldier_template.h"
#include "content/zombie/zombie_template.h"
#include "core/game_manager.h"
#include "enemies/enemy_generator.h"
#include "levels/enemy_check.h"
#include "levels/spawn_controller.h"
#include "platform/core/game_object.h"
#include "platform/navigation/nav_mesh_physics.h"
#include "platform/navigation/nav_mesh_surface.h"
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

void Managers() {
  GameObject::Create("GameManager")->AddComponent<Gunward::GameManager>();
  GameObject::Create("SpawnController")->AddComponent<SpawnController>();
  GameObject::Create("EnemyCheck")->AddComponent<Gunward::EnemyCheck>();
}

void Group(GameObject* soldier, GameObject& group) {
  if (soldier) soldier->GetTransform().SetParent(&group.GetTransform(), true);
}

// Soldiers of every kind, grouped under one object as a level's enemy group is.
void Soldiers() {
  RegisterSoldierTemplates();
  GameObject* group = GameObject::Create(Fight::SoldierGroup);
  // Crosses the yard in front of the spawn and turns back towards it: whoever stands at the spawn
  // is in its view on the third leg.
  Group(BuildPatrolSoldier({{{-6, 0, -8}, 2}, {{6, 0, -8}, 2}, {Fight::NearPatrolTurn, 3}}, {-6, 0, -8}, 90),
        *group);
  // A long round of the yard, past the buildings and the ledge.
  Group(BuildPatrolSoldier({{{20, 0, -10}, 4}, {{20, 0, 16}, 4}, {{-20, 0, 16}, 4}, {{-20, 0, -10}, 4}},
                           {20, 0, -10}, 0),
        *group);
  // Behind the shed and the house, out of sight of the spawn until the player comes round.
  Group(BuildStandingAttacker({-14, 0, 13}, 180), *group);
  Group(BuildStrafingAttacker({14, 0, 14}, 180), *group);
  // On the ledge, too far to reach the spawn, and never coming down to look.
  Group(BuildSentry({0, 3, 22}, 180), *group);
}

void Waves() {
  const Vec3 first[] = {{-30, 0, 30}, {-26, 0, 32}};
  const Vec3 second[] = {{28, 0, 30}, {32, 0, 28}};
  BuildWaveGenerator(first, second, "Soldier", 180);
}

GameObject* Point(const char* name, Vec3 position) {
  GameObject* g = GameObject::Create(name);
  g->GetTransform().SetPosition(position);
  return g;
}

void Zombies() {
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
  build.Do([level] { *level = BuildArenaLevel(); });
  // Baked from the level's static colliders only: crates and characters are not walls.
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
  build.Do(Crates);
  build.Do(Managers);
  build.Do(BuildArenaPlayer);
  build.Do(Soldiers);
  build.Do(Waves);
  build.Do(Zombies);
}

}  // namespace Content
