// The keyboard and mouse producer: axes into InputController, keys into request events, the cursor.
#include "input/desktop_input.h"

#include "core/events.h"
#include "core/game_manager.h"
#include "input/input_controller.h"
#include "player/player_behaviour.h"
#include "progress/my_audio_manager.h"
#include "progress/save_load.h"
#include "progress/stored_keys.h"

#include <algorithm>

namespace Gunward {

using Engine::Input;
using Norvik::Events;

void DesktopInput::Awake() {
  if (isCursorLocked) LockCursor();
  Events::GamePaused.Subscribe(this, &DesktopInput::OnGamePaused);
  Events::GameResumed.Subscribe(this, &DesktopInput::OnGameResumed);
  Events::PlayerDied.Subscribe(this, &DesktopInput::OnPlayerDied);
}

void DesktopInput::OnDestroy() {
  // The level goes (home, replay) with the cursor perhaps still locked (the game resumed while the
  // next scene loaded): the menu's mouse must point again.
  if (isCursorLocked) UnlockCursor();
  Events::GamePaused.Unsubscribe(this, &DesktopInput::OnGamePaused);
  Events::GameResumed.Unsubscribe(this, &DesktopInput::OnGameResumed);
  Events::PlayerDied.Unsubscribe(this, &DesktopInput::OnPlayerDied);
}

void DesktopInput::OnGamePaused() {
  if (isCursorLocked) UnlockCursor();
}

void DesktopInput::OnGameResumed() {
  if (isCursorLocked && InPlay()) LockCursor();
}

void DesktopInput::OnPlayerDied() {
  playerDied_ = true;
  if (isCursorLocked) UnlockCursor();
}

bool DesktopInput::InPlay() const {
  return !playerDied_ && !GameManager::IsGameFinished() && !GameManager::isGameCompleted();
}

void DesktopInput::LockCursor() {
  Input::SetCursorLocked(true);
  Input::SetCursorVisible(false);
}

void DesktopInput::UnlockCursor() {
  Input::SetCursorLocked(false);
  Input::SetCursorVisible(true);
}

void DesktopInput::Update() {
  if (GameManager::IsGamePaused()) {
    InputController::VerticalRotation = 0;
    InputController::HorizontalRotation = 0;
    return;
  }
  ReadChooseWeapon();
  InputController::VerticalMovement = Input::GetAxis("Vertical");
  InputController::HorizontalMovement = Input::GetAxis("Horizontal");
  if (isWeaponChoose) {
    InputController::VerticalRotation = 0;
    InputController::HorizontalRotation = 0;
    return;  // no other key is read while the weapon choice is open
  }
  const float scale = mouseSensitivity * StoredSensitivityScale();
  InputController::VerticalRotation = Input::GetAxis("Mouse Y") * scale;
  InputController::HorizontalRotation = Input::GetAxis("Mouse X") * scale;
  ReadActions();
}

float DesktopInput::StoredSensitivityScale() {
  // The settings' look sensitivities (the touch pads' too) against the normal default, so the
  // defaults leave the mouse as it is and aiming turns slower, as on the touch pad.
  const PlayerBehaviour* player = PlayerBehaviour::instance.Get();
  const bool aiming = player && player->IsAiming();
  const float stored = aiming ? SaveLoad::TouchpadAimingSensitivity() : SaveLoad::TouchpadSensitivity();
  if (!(stored > 0)) return 1;  // a broken stored value leaves the mouse at its default
  return std::min(stored, MaxStoredSensitivity) / DefaultStoredSensitivity;
}

void DesktopInput::ReadChooseWeapon() {
  if (Input::GetKeyDown(chooseWeaponKeyCode)) {
    isWeaponChoose = true;
    UnlockCursor();
    Events::WeaponChooseStartRequest.Call();
  } else if (isWeaponChoose && !Input::GetKey(chooseWeaponKeyCode)) {
    // Tested on the held state rather than the release edge: a release during the pause (when keys
    // are not read) would otherwise leave the choice open and every key dead after resuming. A tap
    // within one frame opens the choice for that frame and closes it on the next.
    isWeaponChoose = false;
    // After the death or the win the panels want the pointer: the choice closes without taking it.
    if (isCursorLocked && InPlay()) LockCursor();
    Events::WeaponChooseFinishRequest.Call();
  }
}

void DesktopInput::ReadActions() {
  if (Input::GetKeyDown(pauseGameKeyCode)) Events::GamePauseRequested.Call();

  InputController::IsRun = Input::GetKey(runKeyCode);
  InputController::IsBrakePressed = Input::GetKey(carBrakeKeyCode);

  if (Input::GetKeyDown(jumpKeyCode)) Events::JumpRequested.Call();
  if (Input::GetKeyDown(crouchKeyCode)) Events::CrouchRequested.Call();
  if (Input::GetMouseButton(0)) Events::FireRequested.Call();
  if (Input::GetKeyDown(reloadKeyCode)) Events::ReloadRequested.Call();
  if (Input::GetKeyDown(dropWeaponKeyCode)) {
    if (PlayerBehaviour* player = PlayerBehaviour::instance.Get())
      Events::DropWeaponRequested.Call(player->CurrentWeaponIndex());
  }
  if (Input::GetMouseButtonDown(1)) Events::AimActivateRequested.Call();
  for (size_t i = 0; i < swapWeaponKeyCodes.size(); ++i)
    if (Input::GetKeyDown(swapWeaponKeyCodes[i])) Events::SwapWeaponRequested.Call(static_cast<int>(i) - 1);
  if (Input::GetKeyDown(grenadeKeyCode)) {
    if (StoredKeys::grenades.Get() <= 0) {
      // As the touch button does: the player hears why nothing is thrown.
      if (MyAudioManager* audio = MyAudioManager::For("Error")) audio->ErrorSound();
    } else {
      Events::GrenadeStartThrowRequest.Call();
      isGrenadeHeld = true;
    }
  } else if (isGrenadeHeld && !Input::GetKey(grenadeKeyCode)) {
    // Also finishes a tap within one frame (down and up together) on the next frame, and a release
    // that happened while keys were not read; a started throw is always finished.
    Events::GrenadeFinishThrowRequest.Call();
    isGrenadeHeld = false;
  } else if (!isGrenadeHeld && Input::GetKeyUp(grenadeKeyCode)) {
    Events::GrenadeFinishThrowRequest.Call();
  }
  if (Input::GetKeyDown(useVehicleKeyCode)) Events::UseVehicleRequested.Call();
}

}  // namespace Gunward
