// The get-in / get-out panel.
#include "vehicles/vehicle_detection.h"

#include "core/events.h"
#include "player/player_behaviour.h"
#include "progress/my_audio_manager.h"
#include "vehicles/player_vehicle_ability.h"

namespace Gunward::UI {

using Norvik::Events;

// Shows and hides the get-in and get-out buttons in answer to game events, and sends the use
// request when one is clicked. The detect, undetect, get-in and get-out events each switch buttons
// directly, while pause, finish and completion hide the whole panel. Detection is announced only
// when it changes, so after a pause the buttons are worked out afresh from the player's state.
// Unsubscribe has to mirror this list entry for entry.
void VehicleDetection::Subscribe() {
  Events::SceneLoaded.Subscribe(this, &VehicleDetection::OnSceneLoaded);
  Events::PlayerDetectVehicle.Subscribe(this, &VehicleDetection::OnPlayerDetectVehicle);
  Events::PlayerUndetectVehicle.Subscribe(this, &VehicleDetection::OnPlayerUndetectVehicle);
  Events::PlayerGetInVehicle.Subscribe(this, &VehicleDetection::OnPlayerGetInVehicle);
  Events::PlayerGetOutVehicle.Subscribe(this, &VehicleDetection::OnPlayerGetOutVehicle);
  Events::GameFinished.Subscribe(this, &VehicleDetection::OnGameHidden);
  Events::GameCompletd.Subscribe(this, &VehicleDetection::OnGameHidden);
  Events::GamePaused.Subscribe(this, &VehicleDetection::OnGameHidden);
  Events::GameResumed.Subscribe(this, &VehicleDetection::OnGameResumed);
}

void VehicleDetection::Unsubscribe() {
  Events::SceneLoaded.Unsubscribe(this, &VehicleDetection::OnSceneLoaded);
  Events::PlayerDetectVehicle.Unsubscribe(this, &VehicleDetection::OnPlayerDetectVehicle);
  Events::PlayerUndetectVehicle.Unsubscribe(this, &VehicleDetection::OnPlayerUndetectVehicle);
  Events::PlayerGetInVehicle.Unsubscribe(this, &VehicleDetection::OnPlayerGetInVehicle);
  Events::PlayerGetOutVehicle.Unsubscribe(this, &VehicleDetection::OnPlayerGetOutVehicle);
  Events::GameFinished.Unsubscribe(this, &VehicleDetection::OnGameHidden);
  Events::GameCompletd.Unsubscribe(this, &VehicleDetection::OnGameHidden);
  Events::GamePaused.Unsubscribe(this, &VehicleDetection::OnGameHidden);
  Events::GameResumed.Unsubscribe(this, &VehicleDetection::OnGameResumed);
}

void VehicleDetection::SetShown(Engine::Handle<Engine::GameObject>& button, bool shown) {
  // An empty handle is skipped, so the panel works with either button missing.
  if (Engine::GameObject* g = button.Get()) g->SetActive(shown);
}

void VehicleDetection::OnStartShowing() {
  SetShown(getInVehichleUI, false);
  SetShown(getOutVehicleUI, false);
}

void VehicleDetection::OnUseVehicleClick() {
  if (MyAudioManager* audio = MyAudioManager::Instance.Get()) audio->NextSound();
  // Both buttons send the same request; PlayerVehicleAbility gets out if driving and otherwise
  // tries to get in. No button changes here: a refused request, say while reloading, leaves get-in
  // showing.
  Events::UseVehicleRequested.Call();
}

void VehicleDetection::OnSceneLoaded() {
  Show();
}
void VehicleDetection::OnPlayerDetectVehicle() {
  SetShown(getInVehichleUI, true);
}
void VehicleDetection::OnPlayerUndetectVehicle() {
  SetShown(getInVehichleUI, false);
}
void VehicleDetection::OnPlayerGetInVehicle() {
  // Detection does not run while driving, so no undetect event would come to hide this button.
  SetShown(getInVehichleUI, false);
  SetShown(getOutVehicleUI, true);
}
void VehicleDetection::OnPlayerGetOutVehicle() {
  SetShown(getOutVehicleUI, false);
}
void VehicleDetection::OnGameHidden() {
  Hide();
}

void VehicleDetection::OnGameResumed() {
  Show();
  // Show has to come first: starting to show hides both buttons and would undo the choice made by
  // ShowButtonsForState.
  ShowButtonsForState();
}

void VehicleDetection::ShowButtonsForState() {
  const PlayerBehaviour* player = PlayerBehaviour::GetInstance();
  const auto* ability = player ? player->GetComponent<PlayerVehicleAbility>() : nullptr;
  const bool driving = ability && ability->IsDriving();
  // A non-null ability implies a non-null player, so the IsAlive call is reached only with a
  // player present.
  SetShown(getInVehichleUI, ability && !driving && ability->IsCarDetected() && player->IsAlive());
  SetShown(getOutVehicleUI, driving);
}

}  // namespace Gunward::UI
