// Selectable states and their tint, buttons, toggles and sliders.
#include "platform/core/game_object.h"
#include "platform/core/rect_transform.h"
#include "platform/core/time.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"

#include <algorithm>
#include <cmath>

namespace Engine {

// --- Selectable ---

bool Selectable::IsInteractable() const {
  return interactable_ && CanvasGroup::Interactable(GetGameObject());
}

// Dropping the press count keeps a widget that is switched off mid-press from showing as pressed
// when it is switched on again. The pointer-up that may still follow is harmless, because
// OnPointerUp stops at zero.
void Selectable::SetInteractable(bool interactable) {
  interactable_ = interactable;
  if (!interactable) pressCount_ = 0;
  ApplyTransition(false);
}

// The order of the tests is the priority: a widget that is pressed, selected and hovered at once
// reports Pressed, and Disabled outranks them all. The CanvasGroup check counts here too, so the
// result can change without any call on this widget.
SelectionState Selectable::CurrentState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (IsPressed()) return SelectionState::Pressed;
  if (selected_) return SelectionState::Selected;
  if (hoverCount_ > 0) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
  ApplyTransition(true);
}

void Selectable::OnDisable() {
  // Clears all pointer state so the widget does not come back hovered, pressed or selected when it
  // is enabled again.
  pressCount_ = hoverCount_ = 0;
  selected_ = false;
  ApplyTransition(true);
}

void Selectable::Update() {
  ApplyTransition(false);
}

// The pointer and selection handlers only change counters and flags; Update calls this every frame
// to work out the state afresh and move the tint towards it. Without a target graphic, or with
// another transition kind, nothing is drawn or faded.
void Selectable::ApplyTransition(bool instant) {
  Graphic* g = targetGraphic.Get();
  if (!g || transition != SelectionTransition::ColorTint) return;
  Color target = colors.normalColor;
  switch (CurrentState()) {
    case SelectionState::Normal:
      break;
    case SelectionState::Highlighted:
      target = colors.highlightedColor;
      break;
    case SelectionState::Pressed:
      target = colors.pressedColor;
      break;
    case SelectionState::Selected:
      target = colors.selectedColor;
      break;
    case SelectionState::Disabled:
      target = colors.disabledColor;
      break;
  }
  // The multiplier can brighten a colour, but each channel stops at 1: 0.8 with a multiplier of
  // 1.5 gives 1, not 1.2.
  const float m = colors.colorMultiplier;
  target = {std::min(1.0f, target.r * m), std::min(1.0f, target.g * m), std::min(1.0f, target.b * m),
            std::min(1.0f, target.a * m)};
  // The fade follows real time so menus keep reacting while the game is paused.
  const float dt = Time::UnscaledDeltaTime();
  // A zero duration must take this branch, since the other one divides by it.
  if (instant || colors.fadeDuration <= 0) {
    tint_ = target;
  } else {
    // The step is the largest change per channel in this frame, so fadeDuration is the time for a
    // full 0 to 1 change and smaller changes end sooner. With a duration of 0.1 s and a frame of
    // 0.02 s the step is 0.2.
    const float step = dt / colors.fadeDuration;
    tint_ = {Math::MoveTowards(tint_.r, target.r, step), Math::MoveTowards(tint_.g, target.g, step),
             Math::MoveTowards(tint_.b, target.b, step), Math::MoveTowards(tint_.a, target.a, step)};
  }
  g->SetTint(tint_);
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
  if (eventData.button != 0 || !IsInteractable()) return;
  ++pressCount_;
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
  if (eventData.button != 0) return;
  // Releases are counted even when not interactable, and one whose press was refused or already
  // cleared must not push the count below zero.
  pressCount_ = std::max(0, pressCount_ - 1);
}

void Selectable::OnPointerEnter(PointerEventData&) {
  ++hoverCount_;
}
void Selectable::OnPointerExit(PointerEventData&) {
  hoverCount_ = std::max(0, hoverCount_ - 1);
}
void Selectable::OnSelect() {
  selected_ = true;
}
void Selectable::OnDeselect() {
  selected_ = false;
}

// --- Button ---

void Button::Press() {
  if (IsActiveAndEnabled() && IsInteractable()) onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != 0) return;
  Press();
}

// --- Toggle ---

void Toggle::SetIsOn(bool on, bool notify) {
  // Ends the call for an unchanged value, which also stops a listener that sets the same value
  // again from looping.
  if (isOn_ == on) return;
  isOn_ = on;
  UpdateGraphic();
  if (notify) onValueChanged.Invoke(isOn_);
}

// SetIsOn returns early when the value stays the same, so a toggle that keeps its initial value
// gets its graphic matched here.
void Toggle::Start() {
  UpdateGraphic();
}

