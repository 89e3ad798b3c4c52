// DesktopInput: the keyboard and mouse producer. Every frame it copies the movement and mouse axes
// into InputController and turns key presses into the same request events the on-screen panels
// fire.
#pragma once

#include "platform/core/component.h"
#include "platform/input/input.h"

#include <array>

namespace Gunward {

class DesktopInput : public Engine::Component {
 public:
  // Per-object settings; keys are the engine's key codes.
  float mouseSensitivity = 4;  // multiplier on the mouse axes (about 0.1 degree per pixel)
  // The stored look sensitivity ("TouchS", or "TouchAS" while aiming) divides by this to scale the
  // mouse; values above the maximum count as the maximum.
  static constexpr float DefaultStoredSensitivity = 30;
  static constexpr float MaxStoredSensitivity = 300;
  bool isCursorLocked = true;  // lock and hide the cursor while playing
  int runKeyCode = Engine::KeyCode::LeftShift;
  int jumpKeyCode = Engine::KeyCode::Space;
  int crouchKeyCode = Engine::KeyCode::C;
  int reloadKeyCode = Engine::KeyCode::R;
  int dropWeaponKeyCode = Engine::KeyCode::K;
  int grenadeKeyCode = Engine::KeyCode::G;
  int chooseWeaponKeyCode = Engine::KeyCode::P;  // the weapon choice is open while held
  // Entry i asks for weapon slot i - 1: key 1 is slot 0 ... key 9 slot 8; key 0 asks for -1.
  std::array<int, 10> swapWeaponKeyCodes{
      Engine::KeyCode::Alpha0, Engine::KeyCode::Alpha1, Engine::KeyCode::Alpha2, Engine::KeyCode::Alpha3,
      Engine::KeyCode::Alpha4, Engine::KeyCode::Alpha5, Engine::KeyCode::Alpha6, Engine::KeyCode::Alpha7,
      Engine::KeyCode::Alpha8, Engine::KeyCode::Alpha9};
  int carBrakeKeyCode = Engine::KeyCode::Space;
  int useVehicleKeyCode = Engine::KeyCode::F;
  int pauseGameKeyCode = Engine::KeyCode::Escape;

  // The weapon choice is open (the choose key is held).
  bool IsWeaponChoose() const { return isWeaponChoose; }

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  void OnGamePaused();
  void OnGameResumed();
  void OnPlayerDied();

  // Lock the cursor and hide it / free it and show it.
  void LockCursor();
  void UnlockCursor();

 private:
  // Multiplier from the stored look sensitivity: 1 at the default normal sensitivity.
  static float StoredSensitivityScale();
  void ReadChooseWeapon();
  void ReadActions();
  // The level is being played: the player lives and it is neither lost nor won. Only then is the
  // cursor locked again.
  bool InPlay() const;

  bool isWeaponChoose = false;
  // The grenade key's press was announced and its release not yet (a release that happens while
  // the game is paused or the weapon choice is open is delivered as soon as keys are read again).
  bool isGrenadeHeld = false;
  bool playerDied_ = false;
};

}  // namespace Gunward
