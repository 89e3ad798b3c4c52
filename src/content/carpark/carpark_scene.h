// The car park (--scene carpark): an open asphalt yard with a long lane between kerbs, a 10° slope
// up to a deck, a wall behind the spawn, a saloon and a pickup, the player a few steps behind the
// saloon, and a soldier and a zombie standing down the lane for the car to meet.
#pragma once

#include "platform/core/math.h"
#include "platform/core/scene.h"

namespace Content {

namespace Carpark {
inline constexpr Engine::Vec3 Spawn{-1.8f, 0.05f, -7};  // the player's feet, facing +z
inline constexpr Engine::Vec3 SaloonAt{0, 0, 0};        // facing +z, the player's way
inline constexpr Engine::Vec3 PickupAt{8, 0, 0};        // facing +z
inline constexpr Engine::Vec3 SoldierAt{0, 0, 80};      // standing in the lane, facing away
inline constexpr Engine::Vec3 ZombieAt{2, 0, 96};       // further down, facing away
inline constexpr float LaneHalfWidth = 6;               // kerbs run along x = ±LaneHalfWidth
inline constexpr float KerbHeight = 0.15f;
inline constexpr float SlopeDegrees = 10;
inline constexpr Engine::Vec3 SlopeFoot{-20, 0, 0};  // bottom edge of the slope, rising to +z
// A board fence across the lane that the player's car breaks; a 1.2 m gap by the right kerb lets
// people on foot through.
inline constexpr float FenceZ = 110;
inline constexpr const char* Fence = "LaneFence";
inline constexpr const char* BrokenFence = "LaneFence_Broken";
}  // namespace Carpark

void BuildCarparkScene(Engine::SceneBuild& build);

}  // namespace Content
