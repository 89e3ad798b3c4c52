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
  // On the camera's view rather than the first-person weapon's: moves only while the drawn weapon's
  // first-person scope is up (the over-the-shoulder aim keeps a steady camera).
  bool scopeViewOnly = false;

  void Start() override;
  // After animation: eases toward the offset while aiming; back at rest once aiming ends.
  void LateUpdate() override;

 private:
  // The player is aiming, and looking through a first-person scope when scopeViewOnly is set.
  bool Active();
  bool onceSet = false;
  Engine::Vec3 _initialPosition{0, 0, 0};
  Engine::Vec3 _currentVelocity{0, 0, 0};
  Engine::Handle<PlayerBehaviour> _playerBehaviour;
};

}  // namespace Gunward
