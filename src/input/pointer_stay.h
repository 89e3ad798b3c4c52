// PointerStay: hold-to-repeat; while a finger holds the control, its event list runs every frame.
#pragma once

#include "platform/core/component.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_event.h"

namespace Gunward::UI {

class PointerStay : public Engine::Component,
                    public Engine::IPointerDownHandler,
                    public Engine::IPointerUpHandler {
 public:
  // Per-object setting: what runs every frame while held (the fire button's FireRequested).
  Engine::UIEvent<> pointerStayEvent;

  bool IsPointerStay() const { return _isPointerStay; }

  void Update() override;
  // A control hidden while held never sees its finger lift: it stops repeating here, so fire does
  // not resume by itself when the panel comes back.
  void OnDisable() override;

  void OnPointerDown(Engine::PointerEventData& eventData) override;
  void OnPointerUp(Engine::PointerEventData& eventData) override;

 private:
  bool _isPointerStay = false;
  int _pointerId = 0;
};

}  // namespace Gunward::UI
