// The base of interactive widgets: interactable flag, the transition states (normal, highlighted,
// pressed, selected, disabled) and the colour tint they put on the target graphic.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"

namespace Engine {

struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.784f, 0.784f, 0.784f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;  // seconds of real time
};

enum class SelectionTransition { None, ColorTint };
enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  // The graphic tinted by the transition; the object's own graphic when left empty.
  Handle<Graphic> targetGraphic;
  SelectionTransition transition = SelectionTransition::ColorTint;
  ColorBlock colors;

  // Interactable and inside no non-interactable canvas group.
  bool IsInteractable() const;
  bool Interactable() const { return interactable_; }
  void SetInteractable(bool interactable);
  SelectionState CurrentState() const;
  bool IsPressed() const { return pressCount_ > 0 && hoverCount_ > 0; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;
  void OnSelect() override;
  void OnDeselect() override;

 protected:
  // Applies the tint of the current state; instant jumps straight to it.
  void ApplyTransition(bool instant);

 private:
  bool interactable_ = true;
  bool selected_ = false;
  int pressCount_ = 0;  // pointers holding the widget down
  int hoverCount_ = 0;  // pointers over the widget
  Color tint_{1, 1, 1, 1};
};

}  // namespace Engine
