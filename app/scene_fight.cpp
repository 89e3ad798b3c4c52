// Opens the fight by name: gunward --scene fight.
#include "content/fight/fight_scene.h"
#include "content/scenes/scene_list.h"

namespace {

const bool registered = [] {
  Content::RegisterNamedScene("fight", Content::BuildFightScene);
  return true;
}();

}  // namespace
