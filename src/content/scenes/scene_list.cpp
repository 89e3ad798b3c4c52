// The build list. The menu and gameplay scenes are filled in by the menu and level code as it is
// built; until then they hold only their camera-less root so that loading, activation and the
// scene notices can be exercised end to end.
#include "content/scenes/scene_list.h"

#include "platform/core/game_object.h"

#include <utility>

namespace Content {
namespace {

std::vector<std::pair<std::string, Engine::SceneBuilder>>& Named() {
  static std::vector<std::pair<std::string, Engine::SceneBuilder>> named;
  return named;
}

void BuildMainMenu(Engine::SceneBuild& build) {
  build.Do([] { Engine::GameObject::Create("MainMenu"); });
}

void BuildGameplay(Engine::SceneBuild& build) {
  build.Do([] { Engine::GameObject::Create("Gameplay"); });
}

}  // namespace

void RegisterNamedScene(std::string name, Engine::SceneBuilder builder) {
  for (auto& [n, b] : Named()) {
    if (n == name) {
      b = std::move(builder);
      return;
    }
  }
  Named().emplace_back(std::move(name), std::move(builder));
}

void InstallBuildList() {
  std::vector<std::pair<std::string, Engine::SceneBuilder>> list = {{"MainMenu_UI", BuildMainMenu},
                                                                     {"Gameplay", BuildGameplay}};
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
  std::vector<std::string> names = {"MainMenu_UI", "Gameplay"};
  for (auto& entry : Named()) names.push_back(entry.first);
  return names;
}

}  // namespace Content
