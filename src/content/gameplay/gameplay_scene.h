// The gameplay scene (build index 1, "Gameplay"): the four story maps, the twenty enemy groups,
// the player with its camera rig and controls, the level's managers and props. The level to set up
// is the stored spawn number ("spanwer"); only that level's group is filled with its soldiers,
// and only its map's navigation surface is loaded (baked once and cached by a hash of the map).
#pragma once

#include "platform/core/scene.h"
#include "platform/navigation/nav_mesh.h"

#include <filesystem>

namespace Content {

namespace Gameplay {
// The level the level controller will set up from the stored spawn number, read the same way:
// spawn 0 and 1 are level 1, 2..20 the level itself, a damaged value outside 0..20 is level 1.
int LevelToSetUp();
// Where baked navigation surfaces are kept: "navigation" in the player's data directory, empty
// (no cache) when no store is open. Tests may point it elsewhere.
std::filesystem::path NavigationCacheFolder();
void SetNavigationCacheFolder(std::filesystem::path folder);
// The settings every story map's surface is baked with (part of the cache key).
Engine::NavMeshBuildSettings SurfaceSettings();
}  // namespace Gameplay

void BuildGameplayScene(Engine::SceneBuild& build);

}  // namespace Content
