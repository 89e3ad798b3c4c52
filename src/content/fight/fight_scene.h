// The fight scene: the arena with its fighters. Soldiers on patrol routes with waits, a standing
// and a strafing attacker, a sentry that never searches, a generator of two waves and zombies,
// all walking a navigation surface baked from the arena's static colliders; the game state
// manager, the level controller and the objective counter; the player at the arena's spawn.
#pragma once

#include "platform/core/math.h"
#include "platform/core/scene.h"

namespace Content {

namespace Fight {
// The object the level's soldiers are grouped under.
inline constexpr const char* SoldierGroup = "Soldiers";
// The walled yard around the spawn: walls on the front and both sides, open to the back field
// (towards -z). Metres along z and x.
inline constexpr float SpawnYardFront = -12.5f;
inline constexpr float SpawnYardBack = -26.0f;
inline constexpr float SpawnYardHalfWidth = 6.5f;
inline constexpr float SpawnWallHeight = 3.0f;
// The line along the back fence a patrol walks; from it the patrol looks into the spawn yard.
inline constexpr float BackPatrolLine = -36.0f;
// The back field's guard behind waist-high cover, turned away from the spawn: its head shows above
// the cover from the spawn.
inline constexpr Engine::Vec3 GuardPost{3, 0, -34};
// The zombie nearest the spawn, within a grenade's throw of it.
inline constexpr Engine::Vec3 NearZombie{-7, 0, -31};
}  // namespace Fight

void BuildFightScene(Engine::SceneBuild& build);

}  // namespace Content
