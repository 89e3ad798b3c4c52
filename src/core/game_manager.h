// GameManager: the state of one play of a level scene (running, paused, finished, completed), the
// time scale and banner layout that go with it, and the scene loads for replay and going home.
#pragma once

#include "core/base.h"
#include "platform/core/routine.h"

namespace Gunward {

class GameManager : public Norvik::Core::Base {
 public:
  // Process-wide flags, reset to false whenever a GameManager is created (every level load).
  static bool IsGamePaused() { return isGamePaused_; }
  static void SetIsGamePaused(bool value) { isGamePaused_ = value; }
  static bool IsGameFinished() { return isGameFinished_; }
  static void SetIsGameFinished(bool value) { isGameFinished_ = value; }
  // Set by GameCompleted (the objective code may complete a level without it).
  static bool isGameCompleted() { return isGameCompleted_; }
  static void SetIsGameCompleted(bool value) { isGameCompleted_ = value; }
  // A replay or the way home has begun: the scene is being left. Later presses of the panels'
  // buttons and keys (a second tap, Enter twice) change nothing, and the game no longer pauses, so
  // the first choice is the one that loads.
  static bool IsLeaving() { return isLeaving_; }

  // Seconds of game time between SceneUnload and the start of the load.
  static constexpr float UnloadWait = 0.1f;
  // Seconds of game time between the player's death and the finish panel.
  static constexpr float FinishWait = 2.0f;
  // Load progress from which activation of the new scene is allowed.
  static constexpr float ActivationProgress = 0.9f;

  void Awake() override;
  void OnDestroy() override;

  // Event handlers.
  void OnGamePauseRequested();
  void OnGameResumeRequested();
  void OnGameReplayRequested();
  void OnGameLoadHomeSceneRequested();
  void OnPlayerDied();

  // Public operations (some are there for the buttons of level panels).
  void PauseGame();
  void ResumeGame();
  void Replay();
  void LoadHomeScene();
  void FinishGame();
  void GameCompleted();
  void ReplayLevel();
  void LoadHomeSceneMenu();

 private:
  Engine::Routine LoadScene(int sceneIndex);
  Engine::Routine FinishDelay();
  static void BannersForPauseScreen();
  static void BannersForPlay();
  static void PlayNextSound();
  static void PlayPlayerDeathSound();
  // Whether the scene's level is won (a later death then finishes nothing).
  static bool LevelWon();

  static inline bool isGamePaused_ = false;
  static inline bool isGameFinished_ = false;
  static inline bool isGameCompleted_ = false;
  static inline bool isLeaving_ = false;
};

}  // namespace Gunward
