// Private to the physics facility: a car's raycast vehicle with the wheel colliders' tyre model
// and a sub-step loop of its own.
#pragma once

#include "platform/physics/world.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

namespace Engine::PhysicsDetail {

// Casts the wheel rays through the physics queries, so they never see the car itself or triggers.
class WheelRaycaster final : public btVehicleRaycaster {
 public:
  WheelRaycaster(World& world, const GameObject& car) : world_(world), car_(&car) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

 private:
  World& world_;
  const GameObject* car_;
};

class Vehicle final : public btRaycastVehicle {
 public:
  Vehicle(World& world, BodyRecord& body, std::unique_ptr<WheelRaycaster> raycaster,
          const btVehicleTuning& tuning);
  ~Vehicle() override;

  // One physics step, split into the wheels' sub-steps. Run by the world before the bodies move,
  // so the suspension and the tyres meet gravity within the same step.
  void updateAction(btCollisionWorld* world, btScalar step) override;
  // The tyres: motor, brake, rolling resistance and side grip within a friction ellipse, solved
  // as static friction so a braked car holds on a slope.
  void updateFriction(btScalar timeStep) override;

  std::vector<WheelRecord*> wheels;

 private:
  // One grounded wheel's contact during a sub-step; impulses in newton-seconds.
  struct Tyre {
    btVector3 forward, side;  // along and across the wheel, in the ground plane
    btVector3 contact, at;    // where the tyre slips and where its push is applied (from the centre of mass)
    float forwardResponse = 1, sideResponse = 1;  // velocity change per unit impulse
    float motor = 0;                              // the motor's push
    float hold = 0;                               // what the brake and rolling resistance can hold
    float forwardLimit = 0, sideLimit = 0;        // the tyre's grip
    float along = 0, across = 0, held = 0;        // accumulated over the passes
  };

  World& world_;
  BodyRecord& body_;
  std::unique_ptr<WheelRaycaster> raycaster_;
  std::vector<Tyre> tyres_;  // scratch, kept to avoid allocating every step
};

}  // namespace Engine::PhysicsDetail
