// LevelCompleteB_UI: the unlock of the next level and the completion panel's buttons.
#include "levels/level_complete_b_ui.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "progress/stored_keys.h"

void LevelCompleteB_UI::Start() {
  // The level plays at normal speed whatever the previous scene left behind; the audio sources
  // follow the time scale, so this un-pauses them too.
  Engine::Time::SetTimeScale(1);
  instance = this;
  levelDone = false;
  levelComplete = false;
}

void LevelCompleteB_UI::OnDestroy() {
  if (instance.Get() == this) instance.Reset();
}

void LevelCompleteB_UI::Update() {
  if (!levelComplete) return;
  if (!once) {
    levelDone = true;
    LevelCompleteScreen();
    once = true;
  }
  levelComplete = false;
}

void LevelCompleteB_UI::LevelCompleteScreen() {
  const int n = StoredKeys::LevelNumberUI.Get();
  if (n < 0 || n >= StoredKeys::LevelKeyCount) {
    Engine::Log::Warningf("LevelCompleteB_UI: level number {} has no unlock key; nothing stored.", n);
    return;
  }
  StoredKeys::LEVEL(n + 1).Set(1);
}

void LevelCompleteB_UI::NextLevelButton_1() {
  StoredKeys::LevelNumber.Add(1);
}

void LevelCompleteB_UI::MainMenu() {
  Engine::SceneManager::LoadSceneAsync(MainMenuScene);
}

void LevelCompleteB_UI::FromGameplay() {
  StoredKeys::InGame.Set(1);
}
