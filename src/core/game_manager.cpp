// GameManager: pause, resume, finish, completion, replay and the scene-loading routine.
#include "core/game_manager.h"

#include "ads/admob_ads.h"
#include "core/events.h"
#include "levels/spawn_controller.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "progress/my_audio_manager.h"

#include <memory>

namespace Gunward {

using Norvik::Events;
using Norvik::Handler;

void GameManager::Awake() {
  isGamePaused_ = false;
  isGameFinished_ = false;
  isGameCompleted_ = false;
  isLeaving_ = false;
  Events::GamePauseRequested =
      Events::GamePauseRequested + Handler<>(this, &GameManager::OnGamePauseRequested);
  Events::GameResumeRequested =
      Events::GameResumeRequested + Handler<>(this, &GameManager::OnGameResumeRequested);
  Events::GameReplayRequested =
      Events::GameReplayRequested + Handler<>(this, &GameManager::OnGameReplayRequested);
  Events::GameLoadHomeSceneRequested =
      Events::GameLoadHomeSceneRequested + Handler<>(this, &GameManager::OnGameLoadHomeSceneRequested);
  Events::PlayerDied = Events::PlayerDied + Handler<>(this, &GameManager::OnPlayerDied);
}

void GameManager::OnDestroy() {
  Events::GamePauseRequested =
      Events::GamePauseRequested - Handler<>(this, &GameManager::OnGamePauseRequested);
  Events::GameResumeRequested =
      Events::GameResumeRequested - Handler<>(this, &GameManager::OnGameResumeRequested);
  Events::GameReplayRequested =
      Events::GameReplayRequested - Handler<>(this, &GameManager::OnGameReplayRequested);
  Events::GameLoadHomeSceneRequested =
      Events::GameLoadHomeSceneRequested - Handler<>(this, &GameManager::OnGameLoadHomeSceneRequested);
  Events::PlayerDied = Events::PlayerDied - Handler<>(this, &GameManager::OnPlayerDied);
}

void GameManager::OnGamePauseRequested() {
  if (!isGamePaused_) PauseGame();
}

void GameManager::OnGameResumeRequested() {
  if (isGamePaused_) ResumeGame();
}

void GameManager::OnGameReplayRequested() {
  Replay();
}

void GameManager::OnGameLoadHomeSceneRequested() {
  LoadHomeScene();
}

void GameManager::OnPlayerDied() {
  // Zombies and the last shots can still kill the player of a won level before its completion
  // panel opens: that death finishes nothing.
  if (LevelWon()) return;
  if (!isGameFinished_) StartCoroutine(FinishDelay());
}

bool GameManager::LevelWon() {
  SpawnController* level = SpawnController::instance1.Get();
  return level && level->IsLevelWon();
}

// ---------------------------------------------------------------------------------------------
// Calls into the services; each is a one-way notice, skipped when the service is not in the run.

void GameManager::BannersForPauseScreen() {
  if (AdmobAds* ads = AdmobAds::instance.Get()) {
    ads->RequestingBanners();
    ads->HideBannerTop_B();
    ads->ShowBannerBottomLeft_B();
    ads->ShowBannerMedium_B();
  }
}

void GameManager::BannersForPlay() {
  if (AdmobAds* ads = AdmobAds::instance.Get()) {
    ads->RequestingBanners();
    ads->ShowBannerTop_B();
    ads->HideBannerBottomLeft_B();
    ads->HideBannerMedium_B();
  }
}

void GameManager::PlayNextSound() {
  if (MyAudioManager* audio = MyAudioManager::For("UI_Next")) audio->NextSound();
}

void GameManager::PlayPlayerDeathSound() {
  if (MyAudioManager* audio = MyAudioManager::For("PlayerDeath")) audio->PlayerDeathSound();
}

// ---------------------------------------------------------------------------------------------
// Operations

void GameManager::PauseGame() {
  if (isGameFinished_ || isLeaving_) return;
  Engine::Time::SetTimeScale(0);
  isGamePaused_ = true;
  Events::GamePaused.Call();
  BannersForPauseScreen();
}

void GameManager::ResumeGame() {
  Engine::Time::SetTimeScale(1);
  isGamePaused_ = false;
  Events::GameResumed.Call();
  BannersForPlay();
}

void GameManager::Replay() {
  if (isLeaving_) return;
  // The time scale goes back to 1 first, or the load routine's wait would never end.
  Engine::Time::SetTimeScale(1);
  Events::GameReplay.Call();
  Engine::Scene* active = Engine::SceneManager::GetActiveScene();
  StartCoroutine(LoadScene(active ? active->BuildIndex() : 0));
}

void GameManager::ReplayLevel() {
  PlayNextSound();
  Replay();
}

void GameManager::LoadHomeScene() {
  if (isLeaving_) return;
  Engine::Time::SetTimeScale(1);
  Events::GameLoadHomeScene.Call();
  StartCoroutine(LoadScene(0));
}

void GameManager::LoadHomeSceneMenu() {
  PlayNextSound();
  LoadHomeScene();
}

void GameManager::FinishGame() {
  StartCoroutine(FinishDelay());
}

void GameManager::GameCompleted() {
  isGameCompleted_ = true;
  Events::GameCompletd.Call();
}

// ---------------------------------------------------------------------------------------------
// Routines

Engine::Routine GameManager::LoadScene(int sceneIndex) {
  isLeaving_ = true;
  Events::SceneUnload.Call();
  co_await Engine::WaitForSeconds{UnloadWait};
  std::shared_ptr<Engine::AsyncOperation> load = Engine::SceneManager::LoadSceneAsync(sceneIndex);
  if (!load) co_return;  // an index outside the build list; the scene manager logged it
  load->SetAllowSceneActivation(false);
  // Activation waits for the build to reach 0.9; a scene that is there at the first look is let
  // through in that same frame.
  while (!load->IsDone()) {
    if (load->Progress() >= ActivationProgress) load->SetAllowSceneActivation(true);
    co_await Engine::NextFrame{};
  }
}

Engine::Routine GameManager::FinishDelay() {
  PlayPlayerDeathSound();
  co_await Engine::WaitForSeconds{FinishWait};
  if (LevelWon()) co_return;
  if (AdmobAds* ads = AdmobAds::instance.Get()) ads->ShowInterstitialAd_FallbackSkip();
  BannersForPauseScreen();
  isGameFinished_ = true;
  Events::GameFinished.Call();
  if (SpawnController* spawn = SpawnController::instance1.Get()) spawn->CriticalDamageHide();
}

}  // namespace Gunward
