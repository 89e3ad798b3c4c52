// NavMeshAgent: a component that walks its object along a navigation surface to a destination,
// steering round walls and other agents (DetourCrowd), braking at the end unless told not to.
//
// The agent writes its position to its node every frame (and turns the node toward its movement when
// UpdateRotation() is on). Moving the node directly is accepted: the agent follows it (along the
// surface for a step, by a jump for a teleport) and keeps its destination. Stopping keeps the path;
// setting a destination on a stopped agent plans the new path but does not resume it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/navigation/nav_mesh.h"

#include <cstdint>

namespace Engine {

class NavMeshAgent : public Component {
 public:
  // Settings (metres, seconds, degrees).
  float Speed() const { return speed_; }  // top speed along the path, m/s
  void SetSpeed(float metresPerSecond);
  float Acceleration() const { return acceleration_; }  // m/s², also the braking rate
  void SetAcceleration(float metresPerSecondSquared);
  float AngularSpeed() const { return angularSpeed_; }  // turning rate with UpdateRotation(), deg/s
  void SetAngularSpeed(float degreesPerSecond) {
    angularSpeed_ = degreesPerSecond < 0 ? 0 : degreesPerSecond;
  }
  // The agent counts as arrived this close to its destination (along the path).
  float StoppingDistance() const { return stoppingDistance_; }
  void SetStoppingDistance(float metres) { stoppingDistance_ = metres < 0 ? 0 : metres; }
  // On: slows down so that it comes to rest at the stopping distance. Off: full speed to the end.
  bool AutoBraking() const { return autoBraking_; }
  void SetAutoBraking(bool on) { autoBraking_ = on; }
  float Radius() const { return radius_; }
  void SetRadius(float metres);
  float Height() const { return height_; }
  void SetHeight(float metres);
  // Height of the node above the surface point the agent stands on.
  float BaseOffset() const { return baseOffset_; }
  void SetBaseOffset(float metres) { baseOffset_ = metres; }
  // Off: the agent simulates its position (NextPosition()) without moving the node, and ignores
  // direct moves of the node.
  bool UpdatePosition() const { return updatePosition_; }
  void SetUpdatePosition(bool on) { updatePosition_ = on; }
  // Off: the agent never turns the node (game code turns the body itself).
  bool UpdateRotation() const { return updateRotation_; }
  void SetUpdateRotation(bool on) { updateRotation_ = on; }

  // Stopping and resuming. A stopped agent brakes and keeps its path and destination.
  bool IsStopped() const { return isStopped_; }
  void SetIsStopped(bool stopped) { isStopped_ = stopped; }

  // Asks for a path to the surface point nearest to target. False when the agent is not on a surface
  // or no surface point lies near target; the previous destination is then kept. The path is
  // planned in the next navigation update (PathPending() until then).
  bool SetDestination(Vec3 target);
  // The nearest surface point to the requested destination; the agent's position when it has none.
  Vec3 Destination() const;
  bool HasPath() const;
  bool PathPending() const;
  NavMeshPathStatus PathStatus() const;
  // Metres left along the path; infinity while unknown (no path, or a path still pending).
  float RemainingDistance() const;
  // The next corner of the path the agent heads for; its position when it has no path.
  Vec3 SteeringTarget() const;
  Vec3 Velocity() const;  // m/s, as moved last update
  // Overrides the current velocity (for example zero for an instant halt); steering goes on from it.
  void SetVelocity(Vec3 velocity);
  // The velocity the agent wants this frame, after avoiding other agents.
  Vec3 DesiredVelocity() const;
  // The agent's simulated position on the surface (plus BaseOffset()).
  Vec3 NextPosition() const;

  // Moves the agent to the surface point nearest to position and clears its path; false when no
  // surface lies near.
  bool Warp(Vec3 position);
  // Clears the destination and path; the agent brakes to a halt.
  void ResetPath();
  bool IsOnNavMesh() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Navigation;
  float speed_ = 3.5f;
  float acceleration_ = 8;
  float angularSpeed_ = 120;
  float stoppingDistance_ = 0;
  bool autoBraking_ = true;
  float radius_ = 0.5f;
  float height_ = 2;
  float baseOffset_ = 0;
  bool updatePosition_ = true;
  bool updateRotation_ = true;
  bool isStopped_ = false;
  bool warnedNoNavigation_ = false;
  int slot_ = -1;              // the agent's entry in the subsystem
  uint32_t systemSerial_ = 0;  // which subsystem that entry belongs to
};

}  // namespace Engine
