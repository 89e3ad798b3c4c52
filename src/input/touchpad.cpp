// The camera drag area: sensitivity from settings or the stored options, aim sensitivity, deltas
// handed out once.
#include "input/touchpad.h"

#include "core/events.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/ui/graphic.h"
#include "progress/save_load.h"

namespace Gunward::UI {

using Norvik::Events;

// Turns one finger's drag into scaled rotation values that a reader polls. OnPointerDown claims
// the finger, OnDrag stores the latest delta times the current sensitivity, and the value getters
// hand it out. Aim events switch between the normal and aiming sensitivity. Release, reached by
// lift or hide, frees the pad for another finger.
void Touchpad::Awake() {
  if (_saveData) {
    _sensitivity = SaveLoad::TouchpadSensitivity();
    _scopeSensitivity = SaveLoad::TouchpadAimingSensitivity();
  }
  // Must follow the optional load, or the pad would start with the per-object value instead of the
  // stored one.
  _currentSensitivity = _sensitivity;
  Engine::Image* image = GetComponent<Engine::Image>();
  if (!image || !image->raycastTarget)
    Engine::Log::Error("Touchpad: UI gameObject raycast value has to be true.");
  // Tied to creation and destruction, not to showing, so a hidden pad still follows aim changes.
  Events::PlayerAimActivated.Subscribe(this, &Touchpad::OnPlayerAimActivated);
  Events::PlayerAimDeactivated.Subscribe(this, &Touchpad::OnPlayerAimDeactivated);
}

void Touchpad::OnDestroy() {
  Events::PlayerAimActivated.Unsubscribe(this, &Touchpad::OnPlayerAimActivated);
  Events::PlayerAimDeactivated.Unsubscribe(this, &Touchpad::OnPlayerAimDeactivated);
}

void Touchpad::OnDisable() {
  Release();
}

void Touchpad::OnPlayerAimActivated() {
  _currentSensitivity = _scopeSensitivity;
}
void Touchpad::OnPlayerAimDeactivated() {
  _currentSensitivity = _sensitivity;
}

void Touchpad::OnPointerDown(Engine::PointerEventData& eventData) {
  if (_isPressed && eventData.pointerId != _pointerId) return;
  _pointerId = eventData.pointerId;
  _isPressed = true;
}

// For a 10 pixel drag to the right, 10 * 0.0061 * 20 gives 1.22 degrees, and at the aiming
// sensitivity of 6 it gives 0.366.
void Touchpad::OnDrag(Engine::PointerEventData& eventData) {
  if (!_isPressed || eventData.pointerId != _pointerId) return;
  _horizontalValue = eventData.delta.x * DeltaScale * _currentSensitivity;
  // Screen y grows downwards; dragging up looks up.
  _verticalValue = -eventData.delta.y * DeltaScale * _currentSensitivity;
}

// After a hide the id is already NoPointer, so a late lift of the old finger is ignored.
void Touchpad::OnPointerUp(Engine::PointerEventData& eventData) {
  if (eventData.pointerId != _pointerId) return;
  Release();
}

void Touchpad::Release() {
  _isPressed = false;
  _pointerId = NoPointer;
  _horizontalValue = 0;
  _verticalValue = 0;
}

// Reading consumes the delta: a second read before the next drag returns 0, so a pad should have a
// single reader per frame.
float Touchpad::HorizontalValue() {
  if (_horizontalValue == _previousHorizontalValue) return 0;
  _previousHorizontalValue = _horizontalValue;
  return _horizontalValue;
}

float Touchpad::VerticalValue() {
  if (_verticalValue == _previousVerticalValue) return 0;
  _previousVerticalValue = _verticalValue;
  return _verticalValue;
}

}  // namespace Gunward::UI
