// The component side of colliders, bodies and wheels: settings that tell the world to rebuild, and
// joining or leaving the world with the component's enabled state.
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/world.h"

#include <algorithm>
#include <cmath>

namespace Engine {

using PhysicsDetail::ToBt;
using PhysicsDetail::ToQuat;
using PhysicsDetail::ToVec;
using PhysicsDetail::World;

// ---- Collider ----------------------------------------------------------------------------------

Collider::Collider() {
  // Goes through the setter so that a default collider also has its named copy, "Default
  // (Instance)".
  SetSharedMaterial(PhysicMaterial{});
}

Collider::~Collider() {
  if (World* w = World::Current()) w->RemoveCollider(*this);
}

void Collider::OnEnable() {
  if (World* w = World::Current()) w->AddCollider(*this);
}
void Collider::OnDisable() {
  if (World* w = World::Current()) {
    // ColliderLeaving works from the collider's record and its overlap list to queue the trigger
    // exits, so it must run before RemoveCollider.
    w->ColliderLeaving(*this);
    w->RemoveCollider(*this);
  }
}
void Collider::OnDestroy() {
  // OnDisable queues the exits and DeliverExitsOf then pulls them out of the queue to deliver them
  // at once. In the other order, exits queued here would wait for a step at which this collider no
  // longer exists.
  OnDisable();
  if (World* w = World::Current()) w->DeliverExitsOf(*this);
}

void Collider::MarkShapeChanged() {
  if (World* w = World::Current()) w->ColliderChanged(*this);
}

void Collider::SetCenter(Vec3 center) {
  center_ = center;
  MarkShapeChanged();
}

void Collider::SetIsTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  // A trigger leaves its body's compound and becomes a standalone volume (and back).
  if (World* w = World::Current(); w && record_) {
    // isTrigger_ already holds the new value when AddCollider runs, while ColliderLeaving goes by
    // the recorded overlaps, so a former trigger still reports exits for what was inside it.
    // Without a record only the flag changes.
    w->ColliderLeaving(*this);
    w->RemoveCollider(*this);
    w->AddCollider(*this);
  }
}

void Collider::SetSharedMaterial(const PhysicMaterial& material) {
  sharedMaterial_ = material;
  material_ = material;
  material_.name = material.name + " (Instance)";
  MarkShapeChanged();
}

// Climbs from the collider's own node and stops at the first Rigidbody found. If that one has no
// record in the world the answer is null, even when another body sits higher up.
Rigidbody* Collider::AttachedRigidbody() const {
  for (const Transform* t = &GetTransform(); t; t = t->Parent())
    if (Rigidbody* rb = t->GetGameObject().GetComponent<Rigidbody>()) return rb->record_ ? rb : nullptr;
  return nullptr;
}

// Does not sync, so pending changes are not seen. Without a shape the result is the node's
// position with zero extents.
void Collider::GetBounds(Vec3& center, Vec3& extents) const {
  center = GetTransform().Position();
  extents = Vec3(0);
  if (!record_ || !record_->shape) return;
  btTransform pose = record_->world;
  // A collider in a live body takes its pose from that body and its offset within it, so the
  // bounds follow the simulation.
  if (record_->body && record_->body->body) pose = record_->body->body->getWorldTransform() * record_->local;
  btVector3 mn, mx;
  record_->shape->getAabb(pose, mn, mx);
  // Corners to centre and half size: x from 1 to 3 gives centre 2, extent 1.
  center = ToVec((mn + mx) * 0.5f);
  extents = ToVec((mx - mn) * 0.5f);
}

void BoxCollider::SetSize(Vec3 size) {
  size_ = glm::abs(size);
  MarkShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
  radius_ = std::max(0.0f, radius);
  MarkShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
  radius_ = std::max(0.0f, radius);
  MarkShapeChanged();
}
void CapsuleCollider::SetHeight(float height) {
  // Only negative values are cut here. The stored height may be below twice the radius, so radius
  // and height can be set in either order.
  height_ = std::max(0.0f, height);
  MarkShapeChanged();
}
void CapsuleCollider::SetDirection(int axis) {
  direction_ = std::clamp(axis, 0, 2);
  MarkShapeChanged();
}

