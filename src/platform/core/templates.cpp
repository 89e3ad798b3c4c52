// The template registry: named factories for object hierarchies.
#include "platform/core/templates.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime_impl.h"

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
  // The copy's hooks wait until it is placed, so Awake sees its final position and parent.
  Runtime::Impl& r = RT();
  ++r.deferDepth;
  GameObject* obj = it->second();
  if (obj) {
    Transform& t = obj->GetTransform();
    if (parent) t.SetParent(parent, false);
    t.SetPositionAndRotation(position, rotation);
  }
  if (--r.deferDepth == 0) r.FlushDeferred();
  if (!obj) Log::Errorf("Templates: template \"{}\" built nothing", name);
  return obj;
}

}  // namespace Engine
