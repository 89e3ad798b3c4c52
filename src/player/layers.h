// The names of the game's own physics layers and the slots they take in the engine's layer table.
#pragma once

namespace Gunward {

class Layers {
 public:
  Layers() = delete;

  // The player's capsule.
  static constexpr const char* Player = "Player";
  // Hit boxes of enemy soldiers and zombies.
  static constexpr const char* EnemyDamagable = "EnemyDamagable";
  // Drivable cars and the helicopter.
  static constexpr const char* Vehicle = "Vehicle";
  // Grenades: they bounce off the level and bodies but pass through the player who carries and
  // throws them.
  static constexpr const char* Grenade = "Grenade";

  // Their slots in the engine's table of 32 layers.
  static constexpr int PlayerLayer = 8;
  static constexpr int EnemyDamagableLayer = 9;
  static constexpr int VehicleLayer = 10;
  static constexpr int GrenadeLayer = 11;

  // Names the four layers in the engine's table; safe to call any number of times.
  static void Install();
};

}  // namespace Gunward
