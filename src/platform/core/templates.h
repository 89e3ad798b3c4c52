// Object templates: named factories that build a hierarchy; Instantiate places a new copy.
#pragma once

#include "platform/core/math.h"

#include <functional>
#include <string>
#include <string_view>

namespace Engine {

class GameObject;
class Transform;

using TemplateFactory = std::function<GameObject*()>;

class Templates {
 public:
  static void Register(std::string name, TemplateFactory factory);
  static bool Has(std::string_view name);
  static void Clear();
  // A new copy at a world position and rotation, optionally under a parent (world placement kept).
  // A missing template is logged and yields null.
  static GameObject* Instantiate(std::string_view name, Vec3 position = {}, Quat rotation = {1, 0, 0, 0},
                                 Transform* parent = nullptr);
};

}  // namespace Engine
