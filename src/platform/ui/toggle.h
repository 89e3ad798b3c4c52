// Toggles: an on/off widget whose click flips the value and shows or hides its check graphic.
// Setting the value from code calls no listener unless the caller asks for it.
#pragma once

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace Engine {

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  Handle<Graphic> graphic;  // shown while on (the check mark)
  UIEvent<bool> onValueChanged;

  bool IsOn() const { return isOn_; }
  // Sets the value; listeners run only if notify is true and the value changed.
  void SetIsOn(bool on, bool notify = false);
  void SetIsOnWithoutNotify(bool on) { SetIsOn(on, false); }

  void Start() override;
  void OnPointerClick(PointerEventData& eventData) override;

 private:
  void UpdateGraphic();
  bool isOn_ = true;
};

}  // namespace Engine
