// Cars: the wheel colliders under a body become the wheels of a btRaycastVehicle whose suspension
// comes from Bullet; the tyre forces and the sub-step loop are ours.
#include "platform/physics/vehicle.h"

#include <algorithm>
#include <chrono>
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
}

Vehicle::~Vehicle() = default;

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
  // Gravity reaches the chassis here one sub-step at a time, so the springs and the tyres answer
  // the load of each sub-step (a parked car's tyres cancel all of it). The world's solver adds the
  // whole step's gravity once more after this, so it is taken back at the end.
  const btVector3 fall = chassis->getGravity() * sub;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; ++i) {
    chassis->setLinearVelocity(chassis->getLinearVelocity() + fall);
    updateVehicle(sub);
  }
  chassis->setLinearVelocity(chassis->getLinearVelocity() - fall * static_cast<btScalar>(steps));
  world_.vehicleStats.seconds +=
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  world_.vehicleStats.substeps += static_cast<uint64_t>(steps);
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

// The most grip a tyre can give at a slip: below the curve's extremum it holds (static friction,
// up to the peak); past it the tyre slides on the falling part of the curve.
float GripLimit(const WheelFrictionCurve& c, float slip) {
  return Grip(c, std::max(std::fabs(slip), c.extremumSlip));
}

// Change of the velocity along d at the point `at` (relative to the centre of mass) per unit of
// impulse along d applied at `on`.
float Response(const btRigidBody& body, const btVector3& at, const btVector3& on, const btVector3& d) {
  const btVector3 angular = (body.getInvInertiaTensorWorld() * on.cross(d)) * body.getAngularFactor();
  const float linear = body.getInvMass() * d.dot(body.getLinearFactor() * d);
  return std::max(linear * 0.25f, linear + at.cross(d).dot(angular));
}

constexpr int TyreIterations = 8;
constexpr float RollingResistance = 0.015f;  // of the load, on every wheel

}  // namespace

// Every grounded wheel is a contact with two rows, along the wheel and across it. The rows are
// solved together over a few passes (each pass sees what the other wheels did), with their
// accumulated impulses clamped: along the wheel the motor pushes and the brake plus rolling
// resistance hold up to their torque; the pair stays within the tyre's friction ellipse.
void Vehicle::updateFriction(btScalar dt) {
  btRigidBody& chassis = *getRigidBody();
  const int count = std::min(getNumWheels(), static_cast<int>(wheels.size()));
  const btTransform& pose = chassis.getWorldTransform();
  const btVector3 up = pose.getBasis().getColumn(1);
  const btVector3 com = chassis.getCenterOfMassPosition();
  tyres_.clear();
  for (int i = 0; i < count; ++i) {
    btWheelInfo& info = getWheelInfo(i);
    if (!info.m_raycastInfo.m_isInContact) continue;
    const WheelCollider& wheel = *wheels[static_cast<size_t>(i)]->wheel;
    const btVector3 n = info.m_raycastInfo.m_contactNormalWS;
    const btQuaternion steer(up, wheel.SteerAngle() * Math::Deg2Rad);
    btVector3 forward = quatRotate(steer, pose.getBasis().getColumn(2));
    forward -= n * n.dot(forward);
    if (forward.length2() < 1e-8f) continue;
    const float load = std::max(0.0f, static_cast<float>(info.m_wheelsSuspensionForce));
    if (load <= 0) continue;
    Tyre t;
    t.forward = forward.normalized();
    t.side = n.cross(t.forward).normalized();  // right of the wheel
    t.contact = info.m_raycastInfo.m_contactPointWS - com;
    // Pushed nearer the centre of mass's height so the car does not roll over at every turn.
    t.at = t.contact - up * (up.dot(t.contact) * (1.0f - info.m_rollInfluence));
    t.forwardResponse = Response(chassis, t.contact, t.at, t.forward);
    t.sideResponse = Response(chassis, t.contact, t.at, t.side);
    const float radius = std::max(0.05f, wheel.Radius());
    t.motor = wheel.MotorTorque() / radius * dt;
    t.hold = wheel.BrakeTorque() / radius * dt + RollingResistance * load * dt;
    const float slip = chassis.getVelocityInLocalPoint(t.contact).dot(t.side);
    t.forwardLimit = GripLimit(wheel.ForwardFriction(), 0) * load * dt;
    t.sideLimit = GripLimit(wheel.SidewaysFriction(), slip) * load * dt;
    tyres_.push_back(t);
  }
  for (int pass = 0; pass < TyreIterations; ++pass) {
    for (Tyre& t : tyres_) {
      const btVector3 v = chassis.getVelocityInLocalPoint(t.contact);
      const float held = std::clamp(t.held - v.dot(t.forward) / t.forwardResponse, -t.hold, t.hold);
      float along = t.motor + held;
      float across = t.across - v.dot(t.side) / t.sideResponse;
      // The friction ellipse: a tyre that brakes or drives hard has less left to steer with.
      const float fa = t.forwardLimit > 0 ? along / t.forwardLimit : 0;
      const float fs = t.sideLimit > 0 ? across / t.sideLimit : 0;
      const float use = std::sqrt(fa * fa + fs * fs);
      if (use > 1) {
        along /= use;
        across /= use;
      }
      if (t.forwardLimit <= 0) along = 0;
      if (t.sideLimit <= 0) across = 0;
      const btVector3 impulse = t.forward * (along - t.along) + t.side * (across - t.across);
      chassis.applyImpulse(impulse, t.at);
      t.along = along;
      t.across = across;
      t.held = along - t.motor;
    }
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
