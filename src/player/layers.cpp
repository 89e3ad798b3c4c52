// Names the game's physics layers in the engine's layer table.
#include "player/layers.h"

#include "platform/core/layers.h"

namespace Gunward {

void Layers::Install() {
  Engine::LayerMask::SetLayerName(PlayerLayer, Player);
  Engine::LayerMask::SetLayerName(EnemyDamagableLayer, EnemyDamagable);
  Engine::LayerMask::SetLayerName(VehicleLayer, Vehicle);
  Engine::LayerMask::SetLayerName(GrenadeLayer, Grenade);
  Engine::LayerMask::SetCollide(GrenadeLayer, PlayerLayer, false);
}

}  // namespace Gunward
