// Hold-to-repeat control.
#include "input/pointer_stay.h"

namespace Gunward::UI {

// Repeats an event list each frame of a hold: OnPointerDown records the finger, and Update invokes
// the list until that finger lifts or the control is disabled.
void PointerStay::Update() {
  if (_isPointerStay) pointerStayEvent.Invoke();
}

void PointerStay::OnDisable() {
  _isPointerStay = false;
}

void PointerStay::OnPointerDown(Engine::PointerEventData& eventData) {
  if (_isPointerStay) return;  // the first finger owns the hold
  _pointerId = eventData.pointerId;
  _isPointerStay = true;
}

// Other fingers lifting leave the hold running.
void PointerStay::OnPointerUp(Engine::PointerEventData& eventData) {
  if (eventData.pointerId == _pointerId) _isPointerStay = false;
}

}  // namespace Gunward::UI
