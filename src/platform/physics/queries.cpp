// Ray, sweep and overlap queries against the Bullet world, with our filters: layers, triggers, an
// ignored hierarchy, and colliders that already contain (or touch) the query's start.
#include "platform/physics/world.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine::PhysicsDetail {
namespace {

constexpr float FarRay = 100000.0f;
constexpr float FarSweep = 10000.0f;

btTransform WorldPose(const ColliderRecord& rec) {
  if (rec.body && rec.body->body) return rec.body->body->getWorldTransform() * rec.local;
  return rec.world;
}

float SegmentDistance(Vec3 p, float halfSegment, int axis) {
  Vec3 q = p;
  q[axis] -= std::clamp(p[axis], -halfSegment, halfSegment);
  return Math::Magnitude(q);
}

// Distance from a world point to the collider's solid volume: 0 inside, infinity for meshes.
float DistanceToShape(const ColliderRecord& rec, Vec3 worldPoint) {
  const Vec3 p = ToVec(WorldPose(rec).invXform(ToBt(worldPoint)));
  switch (rec.kind) {
    case ShapeKind::Box: {
      const Vec3 d = glm::max(glm::abs(p) - rec.halfExtents, Vec3(0));
      return Math::Magnitude(d);
    }
    case ShapeKind::Sphere:
      return std::max(0.0f, Math::Magnitude(p) - rec.radius);
    case ShapeKind::Capsule:
    case ShapeKind::Character:
      return std::max(0.0f, SegmentDistance(p, rec.halfSegment, rec.axis) - rec.radius);
    case ShapeKind::Mesh:
      break;
  }
  return std::numeric_limits<float>::infinity();
}

bool Contains(const ColliderRecord& rec, Vec3 p) {
  return DistanceToShape(rec, p) <= 1e-5f;
}

bool AcceptsProxy(const QueryFilter& filter, const btBroadphaseProxy* proxy) {
  auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (object->getUserIndex() == 1) {
    // A body: its children are checked one by one once hit; here only its node's layer.
    auto* body = static_cast<const BodyRecord*>(object->getUserPointer());
    return body && !body->children.empty();
  }
  const ColliderRecord* rec = World::RecordOf(object, 0);
  return rec && filter.Accepts(*rec);
}

int ChildIndex(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* info) {
  if (object->getUserIndex() != 1 || !info) return 0;
  return info->m_triangleIndex;
}

struct RayCallback final : btCollisionWorld::RayResultCallback {
  const QueryFilter* filter = nullptr;
  Vec3 from{0};
  std::vector<RaycastHit>* all = nullptr;  // every hit when set, else the closest
  World* world = nullptr;
  float length = 0;
  const ColliderRecord* best = nullptr;
  btVector3 normal{0, 0, 0};

  bool needsCollision(btBroadphaseProxy* proxy) const override { return AcceptsProxy(*filter, proxy); }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const ColliderRecord* rec =
        World::RecordOf(r.m_collisionObject, ChildIndex(r.m_collisionObject, r.m_localShapeInfo));
    if (!rec || !filter->Accepts(*rec) || Contains(*rec, from)) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace
                      ? r.m_hitNormalLocal
                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.length2() > 0) n.normalize();
    if (all) {
      RaycastHit hit;
      world->FillHit(*rec, Vec3(0), ToVec(n), r.m_hitFraction * length, hit);
      all->push_back(hit);
      return m_closestHitFraction;
    }
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    best = rec;
    normal = n;
    return r.m_hitFraction;
  }
};

struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
  const QueryFilter* filter = nullptr;
  Vec3 from{0};
  Vec3 direction{0};
  float startRadius = -1;  // sphere casts: skip what the start sphere already touches
  const ColliderRecord* best = nullptr;
  btVector3 normal{0, 0, 0}, point{0, 0, 0};

  bool needsCollision(btBroadphaseProxy* proxy) const override { return AcceptsProxy(*filter, proxy); }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const ColliderRecord* rec =
        World::RecordOf(r.m_hitCollisionObject, ChildIndex(r.m_hitCollisionObject, r.m_localShapeInfo));
    if (!rec || !filter->Accepts(*rec)) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace
                      ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.length2() > 0) n.normalize();
    if (startRadius >= 0) {
      if (r.m_hitFraction <= 1e-6f || DistanceToShape(*rec, from) <= startRadius) return m_closestHitFraction;
    } else if (n.dot(ToBt(direction)) >= -1e-4f) {
      return m_closestHitFraction;  // the mover sliding away from what it touches
    }
    m_closestHitFraction = r.m_hitFraction;
    best = rec;
    normal = n;
    point = r.m_hitPointLocal;
    return r.m_hitFraction;
  }
};

struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
  const QueryFilter* filter = nullptr;
  const btCollisionObject* self = nullptr;
  std::vector<Collider*>* results = nullptr;
  bool any = false;

  bool needsCollision(btBroadphaseProxy* proxy) const override { return AcceptsProxy(*filter, proxy); }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (cp.getDistance() > 0) return 0;
    const bool selfFirst = w0->getCollisionObject() == self;
    const btCollisionObject* other = selfFirst ? w1->getCollisionObject() : w0->getCollisionObject();
    const int index = other->getUserIndex() == 1 ? (selfFirst ? index1 : index0) : 0;
    const ColliderRecord* rec = World::RecordOf(other, index);
    if (!rec || !filter->Accepts(*rec)) return 0;
    any = true;
    if (results && std::find(results->begin(), results->end(), rec->collider) == results->end())
      results->push_back(rec->collider);
    return 0;
  }
};

}  // namespace

bool QueryFilter::Accepts(const ColliderRecord& rec) const {
  if (&rec == self) return false;
  const int layer = LayerOf(rec);
  if (!((layerMask >> layer) & 1u)) return false;
  if (rec.trigger && !hitTriggers) return false;
  if (rec.character && !rec.character->DetectCollisions()) return false;
  if (ignore && rec.collider->GetTransform().IsChildOf(ignore->GetTransform())) return false;
  if (characterSweep && !LayerMask::Collide(moverLayer, layer)) return false;
  return true;
}

void World::FillHit(const ColliderRecord& rec, Vec3 point, Vec3 normal, float distance,
                    RaycastHit& hit) const {
  hit.point = point;
  hit.normal = normal;
  hit.distance = distance;
  hit.collider = rec.collider;
  hit.rigidbody = rec.body ? rec.body->rigidbody : nullptr;
  hit.gameObject = &ReportedObject(rec);
}

bool World::Raycast(Vec3 origin, Vec3 dir, float maxDistance, const QueryFilter& filter, RaycastHit& hit) {
  const float length = std::min(maxDistance, FarRay);
  if (!(length > 0)) return false;
  RayCallback cb;
  cb.filter = &filter;
  cb.from = origin;
  cb.length = length;
  cb.world = this;
  const Vec3 to = origin + dir * length;
  dynamics_->rayTest(ToBt(origin), ToBt(to), cb);
  if (!cb.best) return false;
  const float distance = cb.m_closestHitFraction * length;
  FillHit(*cb.best, origin + dir * distance, ToVec(cb.normal), distance, hit);
  return true;
}

int World::RaycastAll(Vec3 origin, Vec3 dir, float maxDistance, const QueryFilter& filter,
                      std::vector<RaycastHit>& hits) {
  hits.clear();
  const float length = std::min(maxDistance, FarRay);
  if (!(length > 0)) return 0;
  RayCallback cb;
  cb.filter = &filter;
  cb.from = origin;
  cb.length = length;
  cb.world = this;
  cb.all = &hits;
  dynamics_->rayTest(ToBt(origin), ToBt(origin + dir * length), cb);
  for (RaycastHit& h : hits) h.point = origin + dir * h.distance;
  std::sort(hits.begin(), hits.end(),
            [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return static_cast<int>(hits.size());
}

bool World::SphereCast(Vec3 origin, float radius, Vec3 dir, float maxDistance, const QueryFilter& filter,
                       RaycastHit& hit) {
  const float length = std::min(maxDistance, FarSweep);
  if (!(length > 0) || !(radius > 0)) return false;
  querySphere_->setUnscaledRadius(radius);
  SweepCallback cb;
  cb.filter = &filter;
  cb.from = origin;
  cb.direction = dir;
  cb.startRadius = radius;
  const btTransform a(btQuaternion::getIdentity(), ToBt(origin));
  const btTransform b(btQuaternion::getIdentity(), ToBt(origin + dir * length));
  dynamics_->convexSweepTest(querySphere_.get(), a, b, cb);
  if (!cb.best) return false;
  FillHit(*cb.best, ToVec(cb.point), ToVec(cb.normal), cb.m_closestHitFraction * length, hit);
  return true;
}

bool World::Sweep(const btConvexShape& shape, Vec3 from, Vec3 to, const QueryFilter& filter, float& fraction,
                  Vec3& normal, Vec3* point) {
  SweepCallback cb;
  cb.filter = &filter;
  cb.from = from;
  cb.direction = to - from;
  const btTransform a(btQuaternion::getIdentity(), ToBt(from));
  const btTransform b(btQuaternion::getIdentity(), ToBt(to));
  dynamics_->convexSweepTest(&shape, a, b, cb);
  if (!cb.best) return false;
  fraction = cb.m_closestHitFraction;
  normal = ToVec(cb.normal);
  if (point) *point = ToVec(cb.point);
  return true;
}

int World::Overlap(const btCollisionShape& shape, const btTransform& at, const QueryFilter& filter,
                   std::vector<Collider*>* results, bool stopAtFirst) {
  (void)stopAtFirst;
  queryObject_->setCollisionShape(const_cast<btCollisionShape*>(&shape));
  queryObject_->setWorldTransform(at);
  OverlapCallback cb;
  cb.filter = &filter;
  cb.self = queryObject_.get();
  cb.results = results;
  dynamics_->contactTest(queryObject_.get(), cb);
  queryObject_->setCollisionShape(nullptr);
  return results ? static_cast<int>(results->size()) : (cb.any ? 1 : 0);
}

}  // namespace Engine::PhysicsDetail
