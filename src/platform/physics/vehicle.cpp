// Cars: the wheel colliders under a body become the wheels of a btRaycastVehicle whose suspension
// comes from Bullet; the tyre forces and the sub-step loop are ours.
#include "platform/physics/vehicle.h"

#include <algorithm>
#include <cmath>

namespace Engine::PhysicsDetail {

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  const Vec3 a = ToVec(from), b = ToVec(to);
  const Vec3 d = b - a;
  const float length = Math::Magnitude(d);
  if (length <= 0) return nullptr;
  QueryFilter filter;
  filter.layerMask = Physics::DefaultRaycastLayers & LayerMask::CollisionMask(car_->Layer());
  filter.ignore = car_;
  RaycastHit hit;
  if (!world_.Raycast(a, d / length, length, filter, hit)) return nullptr;
  result.m_hitPointInWorld = ToBt(hit.point);
  result.m_hitNormalInWorld = ToBt(hit.normal);
  result.m_distFraction = hit.distance / length;
  return hit.collider;
}

Vehicle::Vehicle(World& world, BodyRecord& body, std::unique_ptr<WheelRaycaster> raycaster,
                 const btVehicleTuning& tuning)
    : btRaycastVehicle(tuning, body.body.get(), raycaster.get()),
      world_(world),
      body_(body),
      raycaster_(std::move(raycaster)) {
  setCoordinateSystem(0, 1, 2);
  world_.Dynamics().addAction(this);
}

Vehicle::~Vehicle() {
  world_.Dynamics().removeAction(this);
}

void Vehicle::updateAction(btCollisionWorld*, btScalar step) {
  btRigidBody* chassis = getRigidBody();
  if (wheels.empty()) return;
  bool commanded = false;
  for (WheelRecord* w : wheels) commanded |= w->wheel->MotorTorque() != 0;
  if (commanded) chassis->activate(true);
  if (!chassis->isActive()) return;
  const WheelRecord& first = *wheels.front();
  const float speed = chassis->getLinearVelocity().length();
  const int steps = std::max(1, speed < first.subSpeed ? first.stepsBelow : first.stepsAbove);
  const btScalar sub = step / static_cast<btScalar>(steps);
  for (int i = 0; i < steps; ++i) updateVehicle(sub);
}

namespace {

// Grip per newton of load for a slip (m/s) on a friction curve.
float Grip(const WheelFrictionCurve& c, float slip) {
  slip = std::fabs(slip);
  float value;
  if (slip <= c.extremumSlip) {
    value = c.extremumSlip > 0 ? c.extremumValue * slip / c.extremumSlip : c.extremumValue;
  } else if (slip < c.asymptoteSlip) {
    const float t = (slip - c.extremumSlip) / std::max(1e-4f, c.asymptoteSlip - c.extremumSlip);
    value = c.extremumValue + (c.asymptoteValue - c.extremumValue) * t;
  } else {
    value = c.asymptoteValue;
  }
  return value * c.stiffness;
}

}  // namespace

void Vehicle::updateFriction(btScalar dt) {
  btRigidBody& chassis = *getRigidBody();
  const int count = getNumWheels();
  int grounded = 0;
  for (int i = 0; i < count; ++i) grounded += getWheelInfo(i).m_raycastInfo.m_isInContact ? 1 : 0;
  if (grounded == 0) return;
  const btTransform& pose = chassis.getWorldTransform();
  const btVector3 up = pose.getBasis().getColumn(1);
  const btVector3 gravity = chassis.getGravity();
  const float share = 1.0f / static_cast<float>(grounded);
  for (int i = 0; i < count && i < static_cast<int>(wheels.size()); ++i) {
    btWheelInfo& info = getWheelInfo(i);
    WheelCollider& wheel = *wheels[static_cast<size_t>(i)]->wheel;
    if (!info.m_raycastInfo.m_isInContact) continue;
    const btVector3 n = info.m_raycastInfo.m_contactNormalWS;
    const btVector3 contact = info.m_raycastInfo.m_contactPointWS;
    const btQuaternion steer(up, wheel.SteerAngle() * Math::Deg2Rad);
    btVector3 forward = quatRotate(steer, pose.getBasis().getColumn(2));
    forward -= n * n.dot(forward);
    if (forward.length2() < 1e-8f) continue;
    forward.normalize();
    btVector3 side = n.cross(forward);  // right of the wheel in this frame
    side.normalize();
    const btVector3 rel = contact - chassis.getCenterOfMassPosition();
    const btVector3 v = chassis.getVelocityInLocalPoint(rel);
    const float vForward = v.dot(forward), vSide = v.dot(side);
    const float load = std::max(0.0f, static_cast<float>(info.m_wheelsSuspensionForce));
    const float radius = std::max(0.05f, wheel.Radius());
    const float massForward = 1.0f / chassis.computeImpulseDenominator(contact, forward);
    const float massSide = 1.0f / chassis.computeImpulseDenominator(contact, side);
    // What gravity will add over the step: cancelled too, so a braked car holds on a slope.
    const float gForward = gravity.dot(forward) * dt, gSide = gravity.dot(side) * dt;

    float sideImpulse = -(vSide + gSide) * massSide * share;
    float forwardImpulse = wheel.MotorTorque() / radius * dt;
    const float brakeMax = wheel.BrakeTorque() / radius * dt + 0.015f * load * dt;  // brake + rolling
    const float stop = -(vForward + gForward) * massForward * share - forwardImpulse;
    forwardImpulse += std::clamp(stop, -brakeMax, brakeMax);

    // Friction circle: the tyre carries at most its grip times the load.
    const float slip = std::sqrt(vSide * vSide + 0.0f);
    const float maxImpulse =
        std::max(Grip(wheel.SidewaysFriction(), std::max(slip, wheel.SidewaysFriction().extremumSlip)),
                 Grip(wheel.ForwardFriction(), wheel.ForwardFriction().extremumSlip)) *
        load * dt;
    const float total = std::sqrt(sideImpulse * sideImpulse + forwardImpulse * forwardImpulse);
    if (total > maxImpulse && total > 0) {
      const float k = maxImpulse / total;
      sideImpulse *= k;
      forwardImpulse *= k;
    }
    // Apply nearer the centre of mass's height so the car does not roll over at every turn.
    btVector3 at = rel - up * (up.dot(rel) * (1.0f - info.m_rollInfluence));
    chassis.applyImpulse(side * sideImpulse + forward * forwardImpulse, at);
  }
}

