// The level's panels: pause, finish, completion and loading.
#include "ui/level_panels.h"

#include "core/events.h"
#include "core/game_manager.h"
#include "levels/level_complete_b_ui.h"
#include "levels/spawn_controller.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/store/store.h"
#include "platform/ui/graphic.h"
#include "player/player_behaviour.h"
#include "progress/my_audio_manager.h"
#include "progress/stored_keys.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace Gunward::UI {

using Norvik::Events;

namespace {

void ClickSound() {
  // Without a manager for this sound the press is silent, and the button still does its work.
  if (MyAudioManager* a = MyAudioManager::For("UI_Next")) a->NextSound();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared buttons

void LevelPanel::OnReplay() {
  // Presses are ignored once the game is already leaving the scene, so one wait cannot send
  // several requests.
  if (GameManager::IsLeaving()) return;
  ClickSound();
  // This only asks for the replay. The panels hide, and the loading panel shows, when GameReplay
  // itself is raised.
  Events::GameReplayRequested.Call();
}

void LevelPanel::OnLoadHome() {
  if (GameManager::IsLeaving()) return;
  ClickSound();
  // Pause, Finish and Completed hide on this event and Downloading shows, so it is sent before the
  // load is requested.
  Events::GameLoadHomeScene.Call();
  // The notice only hides the panels; the game state manager's load takes the player home.
  Events::GameLoadHomeSceneRequested.Call();
}

void LevelPanel::FreeCursor() {
  Engine::Input::SetCursorLocked(false);
  Engine::Input::SetCursorVisible(true);
}

// ---------------------------------------------------------------------------------------------
// Pause

void Pause::Subscribe() {
  // The panel follows the game's state, not its own buttons: OnResume only sends a request, and
  // the panel goes away when GameResumed arrives. Each pair here needs its match in Unsubscribe.
  Events::GamePaused.Subscribe(this, &Pause::Show);
  Events::GameResumed.Subscribe(this, &Pause::Hide);
  Events::GameLoadHomeScene.Subscribe(this, &Pause::Hide);
  Events::GameReplay.Subscribe(this, &Pause::Hide);
}

void Pause::Unsubscribe() {
  Events::GamePaused.Unsubscribe(this, &Pause::Show);
  Events::GameResumed.Unsubscribe(this, &Pause::Hide);
  Events::GameLoadHomeScene.Unsubscribe(this, &Pause::Hide);
  Events::GameReplay.Unsubscribe(this, &Pause::Hide);
}

void Pause::OnStartShowing() {
  FreeCursor();
}

void Pause::OnResume() {
  // The volume is restored before the request goes out. A level without a spawn controller skips
  // this and still resumes.
  if (SpawnController* spawn = SpawnController::instance1.Get()) spawn->NormalMusicVolume();
  ClickSound();
  Events::GameResumeRequested.Call();
}

// ---------------------------------------------------------------------------------------------
// Finish

void Finish::Subscribe() {
  Events::GameFinished.Subscribe(this, &Finish::Show);
  Events::GameLoadHomeScene.Subscribe(this, &Finish::Hide);
  Events::GameReplay.Subscribe(this, &Finish::Hide);
}

void Finish::Unsubscribe() {
  Events::GameFinished.Unsubscribe(this, &Finish::Show);
  Events::GameLoadHomeScene.Unsubscribe(this, &Finish::Hide);
  Events::GameReplay.Unsubscribe(this, &Finish::Hide);
}

void Finish::OnStartShowing() {
  FreeCursor();
}

// ---------------------------------------------------------------------------------------------
// Completed

void Completed::Subscribe() {
  Events::GameCompletd.Subscribe(this, &Completed::Show);
  Events::GameLoadHomeScene.Subscribe(this, &Completed::Hide);
  Events::GameReplay.Subscribe(this, &Completed::Hide);
}

void Completed::Unsubscribe() {
  Events::GameCompletd.Unsubscribe(this, &Completed::Show);
  Events::GameLoadHomeScene.Unsubscribe(this, &Completed::Hide);
  Events::GameReplay.Unsubscribe(this, &Completed::Hide);
}

void Completed::OnStartShowing() {
  FreeCursor();
  // This runs on each show; starsChecked_ keeps a second show from paying again.
  CheckStars();
}

void Completed::CheckStars() {
  // The panel lives for one play of the level, which completes once: the stars' cash is paid once.
  if (starsChecked_) return;
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  // Leaving before the flag is set keeps the rating available to a later call, when a player
  // exists.
  if (!p) return;
  // Set ahead of CheckingStar, so a call that came back here while the stars are being paid would
  // return at the top.
  starsChecked_ = true;
  p->CheckingStar();
}

void Completed::OnNext() {
  // A second press while the next level (or home) loads must not pay or choose again.
  if (GameManager::IsLeaving()) return;
  // "spanwer" is the level number, 0 for the first play of level 1.
  const int level = std::max(1, StoredKeys::spanwer.Get());
  // A stored 0 counts as level 1, so next is 2; a stored 3 gives 4.
  const int next = level + 1;
  LevelCompleteB_UI* complete = LevelCompleteB_UI::instance.Get();
  if (complete) {
    complete->NextLevelButton_1();
  } else {
    // LevelNumber is raised directly only when there is no LevelCompleteB_UI to handle the step.
    StoredKeys::LevelNumber.Add(1);
  }
  // The key of the level just played tells whether the one after it is open: after level 3,
  // LEVEL(3) must be 1 to enter level 4. After level 20, next is 21, which is past LastLevel, so
  // the way leads home whatever the key holds.
  const bool open = next <= LastLevel && StoredKeys::LEVEL(level).Get() == 1;
  const int energy = StoredKeys::energy.Get();
  // Exactly 5 energy is enough and leaves 0; with 4 the player goes home and nothing is taken.
  if (!open || energy < LevelEnergyCost) {
    // Home, where the menu opens on the level list.
    if (complete) {
      complete->FromGameplay();
    } else {
      StoredKeys::InGame.Set(1);
    }
    OnLoadHome();
    return;
  }
  {
    // The energy and the level choice are committed together, so the price is not stored without
    // the move to the next level. The commit has to come before OnReplay, because the reloaded
    // scene depends on the new choice.
    Engine::Store::Transaction t;
    StoredKeys::energy.Set(t, energy - LevelEnergyCost);
    StoredKeys::spanwer.Set(t, next);
    // This value runs one behind spanwer: going on from level 3 stores 4 there and 3 here.
    StoredKeys::LevelNumberUI.Set(t, next - 1);
    t.Commit();
  }
  OnReplay();
}

// ---------------------------------------------------------------------------------------------
// Downloading

void Downloading::Subscribe() {
  // Both ways out of a level show the panel, and no event subscribed here hides it again.
  Events::GameLoadHomeScene.Subscribe(this, &Downloading::Show);
  Events::GameReplay.Subscribe(this, &Downloading::Show);
}

void Downloading::Unsubscribe() {
  Events::GameLoadHomeScene.Unsubscribe(this, &Downloading::Show);
  Events::GameReplay.Unsubscribe(this, &Downloading::Show);
}

void Downloading::OnStartShowing() {
  // A routine left from an earlier show is stopped first, otherwise two of them would write to the
  // same bar and label.
  progress_.Stop();
  progress_ = StartCoroutine(Progress());
}

Engine::Routine Downloading::Progress() {
  char label[8];
  // No percentage equals -1, so the first pass writes "0%" over whatever text the label held.
  int shown = -1;
  // The bar follows a one-second clock, not the amount loaded. The loop ends once t reaches
  // AnimationTime, so f stays below 1 and the label stops at 99% at the latest.
  for (float t = 0; t < AnimationTime; t += Engine::Time::DeltaTime()) {
    const float f = t / AnimationTime;
    if (Engine::Image* fill = foreground.Get()) fill->SetFillAmount(f);
    const int percent = static_cast<int>(std::floor(f * 100));
    // The text is rebuilt only when the whole percentage changes: 0.372 and 0.378 both read 37%,
    // while the fill and the label's position still move each frame.
    if (percent != shown) {
      shown = percent;
      std::snprintf(label, sizeof label, "%d%%", percent);
      if (Norvik::UI::BaseText* text = progressText.Get()) text->SetText(std::string(label));
    }
    // The label travels with the fill: at f = 0.5 and a width of 550 it stands at 275.
    if (Norvik::Core::Base* holder = progressTextHolder.Get()) holder->SetPositionX(f * progressWidth);
    co_await Engine::NextFrame{};
  }
}

}  // namespace Gunward::UI
