// Panel showing and hiding with their timed finish steps, and the panel set-up of a screen.
#include "core/ui/canvas_element.h"

#include "platform/core/game_object.h"

namespace Norvik::UI {

void CanvasElement::StopShowRoutine() {
  showRoutine.Stop();
  showRoutine = {};
}

void CanvasElement::StopHideRoutine() {
  hideRoutine.Stop();
  hideRoutine = {};
}

void CanvasElement::Show() {
  StopShowRoutine();
  StopHideRoutine();
  Activate();
  OnStartShowing();
  // A panel under an inactive parent cannot run a routine; it finishes at once instead of never.
  if (!GetGameObject().ActiveInHierarchy()) {
    OnFinishShowing();
    return;
  }
  showRoutine = DelayAction(
      showTime, [this] { OnFinishShowing(); }, true);
}

void CanvasElement::InstantShow() {
  StopShowRoutine();
  StopHideRoutine();
  Activate();
  OnStartShowing();
  OnFinishShowing();
}

void CanvasElement::Hide() {
  if (!GetGameObject().ActiveSelf()) return;
  if (!GetGameObject().ActiveInHierarchy()) {
    InstantHide();
    return;
  }
  StopShowRoutine();
  StopHideRoutine();
  OnStartHiding();
  // The start hook may have hidden the panel itself already.
  if (!GetGameObject().ActiveInHierarchy()) return;
  hideRoutine = DelayAction(
      hideTime,
      [this] {
        hideRoutine = {};
        OnFinishHiding();
        Deactivate();
      },
      true);
}

void CanvasElement::InstantHide() {
  if (!GetGameObject().ActiveSelf()) return;
  StopShowRoutine();
  StopHideRoutine();
  OnStartHiding();
  OnFinishHiding();
  Deactivate();
}

void CanvasManager::Awake() {
  std::vector<CanvasElement*> found;
  for (int i = 0; i < GetTransform().ChildCount(); ++i)
    GetTransform().Child(i)->GetGameObject().GetComponentsInChildren<CanvasElement>(found, true);
  canvasElements.clear();
  for (CanvasElement* e : found) canvasElements.emplace_back(e);
  for (auto& handle : canvasElements) {
    CanvasElement* e = handle.Get();
    if (!e) continue;  // destroyed by an earlier panel's set-up
    // Activating runs the panel's creation hooks. A panel already switched on inside a hierarchy
    // that is being activated has not been created yet either, so it is switched off and on again.
    // A panel is subscribed once however often it is prepared.
    if (e->GetGameObject().ActiveSelf()) e->Deactivate();
    e->Activate();
    if (!e->subscribedByManager_) {
      e->subscribedByManager_ = true;
      e->Subscribe();
    }
    e->Deactivate();
  }
}

void CanvasManager::OnDestroy() {
  for (auto& handle : canvasElements)
    if (CanvasElement* e = handle.Get(); e && e->subscribedByManager_) {
      e->subscribedByManager_ = false;
      e->Unsubscribe();
    }
}

void CanvasElement::OnDestroy() {
  if (subscribedByManager_) {
    subscribedByManager_ = false;
    Unsubscribe();
  }
}

}  // namespace Norvik::UI
