// Opens the car park by name: gunward --scene carpark.
#include "content/carpark/carpark_scene.h"
#include "content/scenes/scene_list.h"

namespace {

const bool registered = [] {
  Content::RegisterNamedScene("carpark", Content::BuildCarparkScene);
  return true;
}();

}  // namespace