void World::BuildVehicle(BodyRecord& body) {
  body.vehicle.reset();
  std::vector<WheelRecord*> list;
  for (auto& w : wheels_)
    if (w->body == &body) list.push_back(w.get());
  if (list.empty() || !body.body || body.rigidbody->IsKinematic()) return;
  // A stable order (by node position in the car) keeps runs identical whatever the add order.
  Transform& car = body.rigidbody->GetTransform();
  std::sort(list.begin(), list.end(), [&](WheelRecord* a, WheelRecord* b) {
    const Vec3 pa = car.InverseTransformPoint(a->wheel->GetTransform().Position());
    const Vec3 pb = car.InverseTransformPoint(b->wheel->GetTransform().Position());
    if (pa.z != pb.z) return pa.z > pb.z;
    return pa.x < pb.x;
  });
  btRaycastVehicle::btVehicleTuning tuning;
  auto raycaster = std::make_unique<WheelRaycaster>(*this, body.rigidbody->GetGameObject());
  body.vehicle = std::make_unique<Vehicle>(*this, body, std::move(raycaster), tuning);
  Vehicle& v = *body.vehicle;
  const float mass = std::max(0.001f, body.rigidbody->Mass());
  body.body->setActivationState(ACTIVE_TAG);
  const Quat inv = Math::Inverse(car.Rotation());
  for (WheelRecord* w : list) {
    WheelCollider& wc = *w->wheel;
    Transform& t = wc.GetTransform();
    const Vec3 mount = Math::Rotate(inv, t.TransformPoint(wc.Center()) - car.Position());
    const float travel = std::max(0.01f, wc.SuspensionDistance());
    const JointSpring& spring = wc.SuspensionSpring();
    const float target = std::clamp(spring.targetPosition, 0.0f, 0.9f);
    const float rest = travel * (1.0f - target);
    btRaycastVehicle::btVehicleTuning t2;
    t2.m_suspensionStiffness = spring.spring / mass;
    t2.m_suspensionCompression = spring.damper / mass;
    t2.m_suspensionDamping = spring.damper / mass;
    t2.m_maxSuspensionTravelCm = rest * 100.0f;
    t2.m_maxSuspensionForce = 1e9f;
    t2.m_frictionSlip = 1.0f;
    btWheelInfo& info =
        v.addWheel(ToBt(mount), btVector3(0, -1, 0), btVector3(1, 0, 0), rest, wc.Radius(), t2, mount.z > 0);
    info.m_rollInfluence = 0.1f;
    w->index = static_cast<int>(v.wheels.size());
    v.wheels.push_back(w);
  }
  v.resetSuspension();
  UpdateWheelPoses(body);
}

void World::UpdateWheelPoses(BodyRecord& body) {
  Vehicle& v = *body.vehicle;
  const btTransform& pose = body.body->getWorldTransform();
  const Quat carRot = ToQuat(pose.getRotation());
  const Vec3 up = Math::Rotate(carRot, Vec3s::Up);
  const Vec3 forwardAxis = Math::Rotate(carRot, Vec3s::Forward);
  const float dt = lastFixedDt_;
  for (int i = 0; i < v.getNumWheels() && i < static_cast<int>(v.wheels.size()); ++i) {
    const btWheelInfo& info = v.getWheelInfo(i);
    WheelRecord& w = *v.wheels[static_cast<size_t>(i)];
    const Vec3 hard = ToVec(pose * info.m_chassisConnectionPointCS);
    const float length = info.m_raycastInfo.m_isInContact
                             ? static_cast<float>(info.m_raycastInfo.m_suspensionLength)
                             : std::max(0.0f, w.wheel->SuspensionDistance());
    w.position = hard - up * length;
    w.grounded = info.m_raycastInfo.m_isInContact;
    const float radius = std::max(0.05f, w.wheel->Radius());
    if (w.grounded) {
      const btVector3 vel =
          body.body->getVelocityInLocalPoint(ToBt(w.position) - body.body->getCenterOfMassPosition());
      const Vec3 fwd = Math::Rotate(Math::AngleAxis(w.wheel->SteerAngle(), up), forwardAxis);
      const float vForward = Math::Dot(ToVec(vel), fwd);
      w.rpm = vForward / (2 * Math::Pi * radius) * 60.0f;
    } else {
      w.rpm *= 0.98f;  // a wheel in the air slowly runs down
    }
    w.spinDegrees = Math::Repeat(w.spinDegrees + w.rpm / 60.0f * 360.0f * dt, 360.0f);
    w.rotation = carRot * Math::AngleAxis(w.wheel->SteerAngle(), Vec3s::Up) *
                 Math::AngleAxis(w.spinDegrees, Vec3s::Right);
  }
}

}  // namespace Engine::PhysicsDetail
