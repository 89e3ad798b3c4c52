// The game's scenes: the build list (0 "MainMenu_UI", 1 "Gameplay") and the extra scenes that the
// program can open by name (--scene NAME), which follow the build list from index 2 on.
#pragma once

#include "platform/core/scene.h"

#include <string>
#include <string_view>
#include <vector>

namespace Content {

// Registers an extra scene under a name; call before InstallBuildList.
void RegisterNamedScene(std::string name, Engine::SceneBuilder builder);
// Sets the engine's build list: the two game scenes, then the named scenes in registration order.
void InstallBuildList();
// Build index of a scene by name (game or named scene), -1 when unknown.
int SceneIndex(std::string_view name);
// Names of all scenes in build order.
std::vector<std::string> SceneNames();

}  // namespace Content
