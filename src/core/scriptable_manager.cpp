// ScriptableManager: start-up indexing of data assets by concrete type.
#include "core/scriptable_manager.h"

#include "platform/core/log.h"

#include <vector>

namespace Norvik::Scriptable {

namespace {
std::vector<std::unique_ptr<AutoLoadableScriptable>>& Offered() {
  static std::vector<std::unique_ptr<AutoLoadableScriptable>> offered;
  return offered;
}
}  // namespace

void ScriptableManager::AddAsset(std::unique_ptr<AutoLoadableScriptable> asset) {
  if (asset) Offered().push_back(std::move(asset));
}

void ScriptableManager::Load() {
  for (auto& asset : Offered()) {
    std::type_index type(typeid(*asset));
    if (scriptables.count(type)) {
      // Two assets of one type: the first stays, the load of the rest fails loudly.
      Engine::Log::Errorf("ScriptableManager: an item with the same key has already been added ({})",
                          type.name());
      continue;
    }
    scriptables.emplace(type, std::move(asset));
  }
  Offered().clear();
}

}  // namespace Norvik::Scriptable
