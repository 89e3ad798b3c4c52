// The level's panels: Pause (resume, replay, home), Finish (the player died: replay, home),
// Completed (the objective was met: the stars and their cash, home, replay, next) and the loading
// panel Downloading shown while the game state manager loads another scene.
//
// Every home button also asks the game state manager for the home scene, so the menu really opens
// (the notice alone only hides the panels and shows the loading panel).
#pragma once

#include "core/base.h"
#include "core/ui/base_text.h"
#include "core/ui/canvas_element.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace Engine {
class Image;
}

namespace Gunward::UI {

// The replay and home buttons every level panel shares.
class LevelPanel : public Norvik::UI::CanvasElement {
 public:
  // Click sound; GameReplayRequested.
  void OnReplay();
  // Click sound; GameLoadHomeScene (panels hide, the loading panel shows); the home-scene load.
  void OnLoadHome();

 protected:
  // The cursor is free while a level panel is up (the desktop input locks it again in play).
  void FreeCursor();
};

class Pause : public LevelPanel {
 public:
  void Subscribe() override;
  void Unsubscribe() override;
  void OnStartShowing() override;
  // Level music back to normal; click sound; GameResumeRequested.
  void OnResume();
};

class Finish : public LevelPanel {
 public:
  void Subscribe() override;
  void Unsubscribe() override;
  void OnStartShowing() override;
};

class Completed : public LevelPanel {
 public:
  // Energy a level start costs, taken again when "next" goes straight on to the next level.
  static constexpr int LevelEnergyCost = 5;
  static constexpr int LastLevel = 20;

  void Subscribe() override;
  void Unsubscribe() override;
  void OnStartShowing() override;
  // The player's star rating (stars and their cash). Once per completion: a second call, from a
  // button or a second show, pays nothing.
  void CheckStars();
  bool StarsChecked() const { return starsChecked_; }
  // The next level: with the level after this one open and the energy for it, the level choice
  // moves on to it, the energy is taken and the scene reloads into it; otherwise home, where the
  // level list opens.
  void OnNext();

 private:
  bool starsChecked_ = false;
};

class Downloading : public Norvik::UI::CanvasElement {
 public:
  float progressWidth = 550;                              // travel of the percentage label, canvas units
  Engine::Handle<Engine::Image> foreground;               // the bar's fill
  Engine::Handle<Norvik::Core::Base> progressTextHolder;  // carries the label
  Engine::Handle<Norvik::UI::BaseText> progressText;      // "{whole percent}%"
  static constexpr float AnimationTime = 1;               // seconds of game time

  void Subscribe() override;
  void Unsubscribe() override;
  void OnStartShowing() override;

 private:
  Engine::Routine Progress();
  Engine::RoutineHandle progress_;
};

}  // namespace Gunward::UI
