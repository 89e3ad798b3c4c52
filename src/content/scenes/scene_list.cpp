// The build list: the menu scene and the gameplay scene of the story.
#include "content/scenes/scene_list.h"

#include "content/gameplay/gameplay_scene.h"
#include "content/menu/menu_scene.h"
#include "platform/core/game_object.h"

#include <utility>

namespace Content {
namespace {

// The list is built on the first call, so a scene may register during static initialisation of
// another source file, whatever the order.
std::vector<std::pair<std::string, Engine::SceneBuilder>>& Named() {
  static std::vector<std::pair<std::string, Engine::SceneBuilder>> named;
  return named;
}

}  // namespace

void RegisterNamedScene(std::string name, Engine::SceneBuilder builder) {
  for (auto& [n, b] : Named()) {
    if (n == name) {
      // A repeated name swaps the builder but keeps its place, so the indices of the other scenes
      // do not shift.
      b = std::move(builder);
      return;
    }
  }
  Named().emplace_back(std::move(name), std::move(builder));
}

void InstallBuildList() {
  std::vector<std::pair<std::string, Engine::SceneBuilder>> list = {{"MainMenu_UI", BuildMainMenuScene},
                                                                    {"Gameplay", BuildGameplayScene}};
  // Entries are copied, not moved, because SceneNames still reads them afterwards.
  for (auto& entry : Named()) list.push_back(entry);
  Engine::SceneManager::SetBuildList(std::move(list));
}

int SceneIndex(std::string_view name) {
  auto names = SceneNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

std::vector<std::string> SceneNames() {
  // The position in this list is the build index, so names and order must match InstallBuildList;
  // the first named scene gets 2.
  std::vector<std::string> names = {"MainMenu_UI", "Gameplay"};
  for (auto& entry : Named()) names.push_back(entry.first);
  return names;
}

}  // namespace Content
