// The get-in / get-out panel of a level: a canvas of its own ("VehicleDetection") with the two
// buttons on the right edge, above the action buttons, prepared hidden and shown on SceneLoaded.
#pragma once

#include "platform/core/game_object.h"

namespace Content {

namespace VehiclePanelNames {
inline constexpr const char* Canvas = "VehicleDetection";
inline constexpr const char* Panel = "VehicleDetectionPanel";
inline constexpr const char* GetIn = "GetInButton";
inline constexpr const char* GetOut = "GetOutButton";
}  // namespace VehiclePanelNames

// Adds the panel to the scene being built (or the current scene). keyHint: the desktop key shown
// on the buttons (0 for none, as on phones). Returns the canvas object.
Engine::GameObject* AddVehicleDetectionPanel(int keyHint = 0);

}  // namespace Content
