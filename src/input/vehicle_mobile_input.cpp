// The driving phone panel: pedals and brake to InputController, visibility while driving.
#include "input/vehicle_mobile_input.h"

#include "core/events.h"
#include "input/input_controller.h"
#include "player/player_behaviour.h"

namespace Gunward::UI {

using Norvik::Events;

// Writes pedals, steering and the hand brake straight into InputController when a button is
// pressed or released, with no per-frame Update. A value therefore holds until another handler or
// producer changes it, which makes the release handlers as important as the press ones. Visibility
// follows getting in and out of a vehicle, plus pause, resume and the end of the game. SceneLoaded
// is not subscribed, so a fresh scene does not show this panel.
void VehicleMobileInput::Subscribe() {
  Events::GamePaused.Subscribe(this, &VehicleMobileInput::OnGamePaused);
  Events::GameResumed.Subscribe(this, &VehicleMobileInput::OnGameResumed);
  Events::GameFinished.Subscribe(this, &VehicleMobileInput::OnGameFinished);
  Events::GameCompletd.Subscribe(this, &VehicleMobileInput::OnGameCompletd);
  Events::PlayerGetInVehicle.Subscribe(this, &VehicleMobileInput::OnPlayerGetInVehicle);
  Events::PlayerGetOutVehicle.Subscribe(this, &VehicleMobileInput::OnPlayerGetOutVehicle);
}

void VehicleMobileInput::Unsubscribe() {
  Events::GamePaused.Unsubscribe(this, &VehicleMobileInput::OnGamePaused);
  Events::GameResumed.Unsubscribe(this, &VehicleMobileInput::OnGameResumed);
  Events::GameFinished.Unsubscribe(this, &VehicleMobileInput::OnGameFinished);
  Events::GameCompletd.Unsubscribe(this, &VehicleMobileInput::OnGameCompletd);
  Events::PlayerGetInVehicle.Unsubscribe(this, &VehicleMobileInput::OnPlayerGetInVehicle);
  Events::PlayerGetOutVehicle.Unsubscribe(this, &VehicleMobileInput::OnPlayerGetOutVehicle);
}

// The on-foot panel uses the same two movement fields and also zeroes them when it hides, so the
// switch into a car ends at 0 whichever panel goes first.
void VehicleMobileInput::OnEnable() {
  InputController::VerticalMovement = 0;
  InputController::HorizontalMovement = 0;
  InputController::IsBrakePressed = false;
}

// Pedals and steering are all or nothing: 1 or -1 while pressed, 0 on release, with no ramp here.
void VehicleMobileInput::OnVehicleFwdDown() {
  InputController::VerticalMovement = 1;
}
void VehicleMobileInput::OnVehicleFwdUp() {
  InputController::VerticalMovement = 0;
}
void VehicleMobileInput::OnVehicleBwdDown() {
  InputController::VerticalMovement = -1;
}
void VehicleMobileInput::OnVehicleBwdUp() {
  InputController::VerticalMovement = 0;
}
void VehicleMobileInput::OnVehicleRightDown() {
  InputController::HorizontalMovement = 1;
}
void VehicleMobileInput::OnVehicleRightUp() {
  InputController::HorizontalMovement = 0;
}
// Left is the negative side, matching the sign convention of HorizontalMovement.
void VehicleMobileInput::OnVehicleLeftDown() {
  InputController::HorizontalMovement = -1;
}
void VehicleMobileInput::OnVehicleLeftUp() {
  InputController::HorizontalMovement = 0;
}
// The brake has its own flag and leaves VerticalMovement alone, so throttle and brake can be on
// together.
void VehicleMobileInput::OnBrakeDown() {
  InputController::IsBrakePressed = true;
}
void VehicleMobileInput::OnBrakeUp() {
  InputController::IsBrakePressed = false;
}

void VehicleMobileInput::OnGamePaused() {
  Hide();
}

// The reverse of the on-foot panel's test: only a player who is driving brings this panel back,
// and with no player instance it stays hidden.
void VehicleMobileInput::OnGameResumed() {
  const PlayerBehaviour* player = PlayerBehaviour::instance.Get();
  if (player && player->IsDrivingVehicle()) Show();
}

void VehicleMobileInput::OnGameFinished() {
  Hide();
}
void VehicleMobileInput::OnGameCompletd() {
  Hide();
}
// Needs no driving check, as the event itself reports the change; OnEnable then clears the
// controls.
void VehicleMobileInput::OnPlayerGetInVehicle() {
  Show();
}
void VehicleMobileInput::OnPlayerGetOutVehicle() {
  Hide();
}

}  // namespace Gunward::UI
