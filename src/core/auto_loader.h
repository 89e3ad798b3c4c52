// Start-up of the kit: the marker of auto-loadable classes and the loader that runs their static
// initialisation once, before the first scene loads.
#pragma once

#include <string_view>
#include <vector>

namespace Norvik::Core {

// Marker of the kit's classes whose static initialisation runs at start-up.
class IAutoLoadable {
 public:
  virtual ~IAutoLoadable() = default;
};

class AutoLoader {
 public:
  // One auto-loadable class: its name and its static initialisation.
  struct Entry {
    std::string_view name;
    void (*load)();
  };

  // The auto-loadable classes in type order: ScriptableManager, PoolsManager,
  // ApplicationManagerLoader, TweenManager.
  static const std::vector<Entry>& Entries();

  // Runs every entry's initialisation in order. Each step does its work once per process (the
  // scene objects they make, once per runtime), so a second call changes nothing.
  static void LoadAutoLoadableObjects();
  // Registers LoadAutoLoadableObjects as an engine start-up hook (before the first scene loads).
  static void Register();
};

}  // namespace Norvik::Core
