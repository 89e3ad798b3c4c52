// The shared input state's reset.
#include "input/input_controller.h"

namespace Gunward {

void InputController::Reset() {
  VerticalMovement = 0.0f;
  HorizontalMovement = 0.0f;
  VerticalRotation = 0.0f;
  HorizontalRotation = 0.0f;
  IsRun = false;
  IsBrakePressed = false;
}

}  // namespace Gunward
