// The player's camera rig for gameplay scenes: rig → pivot (shoulder height) → camera container
// (over-the-shoulder offset) → the main camera, driven by TPSCamera.
#pragma once

#include "platform/core/game_object.h"

namespace Content {

// The node between the camera container and the camera that carries the scope view's sway and kick.
inline constexpr const char* ViewFeelNode = "ViewFeel";

// The main camera under container by way of the ViewFeel node: container → ViewFeel (WeaponSway,
// ScopeViewKick) → the camera (tagged "MainCamera", with its Camera and HeadBob). While a
// first-person scope is up the weapon's model is hidden, so these move the view itself. Returns the
// camera's object.
Engine::GameObject* AddMainCamera(Engine::GameObject& container, const char* name);

// Builds the rig following target (the live player when null) and returns its root. The camera is
// tagged "MainCamera".
Engine::GameObject* AddCameraRig(Engine::GameObject* target = nullptr);

}  // namespace Content
