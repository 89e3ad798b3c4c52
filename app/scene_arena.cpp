// Opens the arena by name: gunward --scene arena.
#include "content/arena/arena_scene.h"
#include "content/scenes/scene_list.h"

namespace {

const bool registered = [] {
  Content::RegisterNamedScene("arena", Content::BuildArenaScene);
  return true;
}();

}  // namespace
