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
  // Hit boxes ride on animated bones inside a character's capsule: a mover or a body bumping into
  // them would be shoved by a swinging arm or stopped by a wall that moves. Only queries (bullets,
  // sight lines) find them; the capsule is what others run into.
  for (int layer = 0; layer < 32; ++layer) Engine::LayerMask::SetCollide(EnemyDamagableLayer, layer, false);
}

}  // namespace Gunward
