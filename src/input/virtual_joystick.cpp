// The movement stick: finger position to stick values, the run lane, release on lift or hide.
#include "input/virtual_joystick.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/rect_transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

#include <cmath>

namespace Gunward::UI {

void VirtualJoystick::Start() {
  Engine::Image* background = _imgBackground.Get();
  if (background && !background->raycastTarget)
    Engine::Log::Error("VirtualJoystick (ImgBackground): UI gameObject raycastTarger value has to be true.");
  ReadBackground();
}

void VirtualJoystick::ReadBackground() {
  Engine::Image* background = _imgBackground.Get();
  if (!background) return;
  _backgroundWidth = background->GetRectTransform()->Size().x;
  _backgroundHalfWidth = _backgroundWidth * 0.5f;
  _minBackgroundRunWidth = _backgroundWidth / 3.0f;
  _measured = true;
}

void VirtualJoystick::OnDisable() {
  Release();
}

void VirtualJoystick::OnPointerDown(Engine::PointerEventData& eventData) {
  // A second finger landing on a held stick is ignored; the first keeps steering.
  if (_pointerId != NoPointer && _pointerId != eventData.pointerId) return;
  _pointerId = eventData.pointerId;
  OnDrag(eventData);
}

void VirtualJoystick::OnDrag(Engine::PointerEventData& eventData) {
  if (eventData.pointerId != _pointerId) return;
  Engine::Image* background = _imgBackground.Get();
  if (!background) return;
  if (!_measured) ReadBackground();
  Engine::RectTransform& rect = *background->GetRectTransform();
  Engine::Vec2 local;
  if (!Engine::ScreenPointToLocalPointInRectangle(rect, eventData.position, local)) return;
  // Local points are relative to the pivot; the stick's origin is the circle's centre.
  const Engine::Vec2 centre = rect.GetRect().Center();
  local -= centre;
  _fingerPositionX = local.x;
  _fingerPostionY = local.y;
  // Tested on the unclamped point: beyond the top of the circle, inside the central third.
  _isRun = _fingerPostionY > _backgroundHalfWidth && std::abs(_fingerPositionX) < _minBackgroundRunWidth;
  if (_backgroundHalfWidth <= 0) {
    _horizontalValue = _verticalValue = 0;
    return;
  }
  const float length = Engine::Math::Magnitude(local);
  if (length > _backgroundHalfWidth) local *= _backgroundHalfWidth / length;
  if (Engine::Image* knob = _imgJoystick.Get())
    knob->GetTransform().SetLocalPosition({centre.x + local.x, centre.y + local.y, 0});
  _horizontalValue = local.x / _backgroundHalfWidth;
  _verticalValue = local.y / _backgroundHalfWidth;
}

void VirtualJoystick::OnPointerUp(Engine::PointerEventData& eventData) {
  if (eventData.pointerId != _pointerId) return;
  Release();
}

void VirtualJoystick::Release() {
  _pointerId = NoPointer;
  _horizontalValue = 0;
  _verticalValue = 0;
  _isRun = false;
  _fingerPositionX = _fingerPostionY = 0;
  Engine::Image* knob = _imgJoystick.Get();
  Engine::Image* background = _imgBackground.Get();
  if (knob && background) {
    const Engine::Vec2 centre = background->GetRectTransform()->GetRect().Center();
    knob->GetTransform().SetLocalPosition({centre.x, centre.y, 0});
  }
}

}  // namespace Gunward::UI
