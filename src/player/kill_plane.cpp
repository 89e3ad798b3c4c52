// KillPlane: what happens to a character that drops out of the world.
#include "player/kill_plane.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "player/player_behaviour.h"

#include <cmath>

namespace Gunward {
namespace {
float height = KillPlane::DefaultHeight;
}

float KillPlane::Height() {
  return height;
}

void KillPlane::SetHeight(float metres) {
  if (!std::isfinite(metres)) {
    Engine::Log::Error("KillPlane: the height must be a finite number; kept " + std::to_string(height));
    return;
  }
  height = metres;
}

void KillPlane::Update() {
  const float y = GetTransform().Position().y;
  // A position that went non-finite has left the world as surely as one below the floor.
  if (y >= height) return;
  if (PlayerBehaviour* player = GetComponent<PlayerBehaviour>()) {
    if (!player->IsAlive()) return;
    Engine::Log::Infof("KillPlane: the player fell out of the world at y = {}", y);
    player->AddDeltaHP(-PlayerBehaviour::MaxHP);
    return;
  }
  Engine::Log::Infof("KillPlane: {} fell out of the world at y = {} and was removed", GetGameObject().Name(),
                     y);
  Engine::Destroy(&GetGameObject());
  SetEnabled(false);
}

}  // namespace Gunward
