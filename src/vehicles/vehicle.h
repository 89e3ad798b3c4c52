// Vehicle: a drivable car's occupancy, its engine sound (pitch following speed), and its contacts with
// soldiers and zombies, who die when the player's car runs into them at speed.
#pragma once

#include "core/base.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

#include <vector>

namespace Engine {
class AudioSource;
class Rigidbody;
}  // namespace Engine

namespace Gunward {

class WheelDrive;

class Vehicle : public Norvik::Core::Base {
 public:
  // Tag of the car the player can drive (fences and other props react to it).
  static constexpr const char* PlayerCarTag = "PlayerCar";

  // Where the driver sits (the player is pinned here while driving) and where the player is put on
  // leaving. Scene nodes under the car.
  Engine::Handle<Engine::GameObject> playerSit;
  Engine::Handle<Engine::GameObject> playerStand;
  // The looping engine sound; may be empty.
  Engine::Handle<Engine::AudioSource> idleSound;
  // Metres per second the car must be closing on a soldier or zombie at for a contact to kill them
  // (or be pushed at them with the pedal down); a car rolling gently against someone stops there.
  float minKillSpeed = 2.0f;

  bool IsPlayerIn() const { return isPlayerIn_; }
  void PlayerGetIn();
  void PlayerGetOut();
  // The engine pitch at a speed (metres per second): 1 at rest, rising by 0.05 per m/s up to 2.
  static float EnginePitch(float speed);
  // Magnitude of the body's velocity, metres per second (0 without a body).
  float Speed() const;

  void Awake() override;
  void FixedUpdate() override;
  void OnDestroy() override;
  void OnCollisionEnter(const Engine::Collision& collision) override;
  void OnTriggerEnter(Engine::Collider& other) override;
  void OnTriggerExit(Engine::Collider& other) override;

  void OnGamePaused();
  void OnGameResumed();
  void OnGameFinished();

 private:
  Engine::Routine EnginePitchRoutine();
  // Calls OnVehicleCollision on the soldier or zombie that node belongs to when the car runs into
  // them; true when it was one.
  bool HitCharacter(Engine::GameObject& node);
  // Closing on the character at minKillSpeed or more, or pushed towards them by the motor.
  bool IsRunningInto(const Engine::GameObject& character) const;

  Engine::Handle<Engine::Rigidbody> _rigidbody;
  Engine::Handle<WheelDrive> _wheelDrive;
  bool isPlayerIn_ = false;
  Engine::RoutineHandle pitchRoutine_;
  // Characters inside the bumper volume, met again every physics step: someone touched while the
  // car was slow dies once it picks up speed against them.
  std::vector<Engine::Handle<Engine::GameObject>> touching_;
};

}  // namespace Gunward
