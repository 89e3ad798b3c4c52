// ScriptableManager: the registry of auto-loaded data assets, one per concrete type. The game
// defines no such asset, so the registry stays empty; the facility is there for the kit's users.
#pragma once

#include "core/auto_loader.h"

#include <map>
#include <memory>
#include <typeindex>

namespace Norvik::Scriptable {

// Base of data assets loaded at start-up.
class AutoLoadableScriptable {
 public:
  virtual ~AutoLoadableScriptable() = default;
};

class ScriptableManager final : public Core::IAutoLoadable {
 public:
  // Static initialisation: indexes every asset handed to AddAsset since the last load by its
  // concrete type (start-up loads them all; a later call finds none left).
  static void Load();

  // Offers an asset to the start-up load (the built-in resources of this engine are code).
  static void AddAsset(std::unique_ptr<AutoLoadableScriptable> asset);

  // The loaded asset of type T, or null.
  template <class T>
  static T* Get() {
    auto it = scriptables.find(std::type_index(typeid(T)));
    return it == scriptables.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  static std::size_t Count() { return scriptables.size(); }

 private:
  static inline std::map<std::type_index, std::unique_ptr<AutoLoadableScriptable>> scriptables;
};

}  // namespace Norvik::Scriptable
