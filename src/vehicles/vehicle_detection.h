// VehicleDetection: the panel with the get-in and get-out buttons. The get-in button shows while a
// usable car is in reach, the get-out button while driving; both send the use request. The panel
// hides for a pause and comes back on resuming with the buttons that fit the moment.
#pragma once

#include "core/ui/canvas_element.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"

namespace Gunward::UI {

class VehicleDetection : public Norvik::UI::CanvasElement {
 public:
  Engine::Handle<Engine::GameObject> getInVehichleUI;
  Engine::Handle<Engine::GameObject> getOutVehicleUI;

  void Subscribe() override;
  void Unsubscribe() override;
  // Both buttons start hidden whenever the panel starts showing.
  void OnStartShowing() override;

  // Either button: the click sound, then the use request.
  void OnUseVehicleClick();

  void OnSceneLoaded();
  void OnPlayerDetectVehicle();
  void OnPlayerUndetectVehicle();
  void OnPlayerGetInVehicle();
  void OnPlayerGetOutVehicle();
  void OnGameHidden();
  void OnGameResumed();

 private:
  // Get-in while a car is in reach and the player is on foot, get-out while driving.
  void ShowButtonsForState();
  static void SetShown(Engine::Handle<Engine::GameObject>& button, bool shown);
};

}  // namespace Gunward::UI
