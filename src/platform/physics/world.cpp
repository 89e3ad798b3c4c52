// The Bullet world: records for colliders, bodies and wheels, keeping Bullet in step with the scene
// (new components, shape changes, direct writes to nodes) and the fixed step itself.
#include "platform/physics/world.h"

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/bullet_memory.h"
#include "platform/physics/vehicle.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <algorithm>
#include <cmath>

namespace Engine::PhysicsDetail {

// Before main, so that every block Bullet ever frees came from the free lists.
[[maybe_unused]] const bool bulletMemoryInstalled = (InstallBulletMemory(), true);

World* World::current_ = nullptr;

namespace {

// Pairs enter Bullet's pair cache only when one side is a dynamic body and the layers collide.
// Triggers never collide; their overlaps are found by DetectTriggers.
class PairFilter final : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (o0->isStaticOrKinematicObject() && o1->isStaticOrKinematicObject()) return false;
    if (!o0->hasContactResponse() || !o1->hasContactResponse()) return false;
    const ColliderRecord* a = World::RecordOf(o0, 0);
    const ColliderRecord* b = World::RecordOf(o1, 0);
    if (!a || !b) return false;
    return LayerMask::Collide(LayerOf(*a), LayerOf(*b));
  }
};

Vec3 AbsScale(Vec3 s) {
  return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

}  // namespace

bool SameHierarchy(const GameObject& a, const GameObject& b) {
  return a.GetTransform().IsChildOf(b.GetTransform()) || b.GetTransform().IsChildOf(a.GetTransform());
}

GameObject& ReportedObject(const ColliderRecord& rec) {
  if (rec.body) return rec.body->rigidbody->GetGameObject();
  return rec.collider->GetGameObject();
}

int LayerOf(const ColliderRecord& rec) {
  return rec.collider->GetGameObject().Layer();
}

World::World(const PhysicsSettings& settings) : settings_(settings) {
  // Bullet's own pools default to 4096 contact manifolds and 4096 pair algorithms: 4.4 MB cleared
  // at start (a thousand page faults, a fifth of the headless menu's start). The busiest fight
  // (100 soldiers and 100 zombies) holds at most 10 and 25 at once; past the pools Bullet takes
  // more from its allocator (the engine's free lists, reserved before play).
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = 256;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  auto broadphase = std::make_unique<btDbvtBroadphase>();
  // Boxes stretched ahead of their motion (half their size) are left far less often, and only a
  // box that is left is collided against the trees for new pairs (PlaceCharacter skips the rest).
  broadphase->m_prediction = 0.5f;
  broadphase_ = std::move(broadphase);
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                        config_.get());
  pairFilter_ = std::make_unique<PairFilter>();
  dynamics_->getPairCache()->setOverlapFilterCallback(pairFilter_.get());
  dynamics_->setGravity(ToBt(settings_.gravity));
  dynamics_->setInternalTickCallback(&World::BeforeTick, this, true);
  // Only awake bodies move during a step; everything else is re-boxed where it is placed
  // (PlaceStandalone, PlaceCharacter, PullBodyPose), so the step need not re-box the whole level.
  dynamics_->setForceUpdateAllAabbs(false);
  querySphere_ = std::make_unique<btSphereShape>(0.5f);
  queryCapsule_ = std::make_unique<btCapsuleShape>(0.5f, 1.0f);
  queryObject_ = std::make_unique<btCollisionObject>();
  current_ = this;
}

World::~World() {
  // Components may outlive the world (the runtime tears down in its own order): detach them.
  while (!wheels_.empty()) RemoveWheel(*wheels_.back()->wheel);
  while (!bodies_.empty()) RemoveBody(*bodies_.back()->rigidbody);
  while (!colliders_.empty()) RemoveCollider(*colliders_.back()->collider);
  if (current_ == this) current_ = nullptr;
}

void World::BeforeTick(btDynamicsWorld* dynamics, btScalar dt) {
  auto* self = static_cast<World*>(dynamics->getWorldUserInfo());
  for (auto& b : self->bodies_)
    if (b->vehicle) b->vehicle->updateAction(dynamics, dt);
}

void World::SetGravity(Vec3 g) {
  settings_.gravity = g;
  dynamics_->setGravity(ToBt(g));
  for (auto& b : bodies_)
    if (b->body && b->rigidbody->UseGravity()) b->body->setGravity(ToBt(g));
}

