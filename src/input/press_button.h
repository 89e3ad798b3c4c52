// PressButton: an on-screen button that reports both its press and its release (pedals, brake,
// grenade), and a click (a press released over it). It releases when hidden while held, so a pedal
// never stays down and a started grenade throw is always finished.
#pragma once

#include "platform/core/component.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_event.h"

namespace Gunward::UI {

class PressButton : public Engine::Component,
                    public Engine::IPointerDownHandler,
                    public Engine::IPointerUpHandler,
                    public Engine::IPointerClickHandler {
 public:
  Engine::UIEvent<> onPointerDown;  // the first finger went down on it
  Engine::UIEvent<> onPointerUp;    // that finger lifted, wherever it is, or the button was hidden
  Engine::UIEvent<> onClick;        // a press released over the button

  // Scale of the button while held (feedback under the finger); 1 disables it.
  float pressedScale = 0.9f;

  bool IsHeld() const { return _held; }

  void OnDisable() override;
  void OnPointerDown(Engine::PointerEventData& eventData) override;
  void OnPointerUp(Engine::PointerEventData& eventData) override;
  void OnPointerClick(Engine::PointerEventData& eventData) override;

 private:
  void Release();

  bool _held = false;
  int _pointerId = 0;
};

}  // namespace Gunward::UI
