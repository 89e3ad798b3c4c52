// AimControl: turns the player's view toward a point as a hand on a mouse or a thumb on the look pad
// does: a turn-speed limit, an easing in near the target, and a learned scale from the input given
// to the turn seen (the look sensitivity and the camera's own smoothing differ per setting).
#pragma once

#include "autopilot/pilot.h"
#include "platform/core/math.h"

namespace Gunward::Autopilot {

// Yaw (degrees, positive right, 0 along +z) and pitch (degrees, positive down) of a direction.
void YawPitch(Engine::Vec3 direction, float& yaw, float& pitch);

class AimControl {
 public:
  // Forgets the learned scale and lifts the thumb (a new attempt).
  void Reset();
  // Turns toward the point this frame: at most maxTurn degrees per second, and a part of the rest.
  // Returns the angle (degrees) left between the view and the point.
  float Toward(PilotContext& c, Engine::Vec3 point, float maxTurn);
  // No turn this frame (the thumb rests or is lifted).
  void Rest(PilotContext& c);
  // The view's yaw and pitch now, degrees; false without a camera.
  static bool View(Engine::Vec3& position, float& yaw, float& pitch);

 private:
  void Give(PilotContext& c, float yaw, float pitch);

  float degreesPerPixelX_ = 0.1f, degreesPerPixelY_ = 0.1f;
  float askedYaw_ = 0, askedPitch_ = 0;  // the turn given last frame
  float fromYaw_ = 0, fromPitch_ = 0;    // the view when it was given
  bool asked_ = false;
  int padFrames_ = 0;  // frames the look-pad thumb has been down
  float jitter_ = 0.0f;
};

}  // namespace Gunward::Autopilot
