// The kit's menu panels: Menu (play, settings, exit), Settings (automatic fire, the two touch-pad
// sensitivities), LocationChoose (takes 5 energy and starts the level, once) and the menu's loading
// panel Downloading, which shows an interstitial and loads the chosen scene.
#pragma once

#include "core/ui/canvas_element.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"
#include "platform/ui/graphic.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"

#include <memory>
#include <vector>

namespace Gunward::UI::Menu {

class Menu : public Norvik::UI::CanvasElement {
 public:
  void Subscribe() override;
  void Unsubscribe() override;
  void OnPlay();
  void OnSettings();
  void OnExit();
};

class Settings : public Norvik::UI::CanvasElement {
 public:
  Engine::Handle<Engine::Toggle> autoShootToggle;
  Engine::Handle<Engine::Slider> touchpadSensitivitySlider;
  Engine::Handle<Engine::Slider> touchpadAimingSensitivitySlider;

  void Subscribe() override;
  void Unsubscribe() override;
  void OnStartShowing() override;
  void OnAutoshootValueChanged(bool on);
  void OnTouchpadSensitivityChanged(float value);
  void OnTouchpadAimingSensitivityChanged(float value);
  void OnBack();
};

struct LocationInfo {
  int sceneIndex = 1;  // build index of the level scene
};

class LocationChoose : public Norvik::UI::CanvasElement {
 public:
  static constexpr int EnergyPerLevel = 5;
  std::vector<LocationInfo> locations{LocationInfo{}};
  int locationIndex = 0;

  void Subscribe() override;
  void Unsubscribe() override;
  // Takes the energy and starts the level; a second press while the level loads does nothing.
  void OnPlay();
  // Whether a level start has been taken in this menu (the load is under way).
  static bool LevelStartTaken() { return startTaken_; }
  void OnDestroy() override;

 private:
  static inline bool startTaken_ = false;
};

class Downloading : public Norvik::UI::CanvasElement {
 public:
  Engine::Handle<Engine::Slider> progressBar;
  Engine::Handle<Engine::Text> progressText;

  void Subscribe() override;
  void Unsubscribe() override;
  void OnRequestMenuDownloading(int sceneIndex);

 private:
  Engine::Routine ProgressAnimation();
  Engine::Routine LoadScene(int sceneIndex);
  std::shared_ptr<Engine::AsyncOperation> operation_;
};

}  // namespace Gunward::UI::Menu
