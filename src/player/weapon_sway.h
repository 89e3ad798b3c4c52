// WeaponSway: the first-person scope view lags a little behind the camera's turn while aiming.
#pragma once

#include "core/base.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace Gunward {

class PlayerBehaviour;

class WeaponSway : public Norvik::Core::Base {
 public:
  float _amount = 0.005f;    // metres of offset per degree of turn this frame
  float _maxAmount = 0.03f;  // largest offset per axis, metres
  float _smooth = 6;         // smoothing time in frames

  void Start() override;
  // After animation: eases toward the offset while aiming; back at rest once aiming ends.
  void LateUpdate() override;

 private:
  bool onceSet = false;
  Engine::Vec3 _initialPosition{0, 0, 0};
  Engine::Vec3 _currentVelocity{0, 0, 0};
  Engine::Handle<PlayerBehaviour> _playerBehaviour;
};

}  // namespace Gunward
