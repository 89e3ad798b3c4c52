// Head bob of the scope view.
#include "player/head_bob.h"

#include "input/input_controller.h"
#include "platform/core/time.h"
#include "player/player_behaviour.h"

#include <cmath>

namespace Gunward {

namespace {
constexpr float TwoPi = 2 * Engine::Math::Pi;
}

void HeadBob::Start() {
  _playerBehaviour = PlayerBehaviour::instance;
  _startLocalPosition = GetTransform().LocalPosition();
}

bool HeadBob::Active() {
  // A view built before the player takes it once it exists.
  if (!_playerBehaviour) _playerBehaviour = PlayerBehaviour::instance;
  const PlayerBehaviour* player = _playerBehaviour.Get();
  return player && (scopeViewOnly ? player->IsLookingThroughScope() : player->IsAiming());
}

void HeadBob::Update() {
  Engine::Transform& t = GetTransform();
  Engine::Vec3 local = t.LocalPosition();
  const float dt = Engine::Time::DeltaTime();
  if (!Active()) {
    // Leaving the scope mid-bob would otherwise leave the view off its rest height.
    if (bobbing_) {
      local.y = _startLocalPosition.y;
      t.SetLocalPosition(local);
      _timer = 0;
      bobbing_ = false;
    }
    return;
  }
  if (dt == 0) return;
  const float h = InputController::HorizontalMovement;
  const float v = InputController::VerticalMovement;
  if (h == 0 && v == 0) {
    _timer = 0;
    local.y = _startLocalPosition.y;
  } else {
    const float wave = std::sin(_timer);
    _timer += _bobbingSpeed * dt;
    if (_timer > TwoPi) _timer -= TwoPi;
    const float strength = Engine::Math::Clamp(std::abs(h) + std::abs(v), 0.0f, 1.0f);
    local.y =
        wave != 0 ? _startLocalPosition.y + wave * _bobbingAmount * dt * strength : _startLocalPosition.y;
  }
  bobbing_ = local.y != _startLocalPosition.y;
  t.SetLocalPosition(local);
}

}  // namespace Gunward
