// The panel base of every HUD and menu panel, and the manager that prepares the panels of a screen.
//
// A panel is shown exactly when its object is active. Show and Hide run the start hook at once and
// the finish hook after showTime / hideTime seconds of real time (at least one frame later), so
// panels open and close while the game is paused; showing and hiding cancel each other's pending
// finish step.
#pragma once

#include "core/base.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

#include <vector>

namespace Norvik::UI {

class CanvasElement : public Core::Base {
 public:
  float showTime = 0;                 // seconds of real time from Show to OnFinishShowing
  float hideTime = 0;                 // seconds of real time from Hide to OnFinishHiding and deactivation
  Engine::RoutineHandle showRoutine;  // the pending finish of a show, if any
  Engine::RoutineHandle hideRoutine;  // the pending finish of a hide, if any

  // Event subscriptions; the canvas manager calls Subscribe once when the screen is created and
  // Unsubscribe when it goes away.
  virtual void Subscribe() {}
  virtual void Unsubscribe() {}
  // The show and hide hooks: animations start in the start hooks, clean-up goes in the finish hooks.
  virtual void OnStartShowing() {}
  virtual void OnFinishShowing() {}
  virtual void OnStartHiding() {}
  virtual void OnFinishHiding() {}

  // Activates the panel, runs OnStartShowing, and OnFinishShowing after showTime. Again on a shown
  // panel runs the whole sequence again.
  void Show();
  // The same with OnFinishShowing within the call.
  void InstantShow();
  // On an active panel: OnStartHiding, then after hideTime OnFinishHiding and deactivation. Nothing
  // on an inactive panel.
  void Hide();
  // The same with the finish and the deactivation within the call.
  void InstantHide();

  // Cancel the pending finish step.
  void StopShowRoutine();
  void StopHideRoutine();

  // A panel destroyed before its manager still unsubscribes what the manager subscribed.
  void OnDestroy() override;

 private:
  friend class CanvasManager;
  bool subscribedByManager_ = false;
};

// Prepares every panel below it when created: each is activated (so it is created), subscribed and
// deactivated again, so all start hidden and already listening; unsubscribes them when destroyed.
class CanvasManager : public Core::Base {
 public:
  // The panels below the manager, inactive ones included, in hierarchy order.
  std::vector<Engine::Handle<CanvasElement>> canvasElements;

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Norvik::UI
