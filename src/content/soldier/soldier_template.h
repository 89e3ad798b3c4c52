// The enemy soldier: the uniformed rig with its controller, capsule, navigation agent, eyes and
// spine, hit boxes on the body's bones, a rifle firing enemy bullets with a muzzle flash, a health
// bar above the head, a blood effect, the rifle dropping on death and an optional rag-doll; the
// "Soldier" templates and builders for the kinds of soldiers a fight scene places.
#pragma once

#include "enemies/enemy_settings.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"

#include <span>
#include <string>
#include <vector>

namespace Gunward {
class EnemyGenerator;
}

namespace Content {

// Names of nodes the soldier template adds below the character.
namespace SoldierNodes {
inline constexpr const char* Rifle = "Rifle";          // under the weapon holder; drops on death
inline constexpr const char* Muzzle = "Muzzle";        // under the rifle: bullets start here
inline constexpr const char* HealthBar = "HealthBar";  // the bar's holder above the head
inline constexpr const char* Blood = "Blood";          // the blood effect, moved to each hit
}  // namespace SoldierNodes

// Damage multipliers of the hit boxes. Four on the head: a standard 10-damage bullet takes 40 of
// the 100 hit points, so three headshots kill where ten body hits are needed.
inline constexpr float HeadMultiplier = 4.0f;
inline constexpr float ChestMultiplier = 1.0f;
inline constexpr float LimbMultiplier = 0.6f;

// Layers a soldier's sight line hits: the level, the player's capsule and vehicles.
uint32_t SoldierVisionLayers();

struct SoldierWaypoint {
  Engine::Vec3 position{0, 0, 0};
  float waitTime = 0;  // seconds spent at this point
};

struct SoldierSetup {
  Gunward::AttackMotion attackMotion = Gunward::AttackMotion::None;
  Gunward::SearchSettings search = Gunward::SearchSettings::Search;
  bool ragdoll = false;
  // Patrol route, visited cyclically; points are moved onto the walkable surface when one is
  // loaded. Empty: the soldier stands where placed.
  std::vector<SoldierWaypoint> patrol;
  // The catalogue weapon the soldier is seen carrying, -1 for its kind's: strafing attackers an
  // M416, sentries an M24 (and the marksman's olive field dress), the others an AK47.
  int weaponLook = -1;
};

// A soldier with its feet at feet, facing yaw degrees (0 looks along +z). Returns the character
// object (it carries the EnemyBehaviour).
Engine::GameObject* BuildSoldier(const SoldierSetup& setup, Engine::Vec3 feet = {0, 0, 0}, float yaw = 0);

// The kinds of soldiers a fight scene places.
Engine::GameObject* BuildPatrolSoldier(std::vector<SoldierWaypoint> route, Engine::Vec3 feet, float yaw = 0);
Engine::GameObject* BuildStandingAttacker(Engine::Vec3 feet, float yaw = 0);
Engine::GameObject* BuildStrafingAttacker(Engine::Vec3 feet, float yaw = 0);
// Never chases or searches: it attacks a player within reach and otherwise keeps its post.
Engine::GameObject* BuildSentry(Engine::Vec3 feet, float yaw = 0);

// A wave generator with two waves of soldiers of the template (one per point, facing yaw).
Gunward::EnemyGenerator* BuildWaveGenerator(std::span<const Engine::Vec3> firstWave,
                                            std::span<const Engine::Vec3> secondWave,
                                            const std::string& enemyTemplate = "Soldier", float yaw = 0);

// Registers "Soldier" (a standing attacker that searches), "Soldier_Strafe" (strafes while
// attacking) and "Soldier_Sentry" (never searches); later calls do nothing.
void RegisterSoldierTemplates();

}  // namespace Content