ColliderRecord* World::RecordOf(const btCollisionObject* object, int childIndex) {
  void* user = object->getUserPointer();
  if (!user) return nullptr;
  if (object->getUserIndex() == 1) {
    auto* body = static_cast<BodyRecord*>(user);
    if (body->children.empty()) return nullptr;
    if (childIndex < 0 || childIndex >= static_cast<int>(body->children.size())) childIndex = 0;
    return body->children[static_cast<size_t>(childIndex)];
  }
  return static_cast<ColliderRecord*>(user);
}

// ---- Components joining and leaving ----------------------------------------------------------

void World::AddCollider(Collider& collider) {
  if (collider.record_) return;
  auto rec = std::make_unique<ColliderRecord>();
  rec->collider = &collider;
  rec->node = &collider.GetTransform();
  rec->character = dynamic_cast<CharacterController*>(&collider);
  if (rec->character)
    rec->kind = ShapeKind::Character;
  else if (dynamic_cast<BoxCollider*>(&collider))
    rec->kind = ShapeKind::Box;
  else if (dynamic_cast<SphereCollider*>(&collider))
    rec->kind = ShapeKind::Sphere;
  else if (dynamic_cast<CapsuleCollider*>(&collider))
    rec->kind = ShapeKind::Capsule;
  else
    rec->kind = ShapeKind::Mesh;
  rec->slot = colliders_.size();
  collider.record_ = rec.get();
  colliders_.push_back(std::move(rec));
  structureDirty_ = true;
}

void World::RemoveCollider(Collider& collider) {
  ColliderRecord* rec = collider.record_;
  if (!rec) return;
  collider.record_ = nullptr;
  FreeCollider(rec);
}

void World::FreeCollider(ColliderRecord* rec) {
  if (rec->body) {
    auto& ch = rec->body->children;
    ch.erase(std::remove(ch.begin(), ch.end(), rec), ch.end());
    rec->body->needsBuild = true;
    rec->body = nullptr;
  }
  RemoveStandalone(*rec);
  const size_t slot = rec->slot;
  std::swap(colliders_[slot], colliders_.back());
  colliders_[slot]->slot = slot;
  colliders_.pop_back();  // frees rec
  structureDirty_ = true;
}

void World::ColliderChanged(Collider& collider) {
  if (!collider.record_) return;
  collider.record_->needsShape = true;
  structureDirty_ = true;
}

void World::AddBody(Rigidbody& body) {
  if (body.record_) return;
  auto rec = std::make_unique<BodyRecord>();
  rec->rigidbody = &body;
  rec->slot = bodies_.size();
  body.record_ = rec.get();
  bodies_.push_back(std::move(rec));
  structureDirty_ = true;
}

void World::RemoveBody(Rigidbody& body) {
  BodyRecord* rec = body.record_;
  if (!rec) return;
  // Remember the motion so that re-enabling the body carries on.
  if (rec->body) {
    body.pendingVelocity_ = ToVec(rec->body->getLinearVelocity());
    body.pendingAngularVelocity_ = ToVec(rec->body->getAngularVelocity()) * Math::Rad2Deg;
  }
  body.record_ = nullptr;
  FreeBody(rec);
}

void World::FreeBody(BodyRecord* rec) {
  for (auto& w : wheels_)
    if (w->body == rec) w->body = nullptr;
  rec->vehicle.reset();  // removes its action from the world
  RemoveBodyFromWorld(*rec);
  for (ColliderRecord* c : rec->children) {
    c->body = nullptr;
    c->needsShape = true;
  }
  rec->children.clear();
  const size_t slot = rec->slot;
  std::swap(bodies_[slot], bodies_.back());
  bodies_[slot]->slot = slot;
  bodies_.pop_back();
  structureDirty_ = true;
}

void World::BodyChanged(Rigidbody& body) {
  if (!body.record_) return;
  body.record_->needsBuild = true;
  structureDirty_ = true;
}

void World::AddWheel(WheelCollider& wheel) {
  if (wheel.record_) return;
  auto rec = std::make_unique<WheelRecord>();
  rec->wheel = &wheel;
  rec->slot = wheels_.size();
  wheel.record_ = rec.get();
  wheels_.push_back(std::move(rec));
  structureDirty_ = true;
}

