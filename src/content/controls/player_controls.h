// The player's controls for a level: either the phone's on-screen panels (movement stick with its
// run lane, the look pad over the right half, the weapon and action buttons in thumb reach, pause,
// the driving pedals) on a canvas of their own, or the desktop keys and mouse.
#pragma once

#include "platform/core/game_object.h"

namespace Content {

// Names of the objects the touch controls are built from, for tests, the drive protocol and the
// panels that need to find them ("PlayerControls/PlayerMobileInput/JumpButton").
namespace ControlNames {
inline constexpr const char* Canvas = "PlayerControls";
inline constexpr const char* DesktopInput = "DesktopInput";
inline constexpr const char* Permanent = "PermanentMobileInput";
inline constexpr const char* OnFoot = "PlayerMobileInput";
inline constexpr const char* Weapon = "PlayerWeaponMobileInput";
inline constexpr const char* Vehicle = "VehicleMobileInput";
// PermanentMobileInput
inline constexpr const char* LookPad = "LookPad";
inline constexpr const char* Pause = "PauseButton";
// PlayerMobileInput
inline constexpr const char* Joystick = "Joystick";  // the stick's background; the knob is "Knob"
inline constexpr const char* RunLane = "RunLane";    // child of the stick: beyond its top rim
inline constexpr const char* Jump = "JumpButton";
inline constexpr const char* Crouch = "CrouchButton";
inline constexpr const char* Grenade = "GrenadeButton";
inline constexpr const char* WeaponChoose = "WeaponChooseButton";
// PlayerWeaponMobileInput
inline constexpr const char* Fire = "FireButton";
inline constexpr const char* Aim = "AimButton";
inline constexpr const char* Reload = "ReloadButton";
// VehicleMobileInput
inline constexpr const char* Forward = "ForwardPedal";
inline constexpr const char* Reverse = "ReversePedal";
inline constexpr const char* SteerLeft = "SteerLeftButton";
inline constexpr const char* SteerRight = "SteerRightButton";
inline constexpr const char* Brake = "BrakeButton";
}  // namespace ControlNames

// Adds the player's controls to the scene being built (or the current scene). touch: the canvas
// "PlayerControls" with the four panels, prepared hidden and listening, so they show themselves on
// SceneLoaded; otherwise the "DesktopInput" object. Returns the root object that was added. The
// touch canvas needs the interface's event system installed to receive touches (logged if not).
Engine::GameObject* AddPlayerControls(bool touch);

}  // namespace Content
