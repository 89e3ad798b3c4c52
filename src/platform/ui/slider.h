// Sliders: a value between a minimum and a maximum, set by pressing and dragging along the slider's
// rectangle; it moves a fill rectangle and a handle. Setting the value from code calls no listener
// unless the caller asks for it.
#pragma once

#include "platform/core/object.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace Engine {

class RectTransform;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable, public IDragHandler, public IBeginDragHandler {
 public:
  // Interface objects (with rectangles): the fill is stretched from the start to the value, the
  // handle placed at the value.
  Handle<GameObject> fillRect;
  Handle<GameObject> handleRect;
  SliderDirection direction = SliderDirection::LeftToRight;
  UIEvent<float> onValueChanged;

  float MinValue() const { return minValue_; }
  float MaxValue() const { return maxValue_; }
  // Changing the range clamps the value again (without listeners).
  void SetMinValue(float v);
  void SetMaxValue(float v);
  bool WholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool whole);

  float Value() const { return value_; }
  // Clamps (and rounds for whole numbers); listeners run only if notify and the value changed.
  void SetValue(float v, bool notify = false);
  void SetValueWithoutNotify(float v) { SetValue(v, false); }
  float NormalizedValue() const;
  void SetNormalizedValue(float t, bool notify = false);

  void Start() override;
  void OnPointerDown(PointerEventData& eventData) override;
  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;

 private:
  float Constrain(float v) const;
  void SetFromPointer(const PointerEventData& eventData);
  void UpdateVisuals();

  float minValue_ = 0;
  float maxValue_ = 1;
  bool wholeNumbers_ = false;
  float value_ = 0;
};

}  // namespace Engine
