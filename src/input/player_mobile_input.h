// PlayerMobileInput: the on-foot panel of the phone controls: the movement stick and the jump,
// crouch, grenade and weapon-choice buttons.
#pragma once

#include "core/ui/canvas_element.h"
#include "input/virtual_joystick.h"
#include "platform/core/object.h"

namespace Gunward::UI {

class PlayerMobileInput : public Norvik::UI::CanvasElement {
 public:
  Engine::Handle<VirtualJoystick> joystick;

  void Subscribe() override;
  void Unsubscribe() override;
  // Copies the stick into InputController while the panel is shown.
  void Update() override;
  // Showing starts from a centred stick; hiding lets go of the stick and passes the release on.
  void OnEnable() override;
  void OnDisable() override;

  // Button handlers.
  void OnCrouchClick();
  void OnJumpClick();
  // With no grenades: the error sound and nothing else; otherwise the throw is asked for (the
  // player spends the grenade if the throw starts).
  void OnGrenadeThrowDown();
  // Always finishes the throw, also after a refused press.
  void OnGrenadeThrowUp();
  void OnWeaponChooseRequest();

  // Event handlers.
  void OnSceneLoaded();
  void OnGamePaused();
  void OnGameResumed();
  void OnGameFinished();
  void OnGameCompletd();
  void OnPlayerGetInVehicle();
  void OnPlayerGetOutVehicle();

 private:
  void WriteNeutral();
};

}  // namespace Gunward::UI
