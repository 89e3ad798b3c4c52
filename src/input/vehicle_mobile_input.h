// VehicleMobileInput: the driving panel of the phone controls: forward and reverse pedals, steering
// and the hand brake. Shown only while the player drives.
#pragma once

#include "core/ui/canvas_element.h"

namespace Gunward::UI {

class VehicleMobileInput : public Norvik::UI::CanvasElement {
 public:
  void Subscribe() override;
  void Unsubscribe() override;
  // Showing starts with no pedal, no steering and the brake off; the pedals' own release on hide
  // keeps a car from driving on by itself after the panel went away.
  void OnEnable() override;

  // Pedal and brake handlers (press / release).
  void OnVehicleFwdDown();
  void OnVehicleFwdUp();
  void OnVehicleBwdDown();
  void OnVehicleBwdUp();
  void OnVehicleRightDown();
  void OnVehicleRightUp();
  void OnVehicleLeftDown();
  void OnVehicleLeftUp();
  void OnBrakeDown();
  void OnBrakeUp();

  // Event handlers.
  void OnGamePaused();
  void OnGameResumed();
  void OnGameFinished();
  void OnGameCompletd();
  void OnPlayerGetInVehicle();
  void OnPlayerGetOutVehicle();
};

}  // namespace Gunward::UI
