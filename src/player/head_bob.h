// HeadBob: the first-person scope view bobs up and down while the aiming player walks.
#pragma once

#include "core/base.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace Gunward {

class PlayerBehaviour;

class HeadBob : public Norvik::Core::Base {
 public:
  float _bobbingSpeed = 12;     // radians per second
  float _bobbingAmount = 0.1f;  // scaled by the frame time and the movement input
  // On the camera's view rather than the first-person weapon's: bobs only while the drawn weapon's
  // first-person scope is up.
  bool scopeViewOnly = false;

  void Start() override;
  void Update() override;

 private:
  // The player is aiming, and looking through a first-person scope when scopeViewOnly is set.
  bool Active();
  float _timer = 0;
  Engine::Vec3 _startLocalPosition{0, 0, 0};
  Engine::Handle<PlayerBehaviour> _playerBehaviour;
  bool bobbing_ = false;  // the view is off its rest height
};

}  // namespace Gunward
