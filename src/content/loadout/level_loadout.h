// The loadout of a level: the player's weapons get their scope choices and finishes, and the
// level's GameplayWeaponManager applies the stored choices to them when the level starts.
#pragma once

#include "platform/core/game_object.h"

class GameplayWeaponManager;

namespace Content {

// Dresses every catalogue weapon under the player (found by tag) and adds the level's
// GameplayWeaponManager on an object of its own, wired to them. Call it once the player is built.
// With lockUnowned, the weapons 1-8 get their lock markers, so one not bought cannot be drawn (the
// story levels); the try-out yards leave every weapon free.
GameplayWeaponManager* AddLevelLoadout(Engine::GameObject& player, bool lockUnowned = true);

}  // namespace Content
