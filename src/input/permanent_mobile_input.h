// PermanentMobileInput: the phone panel that stays on screen while playing: the camera touch pads
// and the pause button.
#pragma once

#include "core/ui/canvas_element.h"
#include "input/touchpad.h"
#include "platform/core/object.h"

#include <vector>

namespace Gunward::UI {

class PermanentMobileInput : public Norvik::UI::CanvasElement {
 public:
  // In priority order: the first pad that is pressed drives the camera.
  std::vector<Engine::Handle<Touchpad>> touchpads;

  void Subscribe() override;
  void Unsubscribe() override;
  // Writes the camera rotation from the pads while the panel is shown.
  void Update() override;
  // A rotation is a per-frame change: shown or hidden, the panel starts and ends at no rotation, so
  // the camera does not keep turning on a stale drag while the panel is away (the pause).
  void OnEnable() override;
  void OnDisable() override;

  // Pause button: interstitial ad, click sound, pause request.
  void OnPauseGameClick();

  // Event handlers.
  void OnSceneLoaded();
  void OnGamePaused();
  void OnGameResumed();
  void OnGameFinished();
  void OnGameCompletd();
};

}  // namespace Gunward::UI