void World::RemoveWheel(WheelCollider& wheel) {
  WheelRecord* rec = wheel.record_;
  if (!rec) return;
  wheel.record_ = nullptr;
  if (rec->body) rec->body->needsBuild = true;
  const size_t slot = rec->slot;
  std::swap(wheels_[slot], wheels_.back());
  wheels_[slot]->slot = slot;
  wheels_.pop_back();
  structureDirty_ = true;
}

void World::WheelChanged(WheelCollider& wheel) {
  if (!wheel.record_ || !wheel.record_->body) return;
  wheel.record_->body->needsBuild = true;
  structureDirty_ = true;
}

void World::ReserveForPlay() {
  Sync(true);
  const size_t colliders = colliders_.size();
  const size_t room = 64 + colliders / 4;
  colliders_.reserve(colliders + room);
  bodies_.reserve(bodies_.size() + room);
  queryScene_.Reserve(room);
  // Notices and touching pairs: a few per collider at once is far more than a fight makes.
  events_.reserve(2 * colliders + 64);
  delivering_.reserve(2 * colliders + 64);
  touching_.reserve(colliders + 64);
  touchingPrev_.reserve(colliders + 64);
  scratchComponents_.reserve(64);
  ReserveDeliveries();
  for (const auto& rec : colliders_) {
    if (!rec || !rec->trigger) continue;
    rec->overlaps.reserve(32);
    rec->overlapsNext.reserve(32);
  }
  for (const auto& body : bodies_)
    if (body) body->children.reserve(body->children.size() + 4);
  // Bullet's pair caches, manifolds and collision algorithms come and go with contacts: their
  // free lists start with room for many at once.
  ReserveBulletMemory();
}

void World::OnComponentDestroyed(Component& component) {
  if (colliders_.empty() && bodies_.empty() && wheels_.empty()) return;  // nothing it could be
  if (auto* c = dynamic_cast<Collider*>(&component))
    RemoveCollider(*c);
  else if (auto* b = dynamic_cast<Rigidbody*>(&component))
    RemoveBody(*b);
  else if (auto* w = dynamic_cast<WheelCollider*>(&component))
    RemoveWheel(*w);
}

// ---- Shapes and placement --------------------------------------------------------------------

void World::BuildColliderShape(ColliderRecord& rec) {
  Collider& c = *rec.collider;
  Transform& t = c.GetTransform();
  const Vec3 s = AbsScale(t.LossyScale());
  rec.scale = t.LossyScale();
  rec.trigger = c.IsTrigger() && !rec.character;
  rec.shape.reset();
  rec.meshArray.reset();
  rec.mesh.reset();
  switch (rec.kind) {
    case ShapeKind::Box: {
      const Vec3 half = glm::max(static_cast<BoxCollider&>(c).Size() * s * 0.5f, Vec3(0.001f));
      rec.halfExtents = half;
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      // Keep the rounding margin small against the box so thin walls stay thin.
      box->setMargin(std::min(0.04f, std::min(half.x, std::min(half.y, half.z)) * 0.5f));
      rec.shape = std::move(box);
      break;
    }
    case ShapeKind::Sphere: {
      rec.radius =
          std::max(0.001f, static_cast<SphereCollider&>(c).Radius() * std::max(s.x, std::max(s.y, s.z)));
      rec.shape = std::make_unique<btSphereShape>(rec.radius);
      break;
    }
    case ShapeKind::Capsule: {
      auto& cap = static_cast<CapsuleCollider&>(c);
      const int axis = std::clamp(cap.Direction(), 0, 2);
      const float radial = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
      rec.axis = axis;
      rec.radius = std::max(0.001f, cap.Radius() * radial);
      rec.halfSegment = std::max(0.0f, cap.Height() * s[axis] * 0.5f - rec.radius);
      if (axis == 0)
        rec.shape = std::make_unique<btCapsuleShapeX>(rec.radius, rec.halfSegment * 2);
      else if (axis == 2)
        rec.shape = std::make_unique<btCapsuleShapeZ>(rec.radius, rec.halfSegment * 2);
      else
        rec.shape = std::make_unique<btCapsuleShape>(rec.radius, rec.halfSegment * 2);
      break;
    }
    case ShapeKind::Character: {
      auto& cc = *rec.character;
      rec.axis = 1;
      rec.radius = std::max(0.01f, cc.Radius());
      rec.halfSegment = std::max(0.0f, cc.Height() * 0.5f - rec.radius);
      rec.shape = std::make_unique<btCapsuleShape>(rec.radius, rec.halfSegment * 2);
      break;
    }
    case ShapeKind::Mesh: {
      auto& mc = static_cast<MeshCollider&>(c);
      rec.mesh = mc.Mesh();
      if (!rec.mesh || rec.mesh->indices.size() < 3 || rec.mesh->vertices.empty()) break;
      rec.meshArray = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(rec.mesh->indices.size() / 3), const_cast<int*>(rec.mesh->indices.data()),
          static_cast<int>(3 * sizeof(int)), static_cast<int>(rec.mesh->vertices.size()),
          const_cast<float*>(&rec.mesh->vertices[0].x), static_cast<int>(sizeof(Vec3)));
      auto shape = std::make_unique<btBvhTriangleMeshShape>(rec.meshArray.get(), true);
      shape->setLocalScaling(ToBt(rec.scale));
      rec.shape = std::move(shape);
      break;
    }
  }
  rec.needsShape = false;
}

