// The per-soldier settings records of EnemyBehaviour: sight, patrol route, weapon, death, spine
// aiming, behaviour switches and animator parameter names, with their constructed defaults.
#pragma once

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Gunward {

class EnemyWeapon;

// 32-bit like the scene data that stores them.
enum class AttackMotion : int32_t { None = 0, Strafe = 1 };
enum class SearchSettings : int32_t { None = 0, Search = 1 };

struct EnemyVisionSettings {
  // Half-angle of the view cone either side of the body's forward direction, degrees.
  float fov = 80;
  // The eye point the sight line starts from.
  Engine::Handle<Engine::GameObject> VisionPosition;
  // Layers the sight line can hit. The default (Default alone) never sees the player: scenes add
  // the "Player" and "Vehicle" layers.
  uint32_t VisionLayers = 1;
};

struct WaypointBase {
  Engine::Handle<Engine::GameObject> Destination;
  float WaitTime = 0;  // seconds of game time spent on arriving here
};

struct EnemyPatrollingSettings {
  std::vector<WaypointBase> Waypoints;  // visited cyclically
};

struct EnemyWeaponSettings {
  Engine::Handle<EnemyWeapon> Weapon;
  // Seconds before each shot during which the aim stops following the player.
  float TimeBeforeShot = 0.1f;
};

struct EnemyDeathSettings {
  bool IsRagdolled = false;  // true: physics rag-doll on death; false: the death animation
  float EnemyDieTime = 20;   // seconds before the body and dropped items are removed
  // Carried items (each with a rigid body) that drop off on death.
  std::vector<Engine::Handle<Engine::GameObject>> Items;
};

struct EnemySettingsIK {
  Engine::Handle<Engine::GameObject> Spine;  // the bone turned toward the aim point
  Engine::Vec3 SpineRotation{0, 0, 0};       // extra local rotation after aiming, Euler degrees
};

struct EnemyAIBehaviour {
  // Strafe: the soldier side-steps while attacking.
  Gunward::AttackMotion AttackMotion = Gunward::AttackMotion::None;
  // None: the soldier never chases or searches; it only attacks a player within reach.
  Gunward::SearchSettings SearchSettings = Gunward::SearchSettings::Search;
};

struct EnemyAnimationParameters {
  std::string ForwardHash = "Forward";  // float: forward run blend (0 stand, 1 run)
  std::string StrafeHash = "Strafe";    // float: side-step blend (-1 left, 0 none, 1 right)
  std::string DieHash = "Die";          // trigger: death animation
};

}  // namespace Gunward
