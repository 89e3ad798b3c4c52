// The zombie: its rig and look with the zombie controller, the capsule mover and navigation agent,
// hit boxes on the body parts, the health bar, blood, and its growls and strike sound.
#pragma once

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "zombies/zombie_behaviour.h"

#include <vector>

namespace Content {

// Damage multipliers of the zombie's hit boxes.
inline constexpr float ZombieHeadMultiplier = 4.0f;
inline constexpr float ZombieTorsoMultiplier = 1.0f;
inline constexpr float ZombieLimbMultiplier = 0.75f;

// Names of nodes the zombie template adds below the character.
namespace ZombieNodes {
inline constexpr const char* HealthBar = "HealthBar";
inline constexpr const char* Blood = "Blood";
inline constexpr const char* Vision = "Vision";  // the eye point of the sight line
}  // namespace ZombieNodes

// A complete zombie standing at feet, facing yaw degrees, walking the given route (empty: it
// stands idle). Its hooks run once it is complete.
Engine::GameObject* BuildZombie(Engine::Vec3 feet = {0, 0, 0}, float yaw = 0,
                                std::vector<Gunward::Waypoint> waypoints = {});

// Registers the "Zombie" template (an idle zombie; set waypoints on the copy before its first
// frame to make it patrol); later calls do nothing.
void RegisterZombieTemplate();

}  // namespace Content