// World placement of a standalone collider's shape: node position plus the scaled centre offset.
// The character capsule never turns with its node.
void World::PlaceStandalone(ColliderRecord& rec) {
  Transform& t = *rec.node;
  if (rec.character) {
    PlaceCharacter(rec, t.Position());
    rec.version = t.Version();
    return;
  }
  // Read once the placement is up to date, the version comes without a walk to the root.
  const Quat q = t.Rotation();
  rec.version = t.Version();
  const Vec3 center = rec.kind == ShapeKind::Mesh ? Vec3(0) : rec.collider->Center() * rec.scale;
  const Vec3 p = t.Position() + Math::Rotate(q, center);
  rec.world = btTransform(ToBt(q), ToBt(p));
  if (rec.object) {
    rec.object->setWorldTransform(rec.world);
    if (rec.inWorld) {
      MarkStale(rec);
      queryScene_.Update(rec);
    }
  }
}

void World::MarkStale(ColliderRecord& rec) {
  if (rec.staleIndex >= 0) return;
  rec.staleIndex = static_cast<int32_t>(stale_.size());
  stale_.push_back(&rec);
}

void World::DropStale(ColliderRecord& rec) {
  if (rec.staleIndex < 0) return;
  ColliderRecord* last = stale_.back();
  stale_[static_cast<size_t>(rec.staleIndex)] = last;
  last->staleIndex = rec.staleIndex;
  stale_.pop_back();
  rec.staleIndex = -1;
}

void World::FlushStale() {
  for (ColliderRecord* rec : stale_) {
    rec->staleIndex = -1;
    if (rec->object && rec->inWorld) RefitBroadphase(*rec->object);
  }
  stale_.clear();
}

void World::FlushStaleWithin(const btVector3& lo, const btVector3& hi) {
  for (size_t i = 0; i < stale_.size();) {
    ColliderRecord* rec = stale_[i];
    const Aabb* b = queryScene_.BoundsOf(*rec);
    const bool reaches = !b || (b->min.x <= hi.x() && b->min.y <= hi.y() && b->min.z <= hi.z() &&
                                b->max.x >= lo.x() && b->max.y >= lo.y() && b->max.z >= lo.z());
    if (!reaches) {
      ++i;
      continue;
    }
    DropStale(*rec);  // moves the last one into slot i
    if (rec->object && rec->inWorld) RefitBroadphase(*rec->object);
  }
}

bool World::AnyAwakeBody() const {
  // Still colliders only meet bodies that move under Bullet's own hand: kinematic bodies (and the
  // movers' capsules) are never paired with them.
  for (const auto& b : bodies_)
    if (b->body && b->inWorld && !b->body->isStaticOrKinematicObject() && b->body->isActive()) return true;
  return false;
}

