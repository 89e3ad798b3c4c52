// Drive commands of the player on foot: "get OBJECT.MEMBER" reads public state through a table of
// named getters, "aim X Y Z" turns the player's view toward a world point through the look input.
#pragma once

#include "drive.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace App {

// A readable object of "get": its members and how to find it (index for families such as
// soldier[2]; -1 when the name carries none). find returns null when the object is absent.
struct DriveObject {
  std::string name;
  std::function<const void*(int index)> find;
  std::vector<std::pair<std::string, std::function<std::string(const void*)>>> members;
};

// Adds an object to the table (at static initialisation time, like DriveCommand).
void RegisterDriveObject(DriveObject object);

// Adds a family to "count FAMILY" (at static initialisation time).
void RegisterDriveCount(std::string family, std::function<size_t()> count);

// Every T of the active scene in scene order: roots in order, each depth first.
template <class T>
void CollectInScene(const Engine::GameObject& object, std::vector<const T*>& out) {
  if (const T* t = object.GetComponent<T>()) out.push_back(t);
  const Engine::Transform& tr = object.GetTransform();
  for (int i = 0; i < tr.ChildCount(); ++i) CollectInScene(tr.Child(i)->GetGameObject(), out);
}
template <class T>
std::vector<const T*> InSceneOrder() {
  std::vector<const T*> out;
  if (const Engine::Scene* scene = Engine::SceneManager::GetActiveScene())
    for (const Engine::GameObject* root : scene->Roots())
      if (root && !root->IsDestroyed()) CollectInScene(*root, out);
  return out;
}
// The index-th T in scene order, or null.
template <class T>
const T* NthInScene(int index) {
  const std::vector<const T*> all = InSceneOrder<T>();
  const size_t i = index < 0 ? 0 : static_cast<size_t>(index);
  return i < all.size() ? all[i] : nullptr;
}

// Runs "get OBJECT.MEMBER" (OBJECT may be NAME or NAME[INDEX]).
DriveReply DriveGet(std::string_view path);
// Runs "aim X Y Z" for at most maxFrames frames.
DriveReply DriveAim(float x, float y, float z, int maxFrames = 600);

}  // namespace App
