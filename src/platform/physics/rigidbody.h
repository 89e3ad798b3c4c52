// Rigid bodies: the simulated (or kinematic) body made of the colliders on its node and on the
// descendants that have no body of their own. The body writes its simulated pose back to its node
// after each physics step; a direct write to the node moves the body.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace Engine {

namespace PhysicsDetail {
struct BodyRecord;
class World;
}  // namespace PhysicsDetail

// How AddForce reads its vector. Force (the default) and Acceleration act for one fixed step:
// force × fixed step time is applied as an impulse (Acceleration ignores the mass).
enum class ForceMode : uint8_t { Force, Impulse, VelocityChange, Acceleration };

class Rigidbody : public Component {
 public:
  ~Rigidbody() override;

  float Mass() const { return mass_; }  // kilograms, > 0
  void SetMass(float mass);
  // A kinematic body is moved only by its node (or MovePosition) and pushes dynamic bodies.
  bool IsKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool kinematic);
  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  float Drag() const { return drag_; }  // linear damping per second, >= 0
  void SetDrag(float drag);
  float AngularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  // Keeps the body from turning (characters on ragdoll-less bodies, crates that must stay upright).
  bool FreezeRotation() const { return freezeRotation_; }
  void SetFreezeRotation(bool freeze);
  // Continuous collision against the static world for small fast bodies (grenades).
  bool ContinuousCollision() const { return continuous_; }
  void SetContinuousCollision(bool continuous);

  Vec3 Velocity() const;  // metres per second
  void SetVelocity(Vec3 velocity);
  Vec3 AngularVelocity() const;  // degrees per second around each world axis
  void SetAngularVelocity(Vec3 degreesPerSecond);
  Vec3 Position() const;  // the body's world position (its node's origin)
  Quat Rotation() const;
  // Moves the body (teleports a dynamic body; a kinematic body sweeps dynamic ones out of its way).
  void MovePosition(Vec3 position);
  void MoveRotation(Quat rotation);
  // Velocity of the body's material at a world point.
  Vec3 GetPointVelocity(Vec3 worldPoint) const;

  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  // Pushes the body away from position with force × (1 − d / radius), d being the distance from
  // position to the nearest point of the body's bounds; nothing at or beyond the radius. The push
  // is aimed from a point `upwardsModifier` metres below position, which lifts bodies upwards.
  // A radius of 0 means no fall-off.
  void AddExplosionForce(float explosionForce, Vec3 position, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsDetail::World;
  friend class Collider;
  void Changed();
  float mass_ = 1.0f;
  bool isKinematic_ = false;
  bool useGravity_ = true;
  bool freezeRotation_ = false;
  bool continuous_ = false;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  // Velocity and impulses given before the body joins the world, applied when it does.
  Vec3 pendingVelocity_{0, 0, 0};
  Vec3 pendingAngularVelocity_{0, 0, 0};
  Vec3 pendingImpulse_{0, 0, 0};
  PhysicsDetail::BodyRecord* record_ = nullptr;  // owned by the world
};

}  // namespace Engine