void MeshCollider::SetMesh(std::shared_ptr<const CollisionMesh> mesh) {
  mesh_ = std::move(mesh);
  MarkShapeChanged();
}

// ---- Rigidbody ---------------------------------------------------------------------------------

Rigidbody::~Rigidbody() {
  if (World* w = World::Current()) w->RemoveBody(*this);
}
void Rigidbody::OnEnable() {
  if (World* w = World::Current()) w->AddBody(*this);
}
void Rigidbody::OnDisable() {
  if (World* w = World::Current()) w->RemoveBody(*this);
}
void Rigidbody::OnDestroy() {
  OnDisable();
}

void Rigidbody::Changed() {
  if (World* w = World::Current()) w->BodyChanged(*this);
}

void Rigidbody::SetMass(float mass) {
  // Kept above zero because Bullet takes a mass of zero to mean a static body.
  mass_ = std::max(1e-4f, mass);
  Changed();
}
void Rigidbody::SetIsKinematic(bool kinematic) {
  if (isKinematic_ == kinematic) return;
  isKinematic_ = kinematic;
  Changed();
}
void Rigidbody::SetUseGravity(bool use) {
  useGravity_ = use;
  if (record_ && record_->body && World::Current())
    record_->body->setGravity(use ? ToBt(World::Current()->Settings().gravity) : btVector3(0, 0, 0));
}
void Rigidbody::SetDrag(float drag) {
  drag_ = std::max(0.0f, drag);
  Changed();
}
void Rigidbody::SetAngularDrag(float drag) {
  angularDrag_ = std::max(0.0f, drag);
  Changed();
}
void Rigidbody::SetFreezeRotation(bool freeze) {
  freezeRotation_ = freeze;
  Changed();
}
void Rigidbody::SetContinuousCollision(bool continuous) {
  continuous_ = continuous;
  Changed();
}

namespace {
// Syncs first, then looks for the Bullet body. On null, the velocity setters and the force methods
// fall back to their pending values, while torque, sleep and wake calls do nothing.
btRigidBody* Live(PhysicsDetail::BodyRecord* rec) {
  if (World* w = World::Current()) w->Sync();
  return rec && rec->body ? rec->body.get() : nullptr;
}
}  // namespace

Vec3 Rigidbody::Velocity() const {
  // Reads the body without syncing. With no body yet, the pending value is returned, so a velocity
  // set early reads back unchanged.
  if (record_ && record_->body) return ToVec(record_->body->getLinearVelocity());
  return pendingVelocity_;
}
void Rigidbody::SetVelocity(Vec3 velocity) {
  if (btRigidBody* b = Live(record_)) {
    if (b->isStaticOrKinematicObject()) return;
    b->setLinearVelocity(ToBt(velocity));
    // Bullet does not move a sleeping body, so a new velocity would have no effect until something
    // else woke it.
    b->activate(true);
  } else {
    pendingVelocity_ = velocity;
  }
}
Vec3 Rigidbody::AngularVelocity() const {
  // Bullet works in radians per second and this interface in degrees, so π reads as 180. The
  // pending value stays in degrees.
  if (record_ && record_->body) return ToVec(record_->body->getAngularVelocity()) * Math::Rad2Deg;
  return pendingAngularVelocity_;
}
void Rigidbody::SetAngularVelocity(Vec3 degreesPerSecond) {
  if (btRigidBody* b = Live(record_)) {
    if (b->isStaticOrKinematicObject()) return;
    b->setAngularVelocity(ToBt(degreesPerSecond * Math::Deg2Rad));
    b->activate(true);
  } else {
    pendingAngularVelocity_ = degreesPerSecond;
  }
}
Vec3 Rigidbody::Position() const {
  if (record_ && record_->body) return ToVec(record_->body->getWorldTransform().getOrigin());
  return GetTransform().Position();
}
Quat Rigidbody::Rotation() const {
  if (record_ && record_->body) return ToQuat(record_->body->getWorldTransform().getRotation());
  return GetTransform().Rotation();
}
void Rigidbody::MovePosition(Vec3 position) {
  GetTransform().SetPosition(position);
}
void Rigidbody::MoveRotation(Quat rotation) {
  GetTransform().SetRotation(rotation);
}

