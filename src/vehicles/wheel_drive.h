// WheelDrive: turns the shared input into steering, motor and brake commands for a car's wheel
// colliders while the player drives it, keeps the visual wheels on the simulated ones, and holds the
// parking brake.
#pragma once

#include "core/base.h"
#include "platform/core/object.h"

#include <string>
#include <vector>

namespace Engine {
class WheelCollider;
}

namespace Gunward {

class Vehicle;

enum class DriveType { RearWheelDrive = 0, FrontWheelDrive = 1, AllWheelDrive = 2 };

class WheelDrive : public Norvik::Core::Base {
 public:
  float maxAngle = 30;        // degrees of steering at full input
  float maxTorque = 500;      // newton-metres of motor torque at full input
  float brakeTorque = 30000;  // newton-metres of the hand brake and of the parking brake
  std::string wheelShape;     // template of the visual wheel put on each wheel; empty for none
  float criticalSpeed = 5;    // metres per second separating the two sub-step counts
  int stepsBelow = 5;         // wheel-simulation sub-steps below criticalSpeed
  int stepsAbove = 1;         // and above it
  DriveType driveType = DriveType::RearWheelDrive;

  // Found at start: the active wheel colliders on the car and below it, and the car's Vehicle.
  std::vector<Engine::Handle<Engine::WheelCollider>> m_Wheels;
  Engine::Handle<Vehicle> vehicleScirpt;
  // The last commands given: steering angle (degrees), motor torque and hand-brake torque (N·m).
  float angle = 0;
  float torque = 0;
  float handBrake = 0;

  // Every wheel's brake torque to brakeTorque / to 0; motor torque and steering are left alone.
  void Brake();
  void DeactivateBrake();

  void Start() override;
  void Update() override;

 private:
  void CollectWheels();
  void PlaceVisualWheels();
  bool wheelsFound_ = false;
};

}  // namespace Gunward