void World::RefitBroadphase(btCollisionObject& object) {
  // A collider that moves with an animated bone (a hit box) is placed every step but travels a few
  // centimetres. Bullet is told only when it leaves the box it was last given, and then gets a box
  // with room to spare, so most placements cost a containment test instead of a re-insertion in the
  // broadphase tree and a search for new pairs. Pairs are only candidates: contacts and trigger
  // overlaps are still tested on the exact shapes.
  auto* proxy = static_cast<btDbvtProxy*>(object.getBroadphaseHandle());
  if (!proxy || !proxy->leaf) {
    dynamics_->updateSingleAabb(&object);
    return;
  }
  btVector3 mn, mx;
  object.getCollisionShape()->getAabb(object.getWorldTransform(), mn, mx);
  const btVector3 contact(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  mn -= contact;
  mx += contact;
  if (proxy->leaf->volume.Contain(btDbvtVolume::FromMM(mn, mx))) {
    // The same box again: Bullet only notes that the collider is still moving, which keeps it
    // among the moving ones rather than re-filing it with the still ones and back next step.
    const btVector3 heldMin = proxy->m_aabbMin, heldMax = proxy->m_aabbMax;
    broadphase_->setAabb(proxy, heldMin, heldMax, dispatcher_.get());
    return;
  }
  constexpr float slack = 0.3f;
  const btVector3 room(slack, slack, slack);
  broadphase_->setAabb(proxy, mn - room, mx + room, dispatcher_.get());
}

void World::PlaceCharacter(ColliderRecord& rec, Vec3 nodePosition) {
  const Vec3 p = nodePosition + rec.character->Center();
  rec.world = btTransform(btQuaternion::getIdentity(), ToBt(p));
  if (rec.object) {
    rec.object->setWorldTransform(rec.world);
    if (rec.inWorld) {
      // Bullet keeps a fattened box per object. While the capsule (with Bullet's contact margin)
      // stays inside it, nothing needs telling before the step, which re-boxes every awake object.
      const btVector3 extent(rec.radius, rec.radius + rec.halfSegment, rec.radius);
      const btVector3 margin(gContactBreakingThreshold + 0.005f, gContactBreakingThreshold + 0.005f,
                             gContactBreakingThreshold + 0.005f);
      const btDbvtVolume box = btDbvtVolume::FromMM(ToBt(p) - extent - margin, ToBt(p) + extent + margin);
      auto* proxy = static_cast<btDbvtProxy*>(rec.object->getBroadphaseHandle());
      if (!proxy || !proxy->leaf || !proxy->leaf->volume.Contain(box))
        dynamics_->updateSingleAabb(rec.object.get());
      queryScene_.Update(rec);
    }
  }
}

void World::AddStandalone(ColliderRecord& rec) {
  if (!rec.shape) return;
  if (!rec.object) rec.object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *rec.object;
  o.setCollisionShape(rec.shape.get());
  o.setUserPointer(&rec);
  o.setUserIndex(0);
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (rec.character) flags = btCollisionObject::CF_KINEMATIC_OBJECT;
  if (rec.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o.setCollisionFlags(flags);
  o.setFriction(rec.collider->Material().dynamicFriction);
  o.setRestitution(rec.collider->Material().bounciness);
  // The mover's capsule stays awake (it moves every frame); other standalone colliders sleep, as
  // Bullet keeps static bodies, so a physics step does not re-box the whole level. They are
  // re-boxed where they are placed, and awake bodies still collide with them.
  o.setActivationState(rec.character ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  PlaceStandalone(rec);
  if (rec.character && !rec.character->DetectCollisions()) return;
  dynamics_->addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  rec.inWorld = true;
  queryScene_.Add(rec);
}

void World::RemoveStandalone(ColliderRecord& rec) {
  DropStale(rec);
  if (rec.object && rec.inWorld) dynamics_->removeCollisionObject(rec.object.get());
  rec.inWorld = false;
  queryScene_.Remove(rec);
}

// ---- Bodies ------------------------------------------------------------------------------------

void World::RemoveBodyFromWorld(BodyRecord& rec) {
  if (rec.body && rec.inWorld) dynamics_->removeRigidBody(rec.body.get());
  rec.inWorld = false;
  queryScene_.Remove(rec);
}

void World::BuildBody(BodyRecord& rec) {
  Rigidbody& rb = *rec.rigidbody;
  Transform& t = rb.GetTransform();
  btVector3 linear(0, 0, 0), angular(0, 0, 0);
  const bool had = rec.body != nullptr;
  if (had) {
    linear = rec.body->getLinearVelocity();
    angular = rec.body->getAngularVelocity();
  } else {
    linear = ToBt(rb.pendingVelocity_);
    angular = ToBt(rb.pendingAngularVelocity_ * Math::Deg2Rad);
  }
  rec.vehicle.reset();
  RemoveBodyFromWorld(rec);
  rec.body.reset();
  rec.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(rec.children.size()));
  const Quat bodyRot = t.Rotation();
  const Vec3 bodyPos = t.Position();
  const Quat inv = Math::Inverse(bodyRot);
  for (size_t i = 0; i < rec.children.size(); ++i) {
    ColliderRecord& c = *rec.children[i];
    if (c.needsShape) BuildColliderShape(c);
    Transform& ct = c.collider->GetTransform();
    const Quat cr = ct.Rotation();
    const Vec3 cp = ct.Position() + Math::Rotate(cr, c.collider->Center() * c.scale);
    c.local = btTransform(ToBt(inv * cr), ToBt(Math::Rotate(inv, cp - bodyPos)));
    c.childIndex = static_cast<int>(i);
    rec.compound->addChildShape(c.local, c.shape.get());
  }
  const float mass = rb.IsKinematic() ? 0.0f : std::max(0.0001f, rb.Mass());
  btVector3 inertia(0, 0, 0);
  if (mass > 0 && rec.compound->getNumChildShapes() > 0) rec.compound->calculateLocalInertia(mass, inertia);
  if (mass > 0 && rec.compound->getNumChildShapes() == 0) inertia = btVector3(1, 1, 1) * mass * 0.1f;
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, rec.compound.get(), inertia);
  info.m_startWorldTransform = btTransform(ToBt(bodyRot), ToBt(bodyPos));
  info.m_linearSleepingThreshold = settings_.sleepThresholdLinear;
  info.m_angularSleepingThreshold = settings_.sleepThresholdAngular * Math::Deg2Rad;
  if (!rec.children.empty()) {
    const PhysicMaterial& m = rec.children.front()->collider->Material();
    info.m_friction = m.dynamicFriction;
    info.m_restitution = m.bounciness;
  }
  rec.body = std::make_unique<btRigidBody>(info);
  btRigidBody& body = *rec.body;
  body.setUserPointer(&rec);
  body.setUserIndex(1);
  if (rb.IsKinematic()) {
    body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setActivationState(DISABLE_DEACTIVATION);
  }
  // Drag as Bullet damping: per step the velocity is divided by (1 + drag × dt), as game
  // programmers expect of a drag coefficient; Bullet wants the fraction lost per second.
  const auto damping = [dt = lastFixedDt_](float drag) {
    if (drag <= 0) return 0.0f;
    return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
  };
  body.setDamping(damping(rb.Drag()), damping(rb.AngularDrag()));
  if (rb.FreezeRotation()) body.setAngularFactor(0);
  if (rb.ContinuousCollision() && !rec.children.empty()) {
    btVector3 mn, mx;
    rec.compound->getAabb(btTransform::getIdentity(), mn, mx);
    const float size = (mx - mn).length() * 0.25f;
    body.setCcdMotionThreshold(size);
    body.setCcdSweptSphereRadius(size * 0.8f);
  }
  if (mass > 0) {
    body.setLinearVelocity(linear);
    body.setAngularVelocity(rb.FreezeRotation() ? btVector3(0, 0, 0) : angular);
    if (rb.pendingImpulse_ != Vec3(0)) body.applyCentralImpulse(ToBt(rb.pendingImpulse_));
  }
  rb.pendingImpulse_ = Vec3(0);
  rb.pendingVelocity_ = Vec3(0);
  rb.pendingAngularVelocity_ = Vec3(0);
  dynamics_->addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  body.setGravity(rb.UseGravity() ? ToBt(settings_.gravity) : btVector3(0, 0, 0));
  rec.inWorld = true;
  queryScene_.Add(rec);
  rec.version = t.Version();
  rec.needsBuild = false;
  BuildVehicle(rec);
}

void World::PullBodyPose(BodyRecord& rec) {
  Transform& t = rec.rigidbody->GetTransform();
  if (t.Version() == rec.version || !rec.body) return;
  rec.version = t.Version();
  const btTransform pose(ToBt(t.Rotation()), ToBt(t.Position()));
  rec.body->setWorldTransform(pose);
  rec.body->setInterpolationWorldTransform(pose);
  if (!rec.body->isStaticOrKinematicObject()) rec.body->activate(true);
  dynamics_->updateSingleAabb(rec.body.get());
  queryScene_.Update(rec);
}

void World::PushBodyPoses() {
  for (auto& b : bodies_) {
    if (!b->body || b->body->isStaticOrKinematicObject() || !b->body->isActive()) continue;
    const btTransform& pose = b->body->getWorldTransform();
    Transform& t = b->rigidbody->GetTransform();
    t.SetPositionAndRotation(ToVec(pose.getOrigin()), ToQuat(pose.getRotation()));
    b->version = t.Version();
    queryScene_.Update(*b);
  }
}

// ---- Keeping Bullet in step with the scene -------------------------------------------------------

void World::RebuildStructure() {
  structureDirty_ = false;
  // Which body each collider belongs to now (a body added or removed changes its colliders).
  for (auto& b : bodies_) b->children.clear();
  for (auto& c : colliders_) {
    BodyRecord* owner = nullptr;
    if (!c->character && !(c->collider->IsTrigger())) {
      Rigidbody* rb = c->collider->AttachedRigidbody();
      if (rb && rb->record_) owner = rb->record_;
      if (owner && c->kind == ShapeKind::Mesh) {
        Log::Warningf("Physics: mesh collider on '{}' cannot move with a body; it stays static.",
                      c->collider->GetGameObject().Name());
        owner = nullptr;
      }
    }
    if (c->needsShape) {
      RemoveStandalone(*c);
      BuildColliderShape(*c);
      if (c->body) c->body->needsBuild = true;
      if (owner) owner->needsBuild = true;
    }
    if (owner != c->body) {
      if (c->body) c->body->needsBuild = true;
      if (owner) owner->needsBuild = true;
      c->body = owner;
    }
    if (owner) {
      owner->children.push_back(c.get());
      RemoveStandalone(*c);
    } else if (!c->inWorld) {
      AddStandalone(*c);
    }
  }
  // Wheels belong to the nearest body above them.
  for (auto& w : wheels_) {
    Rigidbody* rb = w->wheel->GetGameObject().GetComponentInParent<Rigidbody>();
    BodyRecord* owner = rb ? rb->record_ : nullptr;
    if (owner != w->body) {
      if (w->body) w->body->needsBuild = true;
      if (owner) owner->needsBuild = true;
      w->body = owner;
    }
  }
  for (auto& b : bodies_) {
    // Children were re-collected: a body whose child list changed order must rebuild too.
    for (size_t i = 0; i < b->children.size() && !b->needsBuild; ++i)
      if (b->children[i]->childIndex != static_cast<int>(i)) b->needsBuild = true;
    if (b->needsBuild || !b->body) BuildBody(*b);
  }
}

namespace {
// Scale read back through an animated hierarchy drifts in the last bits (1.00000012); only a real
// change of size is worth rebuilding a shape and its broadphase entry for.
bool ScaleChanged(Vec3 now, Vec3 built) {
  for (int i = 0; i < 3; ++i) {
    float tolerance = 1e-4f * std::max(std::fabs(built[i]), 1e-3f);
    if (std::fabs(now[i] - built[i]) > tolerance) return true;
  }
  return false;
}
}  // namespace

void World::Sync(bool force) {
  const uint64_t frame = Time::FrameCount();
  const bool newFrame = frame != syncedFrame_;
  if (!structureDirty_ && !newFrame && !force) return;
  syncedFrame_ = frame;
  if (structureDirty_) RebuildStructure();
  for (auto& c : colliders_) {
    if (c->body || !c->object) continue;
    Transform& t = *c->node;
    if (t.Version() == c->version) continue;
    if (!c->character && ScaleChanged(t.LossyScale(), c->scale)) {
      RemoveStandalone(*c);
      BuildColliderShape(*c);
      AddStandalone(*c);
    } else {
      PlaceStandalone(*c);
    }
  }
  for (auto& b : bodies_) PullBodyPose(*b);
}

void World::FixedStep(float fixedDt) {
  if (fixedDt <= 0) return;
  lastFixedDt_ = fixedDt;
  Sync(true);
  const uint64_t synced = Transform::LastWrite();
  if (!stale_.empty() && AnyAwakeBody()) FlushStale();
  dynamics_->stepSimulation(fixedDt, 0, fixedDt);
  PushBodyPoses();
  for (auto& b : bodies_)
    if (b->vehicle) UpdateWheelPoses(*b);
  // The bodies moved: triggers carried by them must follow before overlaps are tested. Nothing to
  // look for when no node anywhere was written since the colliders were placed.
  if (Transform::LastWrite() != synced)
    for (auto& c : colliders_)
      if (!c->body && c->object && c->node->Version() != c->version) PlaceStandalone(*c);
  DetectTriggers();
  DetectContacts();
}

}  // namespace Engine::PhysicsDetail