void Toggle::UpdateGraphic() {
  if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != 0 || !IsActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_, true);
}

// --- Slider ---

float Slider::Constrain(float v) const {
  // The ends may be given in reverse: a minimum of 10 and a maximum of 0 still clamp to 0..10.
  const float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
  v = Math::Clamp(v, lo, hi);
  if (wholeNumbers_) v = static_cast<float>(Math::RoundToInt(v));
  return v;
}

void Slider::SetMinValue(float v) {
  minValue_ = v;
  SetValue(value_, false);
  // SetValue skips the redraw when the value itself did not change, yet its place on the track
  // did: 5 in 0..10 sits at 0.5, but in 2..10 at 0.375.
  UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
  maxValue_ = v;
  SetValue(value_, false);
  UpdateVisuals();
}

void Slider::SetWholeNumbers(bool whole) {
  wholeNumbers_ = whole;
  SetValue(value_, false);
}

void Slider::SetValue(float v, bool notify) {
  const float c = Constrain(v);
  // Compared after constraining, so a drag over a whole-number slider notifies once per step and
  // not for every pointer move.
  if (c == value_) return;
  value_ = c;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

float Slider::NormalizedValue() const {
  if (minValue_ == maxValue_) return 0;
  return Math::InverseLerp(minValue_, maxValue_, value_);
}

void Slider::SetNormalizedValue(float t, bool notify) {
  // Works for reversed ends as well: from 10 to 0, t = 0.25 gives 7.5.
  SetValue(Math::LerpUnclamped(minValue_, maxValue_, Math::Clamp01(t)), notify);
}

void Slider::Start() {
  value_ = Constrain(value_);
  UpdateVisuals();
}

void Slider::OnPointerDown(PointerEventData& eventData) {
  // The base class counts the press for the tint; the value then jumps to the pointer without
  // waiting for a drag.
  Selectable::OnPointerDown(eventData);
  if (eventData.button == 0 && IsInteractable()) SetFromPointer(eventData);
}

void Slider::OnBeginDrag(PointerEventData&) {}

void Slider::OnDrag(PointerEventData& eventData) {
  if (eventData.button == 0 && IsInteractable()) SetFromPointer(eventData);
}

void Slider::SetFromPointer(const PointerEventData& eventData) {
  // The fill's parent is the track the value runs along; the slider's own rectangle otherwise.
  const RectTransform* track = GetGameObject().GetRectTransform();
  if (GameObject* fill = fillRect.Get())
    if (Transform* p = fill->GetTransform().Parent(); p && p->AsRect()) track = p->AsRect();
  if (!track) return;
  Vec2 local;
  if (!ScreenPointToLocalPointInRectangle(*track, eventData.position, local)) return;
  const Rect r = track->GetRect();
  float t = 0;
  // Each case measures from the track's edge: with r.x = -100, width 200 and local.x = 50, t is
  // 0.75 left to right and 0.25 right to left. Local y points up, so top to bottom is the inverted
  // one. Positions past the ends are clamped by SetNormalizedValue, and a track without size gives
  // 0.
  switch (direction) {
    case SliderDirection::LeftToRight:
      t = r.width > 0 ? (local.x - r.x) / r.width : 0;
      break;
    case SliderDirection::RightToLeft:
      t = r.width > 0 ? 1 - (local.x - r.x) / r.width : 0;
      break;
    case SliderDirection::BottomToTop:
      t = r.height > 0 ? (local.y - r.y) / r.height : 0;
      break;
    case SliderDirection::TopToBottom:
      t = r.height > 0 ? 1 - (local.y - r.y) / r.height : 0;
      break;
  }
  SetNormalizedValue(t, true);
}

void Slider::UpdateVisuals() {
  const float t = NormalizedValue();
  const bool horizontal =
      direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  const bool reversed =
      direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  const int axis = horizontal ? 0 : 1;
  // The fill is stretched by its anchors: at t = 0.25 it covers 0 to 0.25 of its parent, or 0.75
  // to 1 when reversed, and the full extent across.
  if (RectTransform* fill = fillRect ? fillRect->GetRectTransform() : nullptr) {
    Vec2 mn{0, 0}, mx{1, 1};
    if (reversed) {
      mn[axis] = 1 - t;
    } else {
      mx[axis] = t;
    }
    fill->SetAnchors(mn, mx);
  }
  if (RectTransform* handle = handleRect ? handleRect->GetRectTransform() : nullptr) {
    Vec2 mn{0, 0}, mx{1, 1};
    // Equal anchors along the axis pin the handle to one point of its parent, at the moving edge
    // of the fill.
    mn[axis] = mx[axis] = reversed ? 1 - t : t;
    handle->SetAnchors(mn, mx);
  }
}

}  // namespace Engine
