// The home scene "MainMenu_UI": the currency bar, the profile, play, the store, settings, the weapon
// shop with each weapon turning on a stand, the location and level list, the calendar, the wheel,
// the name panel, the notices and the reward effects, all drawn in code with the interface kit.
#pragma once

#include "platform/core/scene.h"

namespace Content {

void BuildMainMenuScene(Engine::SceneBuild& build);

}  // namespace Content
