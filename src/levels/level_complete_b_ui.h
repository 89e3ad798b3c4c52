// LevelCompleteB_UI: stores the unlock of the next level when the level controller raises its
// completion flag, and serves the completion panel's buttons (main menu, next level, the return
// from gameplay). One sits in the gameplay scene.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

class LevelCompleteB_UI : public Engine::Component {
 public:
  // The component of the current scene.
  static inline Engine::Handle<LevelCompleteB_UI> instance;
  // Raised by the level controller when a level is won; consumed by the next frame update here.
  static inline bool levelComplete = false;
  // Set once the unlock has been stored.
  static inline bool levelDone = false;
  // The unlock runs at most once per component.
  bool once = false;

  // The scene the main-menu button loads.
  static constexpr const char* MainMenuScene = "MainMenu_UI";

  void Start() override;   // time scale 1, audio un-paused, registration, flags cleared
  void Update() override;  // runs the unlock once when levelComplete is raised
  void OnDestroy() override;

  // Stores "LEVELnn" = 1 for nn = "LevelNumberUI" + 1 (0..29); nothing for other values.
  void LevelCompleteScreen();
  // Completion-panel buttons.
  void NextLevelButton_1();  // "LevelNumber" += 1
  void MainMenu();           // loads "MainMenu_UI"
  void FromGameplay();       // "InGame" = 1
};
