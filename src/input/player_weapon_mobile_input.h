// PlayerWeaponMobileInput: the weapon panel of the phone controls: fire (held), reload and aim. It
// shows only while the player is armed and on foot.
#pragma once

#include "core/ui/canvas_element.h"

namespace Gunward {
class PlayerWeapon;
}

namespace Gunward::UI {

class PlayerWeaponMobileInput : public Norvik::UI::CanvasElement {
 public:
  void Subscribe() override;
  void Unsubscribe() override;

  // Whether the panel may show: a player that is neither driving nor unarmed.
  bool NeedShow() const;

  // Button handlers.
  void OnFireStay();  // every frame while the fire button is held
  void OnReloadClick();
  void OnAimActivateClick();

  // Event handlers.
  void OnSceneLoaded();
  void OnGamePaused();
  void OnGameResumed();
  void OnGameFinished();
  void OnGameCompletd();
  void OnPlayerGetInVehicle();
  void OnPlayerGetOutVehicle();
  void OnPlayerShowWeapon();
  void OnPlayerHideWeapon();
  void OnPlayerDropWeapon(PlayerWeapon* weapon);

 private:
  void ShowIfAllowed();
};

}  // namespace Gunward::UI
