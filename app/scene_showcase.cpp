// Registers the showcase scene (gunward --scene showcase).
#include "content/scenes/scene_list.h"
#include "content/showcase/showcase_scene.h"

namespace {
const bool registered = [] {
  Content::RegisterNamedScene("showcase", Content::BuildShowcaseScene);
  return true;
}();
}  // namespace
