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
// Where the nearest patrol turns back, 8 m in front of the spawn: a player who stands still there is
// seen on that leg.
inline constexpr Engine::Vec3 NearPatrolTurn{0, 0, -12};
}  // namespace Fight

void BuildFightScene(Engine::SceneBuild& build);

}  // namespace Content
