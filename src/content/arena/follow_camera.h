// A plain over-the-shoulder camera for scenes without the game's camera rig: it turns with the
// rotation input, keeps the player's body facing its yaw, and follows the player's position.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace Content {

class FollowCamera : public Engine::Component {
 public:
  Engine::Vec3 offset{0.55f, 0.0f, -3.2f};  // from the pivot, in the camera's yaw and pitch
  float pivotHeight = 1.6f;                 // above the player's feet, metres
  float minPitch = -40, maxPitch = 60;      // degrees; positive looks down

  void Start() override;
  void LateUpdate() override;

  float Yaw() const { return yaw_; }
  float Pitch() const { return pitch_; }

 private:
  void Place();
  float yaw_ = 0;
  float pitch_ = 10;
};

}  // namespace Content
