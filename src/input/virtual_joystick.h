// VirtualJoystick: the on-screen movement stick, a round background with a knob, and its run lane
// (pushing beyond the top of the circle within the central third asks for running).
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/event_system.h"

namespace Engine {
class Image;
}

namespace Gunward::UI {

class VirtualJoystick : public Engine::Component,
                        public Engine::IPointerDownHandler,
                        public Engine::IDragHandler,
                        public Engine::IPointerUpHandler {
 public:
  // Per-object settings: the round background (takes the pointer events) and the knob, a child of it.
  Engine::Handle<Engine::Image> _imgBackground;
  Engine::Handle<Engine::Image> _imgJoystick;

  // Stick output, each in -1..1, the vector no longer than 1.
  float HorizontalValue() const { return _horizontalValue; }
  float VerticalValue() const { return _verticalValue; }
  // The finger is in the run zone.
  bool IsRun() const { return _isRun; }
  // The finger holding the stick, or NoPointer.
  int HeldBy() const { return _pointerId; }
  static constexpr int NoPointer = -1000;

  void Start() override;
  // A stick hidden while held never sees its finger lift: it lets go here.
  void OnDisable() override;

  void OnPointerDown(Engine::PointerEventData& eventData) override;
  void OnDrag(Engine::PointerEventData& eventData) override;
  void OnPointerUp(Engine::PointerEventData& eventData) override;

  // Values to 0, run off, knob back to the centre.
  void Release();

 private:
  void ReadBackground();

  float _backgroundWidth = 0;
  float _backgroundHalfWidth = 0;    // the stick's radius, canvas units
  float _minBackgroundRunWidth = 0;  // width of the central run lane
  float _fingerPositionX = 0;        // in the background's local coordinates, origin at its centre
  float _fingerPostionY = 0;
  float _horizontalValue = 0;
  float _verticalValue = 0;
  bool _isRun = false;
  int _pointerId = NoPointer;
  bool _measured = false;
};

}  // namespace Gunward::UI
