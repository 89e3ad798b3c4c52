// The template registry: named factories for object hierarchies.
#include "platform/core/templates.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"

#include <map>

namespace Engine {
namespace {

std::map<std::string, TemplateFactory, std::less<>>& Registry() {
  static std::map<std::string, TemplateFactory, std::less<>> registry;
  return registry;
}

}  // namespace

void Templates::Register(std::string name, TemplateFactory factory) {
  Registry()[std::move(name)] = std::move(factory);
}

bool Templates::Has(std::string_view name) {
  return Registry().find(name) != Registry().end();
}

void Templates::Clear() {
  Registry().clear();
}

GameObject* Templates::Instantiate(std::string_view name, Vec3 position, Quat rotation, Transform* parent) {
  auto it = Registry().find(name);
  if (it == Registry().end()) {
    Log::Errorf("Templates: no template named \"{}\"", name);
    return nullptr;
  }
  GameObject* obj = it->second();
  if (!obj) {
    Log::Errorf("Templates: template \"{}\" built nothing", name);
    return nullptr;
  }
  Transform& t = obj->GetTransform();
  if (parent) t.SetParent(parent, false);
  t.SetPositionAndRotation(position, rotation);
  return obj;
}

}  // namespace Engine
