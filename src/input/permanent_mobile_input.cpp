// The always-shown phone panel: touch pads to camera rotation, the pause button.
#include "input/permanent_mobile_input.h"

#include "ads/admob_ads.h"
#include "core/events.h"
#include "input/input_controller.h"
#include "levels/spawn_controller.h"
#include "progress/my_audio_manager.h"

namespace Gunward::UI {

using Norvik::Events;

// Turns the touch pads into camera rotation in InputController each frame and shows or hides the
// panel as the game loads, pauses, resumes and ends. Update polls the pads and writes both
// rotation values; OnEnable and OnDisable zero them. The pause button does not hide the panel
// itself: it sends a request, and hiding waits for GamePaused. Each subscription made here needs
// its twin in Unsubscribe.
void PermanentMobileInput::Subscribe() {
  Events::SceneLoaded.Subscribe(this, &PermanentMobileInput::OnSceneLoaded);
  Events::GamePaused.Subscribe(this, &PermanentMobileInput::OnGamePaused);
  Events::GameResumed.Subscribe(this, &PermanentMobileInput::OnGameResumed);
  Events::GameFinished.Subscribe(this, &PermanentMobileInput::OnGameFinished);
  Events::GameCompletd.Subscribe(this, &PermanentMobileInput::OnGameCompletd);
}

void PermanentMobileInput::Unsubscribe() {
  Events::SceneLoaded.Unsubscribe(this, &PermanentMobileInput::OnSceneLoaded);
  Events::GamePaused.Unsubscribe(this, &PermanentMobileInput::OnGamePaused);
  Events::GameResumed.Unsubscribe(this, &PermanentMobileInput::OnGameResumed);
  Events::GameFinished.Unsubscribe(this, &PermanentMobileInput::OnGameFinished);
  Events::GameCompletd.Unsubscribe(this, &PermanentMobileInput::OnGameCompletd);
}

// An idle pad writes zeros, so the loop must stop at the first pressed pad, or a later idle one
// would erase its rotation. With pads {idle, pressed}, the first writes 0 and the second then
// replaces it.
void PermanentMobileInput::Update() {
  for (const Engine::Handle<Touchpad>& handle : touchpads) {
    Touchpad* pad = handle.Get();
    if (!pad) continue;
    const bool pressed = pad->IsPressed();
    InputController::VerticalRotation = pressed ? pad->VerticalValue() : 0.0f;
    InputController::HorizontalRotation = pressed ? pad->HorizontalValue() : 0.0f;
    if (pressed) break;
  }
}

void PermanentMobileInput::OnEnable() {
  InputController::VerticalRotation = 0;
  InputController::HorizontalRotation = 0;
}

// The pads are released before the zeros are written, so no held finger or pending delta survives
// the hide.
void PermanentMobileInput::OnDisable() {
  for (const Engine::Handle<Touchpad>& handle : touchpads)
    if (Touchpad* pad = handle.Get()) pad->Release();
  InputController::VerticalRotation = 0;
  InputController::HorizontalRotation = 0;
  CanvasElement::OnDisable();
}

// Each helper is optional: if one is absent its step is skipped, and the pause request still goes
// out.
void PermanentMobileInput::OnPauseGameClick() {
  if (AdmobAds* ads = AdmobAds::instance.Get()) ads->ShowInterstitialAd_FallbackSkip();
  if (SpawnController* level = SpawnController::instance1.Get()) level->LowMusicVolume();
  if (MyAudioManager* audio = MyAudioManager::For("UI_Next")) audio->NextSound();
  Events::GamePauseRequested.Call();
}

void PermanentMobileInput::OnSceneLoaded() {
  Show();
}
void PermanentMobileInput::OnGamePaused() {
  Hide();
}
void PermanentMobileInput::OnGameResumed() {
  Show();
}
void PermanentMobileInput::OnGameFinished() {
  Hide();
}
void PermanentMobileInput::OnGameCompletd() {
  Hide();
}

}  // namespace Gunward::UI
