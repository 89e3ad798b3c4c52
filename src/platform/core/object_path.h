// Objects found by a slash-separated path of names from a scene root, as tools and the autopilot
// name them ("LevelPanels/Finish/Frame/Replay").
#pragma once

#include <string_view>

namespace Engine {

class GameObject;

// The object at the path, the first match in sibling order: the active scene's roots first, then
// the roots kept across scene loads. Null when none.
GameObject* FindObjectByPath(std::string_view path);

}  // namespace Engine
