// Buttons: a selectable that calls its click listeners when a press is released over it.
#pragma once

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace Engine {

class Button : public Selectable, public IPointerClickHandler {
 public:
  UIEvent<> onClick;

  // Clicks from code: calls the listeners when active and interactable.
  void Press();

  void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace Engine
