// Press-and-release button with release on hide.
#include "input/press_button.h"

#include "platform/core/game_object.h"

namespace Gunward::UI {

void PressButton::OnDisable() {
  if (_held) Release();
}

void PressButton::OnPointerDown(Engine::PointerEventData& eventData) {
  if (_held) return;  // a second finger on a held button changes nothing
  _held = true;
  _pointerId = eventData.pointerId;
  GetTransform().SetLocalScale({pressedScale, pressedScale, 1});
  onPointerDown.Invoke();
}

void PressButton::OnPointerUp(Engine::PointerEventData& eventData) {
  if (_held && eventData.pointerId == _pointerId) Release();
}

void PressButton::OnPointerClick(Engine::PointerEventData& /*eventData*/) {
  onClick.Invoke();
}

void PressButton::Release() {
  _held = false;
  GetTransform().SetLocalScale({1, 1, 1});
  onPointerUp.Invoke();
}

}  // namespace Gunward::UI
