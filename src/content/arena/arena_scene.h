// The arena scene: open ground and floors of five surface materials, two buildings to walk into, a
// raised ledge with a ramp, low cover, a long wall, physics crates, weapons lying to be picked up,
// a sun, and the player at its spawn point with its camera rig and the desktop controls.
#pragma once

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/scene.h"

#include <array>

namespace Content {

namespace Arena {
inline constexpr Engine::Vec3 Spawn{0, 0.05f, -20};          // the player's feet, facing +z
inline constexpr Engine::Vec3 RifleOnGround{0, 0.15f, -15};  // an AK47 lying ahead of the spawn
inline constexpr Engine::Vec3 TargetCrate{0, 0.55f, -8};     // a crate to shoot, straight ahead
// Catalogue indexes of the weapons the player starts with, in slot order (digit keys 1 to 5): the
// MP5 (drawn), the ScarL, the CS805 and two of the snipers (MSR, M24). The other four (AK47, M416,
// AWM, AS50) lie in the arena and fill slots 6 to 9 as they are picked up.
inline constexpr std::array<int, 5> CarriedWeapons{0, 2, 4, 6, 7};
}  // namespace Arena

void BuildArenaScene(Engine::SceneBuild& build);

// The parts of the arena other scenes reuse (each adds its objects to the scene being built).
// The sun and sky.
void Sun();
// The static ground and structures under one "ArenaLevel" object, which is returned: what the
// navigation surface is baked from.
Engine::GameObject* BuildArenaLevel();
// The physics crates.
void Crates();
// The player at the spawn with its camera rig, the desktop controls, the lying weapons and the
// grenade arc.
void BuildArenaPlayer();
// The same player with the arena's weapons, its camera rig, controls, grenade arc and the get-in /
// get-out panel, standing at feet facing yaw degrees, without the lying weapons (other scenes).
void BuildPlayerAt(Engine::Vec3 feet, float yaw);
// The arena's two cars beside the spawn pad, a saloon and a pickup.
void ArenaCars();

}  // namespace Content
