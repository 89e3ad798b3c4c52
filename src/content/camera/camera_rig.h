// The player's camera rig for gameplay scenes: rig → pivot (shoulder height) → camera container
// (over-the-shoulder offset) → the main camera, driven by TPSCamera.
#pragma once

#include "platform/core/game_object.h"

namespace Content {

// Builds the rig following target (the live player when null) and returns its root. The camera is
// tagged "MainCamera".
Engine::GameObject* AddCameraRig(Engine::GameObject* target = nullptr);

}  // namespace Content
