// Path lookup of objects from the scene roots.
#include "platform/core/object_path.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"

#include <string>

namespace Engine {

GameObject* FindObjectByPath(std::string_view path) {
  const size_t slash = path.find('/');
  const std::string first(path.substr(0, slash));
  const std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  GameObject* root = nullptr;
  if (Scene* scene = SceneManager::GetActiveScene()) {
    for (GameObject* r : scene->Roots())
      if (r->Name() == first && !r->IsDestroyed()) {
        root = r;
        break;
      }
  }
  // Roots kept across scene loads live outside the active scene.
  if (!root) root = GameObject::Find(first);
  if (!root || rest.empty()) return root;
  Transform* t = root->GetTransform().Find(rest);
  return t ? &t->GetGameObject() : nullptr;
}

}  // namespace Engine
