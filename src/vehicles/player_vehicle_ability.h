// PlayerVehicleAbility: on the player. Finds a car the player looks at from close by, answers the use
// request by getting in or out, pins the player to the driver's seat while driving, hides the body,
// and puts the player down beside the car on leaving (at the car's stand point, or at the nearest
// free place on the ground when that one is blocked or in the air).
#pragma once

#include "core/base.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "vehicles/vehicle.h"

namespace Gunward {

class PlayerBehaviour;

class PlayerVehicleAbility : public Norvik::Core::Base {
 public:
  bool hideSkinWhileDriving = true;
  // The player's visible body.
  Engine::Handle<Engine::GameObject> skin;

  // Metres from the player to the looked-at car within which it can be entered (3 counts).
  float MinVehicleDistance() const { return minVehicleDistance; }
  bool IsDriving() const { return _isDriving; }
  // A usable car is in reach, as last announced.
  bool IsCarDetected() const { return _isCarDetected; }
  // The car being driven, or the last one driven; empty before the first drive.
  Vehicle* CurrentVehicle() const { return currentVechicleBehaviour.Get(); }

  // Whether the player looks at a car in reach that has not exploded.
  bool CheckNearbyVehicles() const;
  // Whether the player's state allows getting in now: alive, no grenade in hand, not reloading or
  // changing weapons.
  bool CanGetIn() const;
  void OnUseVehicleRequested();
  void GetInVehicle();
  void GetOutVehicle();

  // Where a player leaving a car is put (feet): the stand point raised by 1.5 m when a standing
  // capsule fits there and ground lies below; otherwise the nearest spot around the car, on the
  // ground, where it fits. Falls back to the stand point when nothing fits.
  static Engine::Vec3 FindStandingPlace(const Vehicle& car, Engine::Vec3 standPoint);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void UpdatePlayerPositionInVehicle();
  void CheckVehicleDetection();
  PlayerBehaviour* Player() const;

  static constexpr float minVehicleDistance = 3;
  bool _isDriving = false;
  bool _isCarDetected = false;
  Engine::Handle<Vehicle> currentVechicleBehaviour;
};

}  // namespace Gunward
