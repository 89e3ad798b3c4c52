// Wheels for cars: a WheelCollider on a child node of a Rigidbody car is one wheel of that car's
// raycast vehicle, with a suspension spring and damper, tyre friction, steering, motor and brake.
// The wheel's node marks where the suspension is mounted; the wheel hangs below it along the car's
// down axis by up to SuspensionDistance().
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace Engine {

namespace PhysicsDetail {
struct WheelRecord;
class World;
}  // namespace PhysicsDetail

struct JointSpring {
  float spring = 35000.0f;      // newtons per metre of compression
  float damper = 4500.0f;       // newtons per metre per second
  float targetPosition = 0.5f;  // rest point along the travel, 0 (fully extended) .. 1 (compressed)
};

// Tyre grip along one direction: the friction force per newton of load rises to extremumValue at
// extremumSlip (metres per second of slip) and settles at asymptoteValue past asymptoteSlip.
struct WheelFrictionCurve {
  float extremumSlip = 0.4f;
  float extremumValue = 1.0f;
  float asymptoteSlip = 0.8f;
  float asymptoteValue = 0.5f;
  float stiffness = 1.0f;  // multiplies the whole curve
};

class WheelCollider : public Component {
 public:
  ~WheelCollider() override;

  float Radius() const { return radius_; }
  void SetRadius(float radius);
  float SuspensionDistance() const { return suspensionDistance_; }  // metres of travel
  void SetSuspensionDistance(float metres);
  const JointSpring& SuspensionSpring() const { return spring_; }
  void SetSuspensionSpring(const JointSpring& spring);
  const WheelFrictionCurve& ForwardFriction() const { return forwardFriction_; }
  void SetForwardFriction(const WheelFrictionCurve& curve);
  const WheelFrictionCurve& SidewaysFriction() const { return sidewaysFriction_; }
  void SetSidewaysFriction(const WheelFrictionCurve& curve);
  Vec3 Center() const { return center_; }  // mount point in the node's local space
  void SetCenter(Vec3 center);

  // Steering angle in degrees around the car's up axis; positive turns right.
  float SteerAngle() const { return steerAngle_; }
  void SetSteerAngle(float degrees) { steerAngle_ = degrees; }
  // Newton-metres; positive drives the car forward.
  float MotorTorque() const { return motorTorque_; }
  void SetMotorTorque(float torque);
  // Newton-metres, >= 0.
  float BrakeTorque() const { return brakeTorque_; }
  void SetBrakeTorque(float torque);

  // World position and rotation of the simulated wheel (spin and steering included).
  void GetWorldPose(Vec3& position, Quat& rotation) const;
  bool IsGrounded() const;
  float Rpm() const;  // revolutions per minute, signed
  // Sub-steps of the wheel simulation of this wheel's car: stepsBelow while the car is slower than
  // speedThreshold (metres per second), stepsAbove otherwise.
  void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsDetail::World;
  void Changed();
  float radius_ = 0.5f;
  float suspensionDistance_ = 0.3f;
  JointSpring spring_;
  WheelFrictionCurve forwardFriction_;
  WheelFrictionCurve sidewaysFriction_{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
  Vec3 center_{0, 0, 0};
  float steerAngle_ = 0;
  float motorTorque_ = 0;
  float brakeTorque_ = 0;
  PhysicsDetail::WheelRecord* record_ = nullptr;  // owned by the world
};

}  // namespace Engine
