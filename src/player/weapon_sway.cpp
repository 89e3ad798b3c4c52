// Weapon sway of the scope view.
#include "player/weapon_sway.h"

#include "input/input_controller.h"
#include "platform/core/time.h"
#include "player/player_behaviour.h"

#include <limits>

namespace Gunward {

using Engine::Math::Clamp;

// Turns each frame's rotation input into a limited offset from the rest position taken in Start,
// and eases the view toward it with a velocity kept between frames. When aiming ends the view
// snaps back once, and onceSet stops further writes until the next aim.
void WeaponSway::Start() {
  _playerBehaviour = PlayerBehaviour::instance;
  _initialPosition = GetTransform().LocalPosition();
}

bool WeaponSway::Active() {
  // A view built before the player takes it once it exists.
  if (!_playerBehaviour) _playerBehaviour = PlayerBehaviour::instance;
  const PlayerBehaviour* player = _playerBehaviour.Get();
  return player && (scopeViewOnly ? player->IsLookingThroughScope() : player->IsAiming());
}

void WeaponSway::LateUpdate() {
  Engine::Transform& t = GetTransform();
  if (Active()) {
    onceSet = false;
    const float dt = Engine::Time::DeltaTime();
    if (dt <= 0) return;  // paused: the view holds still
    // The minus sign moves the view against the turn. With the default values, 4 degrees give
    // -0.02 m, while 10 degrees give -0.05, limited to -0.03.
    const Engine::Vec3 target =
        _initialPosition +
        Engine::Vec3(Clamp(-InputController::HorizontalRotation * _amount, -_maxAmount, _maxAmount),
                     Clamp(-InputController::VerticalRotation * _amount, -_maxAmount, _maxAmount), 0);
    // At 60 frames a second the default smoothing time is 6/60 = 0.1 s.
    t.SetLocalPosition(Engine::Math::SmoothDamp(t.LocalPosition(), target, _currentVelocity, dt * _smooth,
                                                std::numeric_limits<float>::infinity(), dt));
  } else if (!onceSet) {
    t.SetLocalPosition(_initialPosition);
    _currentVelocity = Engine::Vec3(0, 0, 0);
    onceSet = true;
  }
}

}  // namespace Gunward