Vec3 Rigidbody::GetPointVelocity(Vec3 worldPoint) const {
  if (!record_ || !record_->body) return pendingVelocity_;
  const btRigidBody& b = *record_->body;
  // Bullet wants the point as a world-axis offset from the centre of mass and adds the spin's
  // share: 2 rad/s at 1 m from the axis contributes 2 m/s.
  return ToVec(b.getVelocityInLocalPoint(ToBt(worldPoint) - b.getCenterOfMassPosition()));
}

namespace {
// The impulse a force gives in its mode; the continuous modes act for one fixed step.
Vec3 ImpulseOf(Vec3 force, ForceMode mode, float mass) {
  // Example with mass 10, a step of 0.02 s and an input of 100: Force gives impulse 2 (0.2 m/s),
  // Acceleration 20 (2 m/s), Impulse 100 (10 m/s) and VelocityChange 1000 (100 m/s).
  const float dt = Time::FixedDeltaTime();
  switch (mode) {
    case ForceMode::Force:
      return force * dt;
    case ForceMode::Acceleration:
      return force * mass * dt;
    case ForceMode::Impulse:
      return force;
    case ForceMode::VelocityChange:
      return force * mass;
  }
  return force;
}
}  // namespace

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  // Checked before the body is looked up, so that a kinematic body without a live one does not
  // gather a pending impulse.
  if (isKinematic_) return;
  const Vec3 impulse = ImpulseOf(force, mode, mass_);
  if (btRigidBody* b = Live(record_)) {
    if (b->isStaticOrKinematicObject()) return;
    b->applyCentralImpulse(ToBt(impulse));
    b->activate(true);
  } else {
    // Pushes add up while there is no body, unlike a pending velocity, which is overwritten. The
    // mass at the time of the call is already worked in.
    pendingImpulse_ += impulse;
  }
}

void Rigidbody::AddRelativeForce(Vec3 localForce, ForceMode mode) {
  AddForce(Math::Rotate(Rotation(), localForce), mode);
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
  if (isKinematic_) return;
  const Vec3 impulse = ImpulseOf(force, mode, mass_);
  if (btRigidBody* b = Live(record_)) {
    if (b->isStaticOrKinematicObject()) return;
    b->applyImpulse(ToBt(impulse), ToBt(worldPoint) - b->getCenterOfMassPosition());
    b->activate(true);
  } else {
    // Without a body there is no centre of mass to measure from, so only the linear push is kept
    // and the spin is dropped.
    pendingImpulse_ += impulse;
  }
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
  if (isKinematic_) return;
  btRigidBody* b = Live(record_);
  // Torque has no pending store: without a live body the call is lost.
  if (!b || b->isStaticOrKinematicObject()) return;
  const float dt = Time::FixedDeltaTime();
  switch (mode) {
    case ForceMode::Force:
      b->applyTorqueImpulse(ToBt(torque * dt));
      break;
    case ForceMode::Impulse:
      b->applyTorqueImpulse(ToBt(torque));
      break;
    case ForceMode::Acceleration:
      // The mass-independent modes bypass the inertia tensor and add straight to the angular
      // velocity, in radians per second, unlike SetAngularVelocity, which takes degrees.
      b->setAngularVelocity(b->getAngularVelocity() + ToBt(torque * dt));
      break;
    case ForceMode::VelocityChange:
      b->setAngularVelocity(b->getAngularVelocity() + ToBt(torque));
      break;
  }
  b->activate(true);
}

void Rigidbody::AddExplosionForce(float explosionForce, Vec3 position, float radius, float upwardsModifier,
                                  ForceMode mode) {
  if (isKinematic_) return;
  btRigidBody* b = Live(record_);
  Vec3 center = GetTransform().Position();
  Vec3 nearest = center;
  if (b) {
    center = ToVec(b->getCenterOfMassPosition());
    btVector3 mn, mx;
    b->getAabb(mn, mx);
    // Distance is measured to the closest point of the body's bounding box, so a blast inside the
    // box has distance 0 and full strength.
    nearest = glm::clamp(position, ToVec(mn), ToVec(mx));
  }
  const float distance = Math::Distance(position, nearest);
  float scale = 1.0f;
  if (radius > 0) {
    if (distance >= radius) return;
    // Linear falloff: radius 10 and distance 4 give 0.6. A radius of zero or less skips this and
    // pushes at full strength from anywhere.
    scale = 1.0f - distance / radius;
  }
  // The modifier lowers the blast's origin for the direction only, not for the falloff. A body 3 m
  // to the side with a modifier of 3 is pushed up at 45 degrees.
  Vec3 dir = center - (position - Vec3(0, upwardsModifier, 0));
  dir = Math::Magnitude(dir) > 1e-6f ? Math::Normalized(dir) : Vec3s::Up;
  AddForce(dir * explosionForce * scale, mode);
}

