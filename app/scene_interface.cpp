// Registers the interface kit's sheet (gunward --scene interface).
#include "content/interface/kit_sheet.h"
#include "content/scenes/scene_list.h"

namespace {
const bool registered = [] {
  Content::RegisterNamedScene("interface", Content::BuildInterfaceSheet);
  return true;
}();
}  // namespace
