// The loadout of a level: the player's weapons get their scope choices and finishes, and the
// level's GameplayWeaponManager applies the stored choices to them when the level starts.
#pragma once

#include "platform/core/game_object.h"

class GameplayWeaponManager;

namespace Content {

// Dresses every catalogue weapon under the player (found by tag) and adds the level's
// GameplayWeaponManager on an object of its own, wired to them. Call it once the player is built.
GameplayWeaponManager* AddLevelLoadout(Engine::GameObject& player);

}  // namespace Content
