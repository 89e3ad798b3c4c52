// The registry of the kit's auto-loadable classes and their start-up run.
#include "core/auto_loader.h"

#include "core/application_manager.h"
#include "core/pools_manager.h"
#include "core/scriptable_manager.h"
#include "core/tween_manager.h"
#include "platform/core/runtime.h"

#include <type_traits>

namespace Norvik::Core {

namespace {
template <class T>
AutoLoader::Entry EntryOf(std::string_view name) {
  static_assert(std::is_base_of_v<IAutoLoadable, T>, "only classes marked IAutoLoadable load at start-up");
  return {name, &T::Load};
}
}  // namespace

const std::vector<AutoLoader::Entry>& AutoLoader::Entries() {
  // C++ has no reflection over a module's types: the kit's auto-loadable classes are listed here,
  // in the order their type names sort.
  static const std::vector<Entry> entries = {
      EntryOf<Scriptable::ScriptableManager>("ScriptableManager"),
      EntryOf<Pool::PoolsManager>("PoolsManager"),
      EntryOf<ApplicationManagerLoader>("ApplicationManagerLoader"),
      EntryOf<TweenManager>("TweenManager"),
  };
  return entries;
}

void AutoLoader::LoadAutoLoadableObjects() {
  for (const Entry& e : Entries()) e.load();
}

void AutoLoader::Register() {
  Engine::Runtime::AddStartupHook(&AutoLoader::LoadAutoLoadableObjects);
}

}  // namespace Norvik::Core