bool Rigidbody::IsSleeping() const {
  if (!record_ || !record_->body) return false;
  const int state = record_->body->getActivationState();
  // WANTS_DEACTIVATION is Bullet's state for a body that has been still long enough but whose
  // island has not yet gone to sleep; it counts as sleeping too.
  return state == ISLAND_SLEEPING || state == WANTS_DEACTIVATION;
}
void Rigidbody::Sleep() {
  if (btRigidBody* b = Live(record_); b && !b->isStaticOrKinematicObject()) {
    // Velocities are cleared first, otherwise the body would carry on with its old motion when
    // woken.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setActivationState(ISLAND_SLEEPING);
  }
}
void Rigidbody::WakeUp() {
  if (btRigidBody* b = Live(record_)) b->activate(true);
}

// ---- WheelCollider -----------------------------------------------------------------------------

WheelCollider::~WheelCollider() {
  if (World* w = World::Current()) w->RemoveWheel(*this);
}
void WheelCollider::OnEnable() {
  if (World* w = World::Current()) w->AddWheel(*this);
}
void WheelCollider::OnDisable() {
  if (World* w = World::Current()) w->RemoveWheel(*this);
}
void WheelCollider::OnDestroy() {
  OnDisable();
}
void WheelCollider::Changed() {
  if (World* w = World::Current()) w->WheelChanged(*this);
}

void WheelCollider::SetRadius(float radius) {
  radius_ = std::max(0.01f, radius);
  Changed();
}
void WheelCollider::SetSuspensionDistance(float metres) {
  suspensionDistance_ = std::max(0.0f, metres);
  Changed();
}
void WheelCollider::SetSuspensionSpring(const JointSpring& spring) {
  spring_ = spring;
  Changed();
}
void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve) {
  // Stored without Changed(), as are the sideways curve and the torques; radius, suspension and
  // centre do notify the world.
  forwardFriction_ = curve;
}
void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve) {
  sidewaysFriction_ = curve;
}
void WheelCollider::SetCenter(Vec3 center) {
  center_ = center;
  Changed();
}
void WheelCollider::SetMotorTorque(float torque) {
  motorTorque_ = torque;
}
void WheelCollider::SetBrakeTorque(float torque) {
  brakeTorque_ = std::max(0.0f, torque);
  if (record_ && record_->body && record_->body->body) record_->body->body->activate(true);
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
  if (record_ && record_->body && record_->body->vehicle) {
    position = record_->position;
    rotation = record_->rotation;
    return;
  }
  // With no vehicle the wheel is shown hanging at full suspension travel: a centre 0.5 m up with
  // 0.2 m of travel gives 0.3 m, at unit scale.
  position = GetTransform().TransformPoint(center_) - GetTransform().Up() * suspensionDistance_;
  rotation = GetTransform().Rotation();
}
bool WheelCollider::IsGrounded() const {
  return record_ && record_->grounded;
}
float WheelCollider::Rpm() const {
  return record_ ? record_->rpm : 0.0f;
}

void WheelCollider::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove) {
  if (World* w = World::Current()) w->Sync();
  auto apply = [&](PhysicsDetail::WheelRecord& r) {
    r.subSpeed = speedThreshold;
    // At least one substep, at most 64: 0 becomes 1 and 100 becomes 64.
    r.stepsBelow = std::clamp(stepsBelow, 1, 64);
    r.stepsAbove = std::clamp(stepsAbove, 1, 64);
  };
  // The values live in the wheel records only, so a call before the wheel has joined the world
  // leaves nothing behind.
  if (!record_) return;
  apply(*record_);
  // The setting belongs to the car: every wheel of it takes it.
  if (World* w = World::Current())
    for (auto& other : w->Wheels())
      if (other->body == record_->body) apply(*other);
}

}  // namespace Engine
