// The drivable cars: a civilian saloon and a pickup truck, low-poly models drawn in code on a rigid
// body with four wheel colliders (rear-wheel drive), hit points and an explosion, a seat, a stand
// point on the driver's (left) side, an engine sound, and the tag the level's props know the
// player's car by. Registered as the templates "Saloon" and "Pickup".
#pragma once

#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace Content {

namespace CarNames {
inline constexpr const char* Saloon = "Saloon";
inline constexpr const char* Pickup = "Pickup";
// Nodes under a car.
inline constexpr const char* Seat = "PlayerSit";
inline constexpr const char* Stand = "PlayerStand";
inline constexpr const char* EngineSound = "EngineSound";
inline constexpr const char* Bumper = "Bumper";  // the trigger that meets people in the car's way
inline constexpr const char* Explosion = "Explosion";
inline constexpr const char* ExplosionSound = "ExplosionSound";
inline constexpr const char* Fire = "Fire";
inline constexpr const char* Smoke = "Smoke";
}  // namespace CarNames

// Both cars are 4.4 m long and 2 m wide over the mirrors.
inline constexpr float CarLength = 4.4f;
inline constexpr float CarWidth = 2.0f;

// Registers "Saloon", "Pickup" and their wheels; later calls do nothing.
void RegisterCarTemplates();
// A car of a template standing on the ground at `ground` (the point under its centre), facing yaw
// degrees (0 looks along +z). Null for an unknown template (logged).
Engine::GameObject* PlaceCar(const char* templateName, Engine::Vec3 ground, float yaw = 0);

}  // namespace Content
