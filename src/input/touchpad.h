// Touchpad: an invisible drag area that turns finger movement into camera rotation, handing out
// each drag delta once.
#pragma once

#include "platform/core/component.h"
#include "platform/ui/event_system.h"

namespace Gunward::UI {

class Touchpad : public Engine::Component,
                 public Engine::IPointerDownHandler,
                 public Engine::IDragHandler,
                 public Engine::IPointerUpHandler {
 public:
  // Per-object settings.
  float _sensitivity = 20;      // normal sensitivity
  float _scopeSensitivity = 6;  // sensitivity while aiming
  bool _saveData = false;       // take both from the stored settings "TouchS" / "TouchAS" at creation

  // Scale from screen pixels of drag to degrees, before the sensitivity.
  static constexpr float DeltaScale = 0.0061f;

  // A finger is down on the pad.
  bool IsPressed() const { return _isPressed; }
  // The latest drag delta, scaled; 0 when it equals the one handed out at the previous read, so a
  // resting finger (no drag events) yields 0 instead of repeating the last delta.
  float HorizontalValue();
  float VerticalValue();
  float CurrentSensitivity() const { return _currentSensitivity; }

  void Awake() override;
  void OnDestroy() override;
  // A pad hidden while pressed never sees its finger lift: it lets go here.
  void OnDisable() override;

  void OnPlayerAimActivated();
  void OnPlayerAimDeactivated();

  void OnPointerDown(Engine::PointerEventData& eventData) override;
  void OnDrag(Engine::PointerEventData& eventData) override;
  void OnPointerUp(Engine::PointerEventData& eventData) override;

  // Not pressed, both values 0.
  void Release();

 private:
  static constexpr int NoPointer = -1000;

  bool _isPressed = false;
  float _horizontalValue = 0;
  float _verticalValue = 0;
  float _currentSensitivity = 20;
  float _previousHorizontalValue = 0;
  float _previousVerticalValue = 0;
  int _pointerId = NoPointer;
};

}  // namespace Gunward::UI
