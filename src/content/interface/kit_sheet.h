// The interface kit's sheet: a scene laying out every piece of the kit (frame, button styles with
// key hints, counters, bar, icons, radar marks, the nine weapon silhouettes) to judge the look on
// any screen (gunward --scene interface).
#pragma once

#include "platform/core/scene.h"

namespace Content {

void BuildInterfaceSheet(Engine::SceneBuild& build);

}  // namespace Content
