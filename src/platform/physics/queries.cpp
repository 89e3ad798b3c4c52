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

float AxisDistance(Vec3 p, float halfSegment, int axis) {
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
      return std::max(0.0f, AxisDistance(p, rec.halfSegment, rec.axis) - rec.radius);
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

bool QueryFilter::Admits(const ColliderRecord& rec) const {
  if (&rec == self) return false;
  if (!((layerMask >> LayerOf(rec)) & 1u)) return false;
  return !rec.trigger || hitTriggers;
}

bool QueryFilter::AcceptsAnyOf(const BodyRecord& body) const {
  for (const ColliderRecord* child : body.children)
    if (child && Accepts(*child)) return true;
  return false;
}

bool QueryFilter::Accepts(const ColliderRecord& rec) const {
  if (!Admits(rec)) return false;
  if (rec.character && !rec.character->DetectCollisions()) return false;
  if (ignore && rec.collider->GetTransform().IsChildOf(ignore->GetTransform())) return false;
  if (characterSweep && !LayerMask::Collide(moverLayer, LayerOf(rec))) return false;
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

// Rays, sphere casts and the mover's sweeps walk the query scene. Boxes, spheres and capsules are
// tested in closed form in their own frame; a sphere cast or an upright capsule sweep against them
// is one ray against their Minkowski sum with the moving shape (a rounded box, a wider capsule).
// Meshes, bodies and pairs with no closed form go to Bullet one object at a time, with the same
// callbacks and filters as a whole-world query.

namespace {

// The moving shape of a query: nothing (a ray), a sphere, or an upright capsule.
struct Caster {
  float radius = 0;
  float halfSegment = 0;  // upright capsule: half the distance between its cap centres
};

// What the cast of one closed-form entry found.
enum class CastResult { Miss, Hit, StartsInside };

// Casts the caster along a unit direction against one entry with a closed form, in the entry's
// frame. On a start inside (or touching, for sweeps), `hit.normal` is the way out.
CastResult CastEntry(const QueryEntry& e, const Caster& c, Vec3 origin, Vec3 dir, float maxT, ShapeHit& hit,
                     bool& exact) {
  exact = true;
  const Vec3 o = e.ToLocal(origin);
  const Vec3 d = e.DirToLocal(dir);
  const float reach = c.radius;
  switch (e.shape) {
    case EntryShape::Box: {
      Vec3 half = e.half;
      if (c.halfSegment > 0) {
        // An upright capsule against a box standing upright: the box stretched by the capsule's
        // segment, rounded by its radius.
        if (e.upAxis < 0) break;
        half[e.upAxis] += c.halfSegment;
      }
      // One slab test against the grown box turns most candidates away; only a start within it
      // needs the distance to the box.
      float tNear = 0;
      if (!RaySlab(o, SafeInverse(d), -half - Vec3(reach), half + Vec3(reach), maxT, tNear))
        return CastResult::Miss;
      if (tNear <= 0) {
        Vec3 out;
        const float dist = BoxDistance(o, half, &out);
        if (dist <= reach + (reach > 0 ? 0.0f : 1e-5f)) {
          hit.t = 0;
          hit.normal = e.DirToWorld(out);
          return CastResult::StartsInside;
        }
      }
      if (!RayRoundedBox(o, d, half, reach, maxT, hit)) return CastResult::Miss;
      hit.normal = e.DirToWorld(hit.normal);
      return CastResult::Hit;
    }
    case EntryShape::Sphere:
    case EntryShape::Capsule: {
      // The entry's segment (none for a sphere) plus the caster's when both stand upright.
      Vec3 axis(0);
      float halfLength = 0;
      if (e.shape == EntryShape::Capsule) {
        axis[e.axis] = 1;
        halfLength = e.halfSegment;
      }
      if (c.halfSegment > 0) {
        if (e.shape == EntryShape::Sphere) {
          if (e.upAxis < 0) break;
          axis = Vec3(0);
          axis[e.upAxis] = 1;
        } else if (e.upAxis != e.axis) {
          break;
        }
        halfLength += c.halfSegment;
      }
      const float radius = e.radius + reach;
      const Vec3 a = -axis * halfLength, b = axis * halfLength;
      Vec3 out;
      const float dist = SegmentDistance(o, a, b, &out);
      if (dist <= radius + (reach > 0 ? 0.0f : 1e-5f)) {
        hit.t = 0;
        hit.normal = e.DirToWorld(out);
        return CastResult::StartsInside;
      }
      const bool got = halfLength > 0 ? RayCapsule(o, d, a, b, radius, maxT, hit)
                                      : RaySphere(o, d, Vec3(0), radius, maxT, hit);
      if (!got) return CastResult::Miss;
      hit.normal = e.DirToWorld(hit.normal);
      return CastResult::Hit;
    }
    case EntryShape::Other:
      break;
  }
  exact = false;
  return CastResult::Miss;
}

// The Bullet object behind an entry.
btCollisionObject* ObjectOf(const QueryEntry& e) {
  if (e.body) return e.body->body.get();
  return e.collider ? e.collider->object.get() : nullptr;
}

}  // namespace

bool World::Raycast(Vec3 origin, Vec3 dir, float maxDistance, const QueryFilter& filter, RaycastHit& hit) {
  const float length = std::min(maxDistance, FarRay);
  if (!(length > 0)) return false;
  queryScene_.Prepare();
  float best = length;
  const ColliderRecord* bestRec = nullptr;
  Vec3 bestNormal(0);
  RayCallback cb;
  cb.filter = &filter;
  cb.from = origin;
  cb.length = length;
  cb.world = this;
  const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * length));
  queryScene_.Ray(origin, dir, Vec3(0), best, [&](const QueryEntry& e) {
    if (e.collider ? !filter.Admits(*e.collider) : !filter.AcceptsAnyOf(*e.body)) return;
    ShapeHit h;
    bool exact = false;
    const CastResult r = CastEntry(e, Caster{}, origin, dir, best, h, exact);
    if (exact) {
      // A collider around the ray's start is not hit at all.
      if (r != CastResult::Hit || h.t > best || !filter.Accepts(*e.collider)) return;
      best = h.t;
      bestRec = e.collider;
      bestNormal = h.normal;
      return;
    }
    if (e.collider && !filter.Accepts(*e.collider)) return;
    btCollisionObject* object = ObjectOf(e);
    if (!object) return;
    cb.best = nullptr;
    cb.m_closestHitFraction = best / length;
    btCollisionWorld::rayTestSingle(from, to, object, object->getCollisionShape(),
                                    object->getWorldTransform(), cb);
    if (!cb.best) return;
    best = cb.m_closestHitFraction * length;
    bestRec = cb.best;
    bestNormal = ToVec(cb.normal);
  });
  if (!bestRec) return false;
  FillHit(*bestRec, origin + dir * best, bestNormal, best, hit);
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
  FlushStale();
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
  queryScene_.Prepare();
  querySphere_->setUnscaledRadius(radius);
  SweepCallback cb;
  cb.filter = &filter;
  cb.from = origin;
  cb.direction = dir;
  cb.startRadius = radius;
  const btTransform a(btQuaternion::getIdentity(), ToBt(origin));
  const btTransform b(btQuaternion::getIdentity(), ToBt(origin + dir * length));
  float best = length;
  const ColliderRecord* bestRec = nullptr;
  Vec3 bestNormal(0), bestPoint(0);
  const Caster caster{radius, 0};
  queryScene_.Ray(origin, dir, Vec3(radius), best, [&](const QueryEntry& e) {
    if (e.collider ? !filter.Admits(*e.collider) : !filter.AcceptsAnyOf(*e.body)) return;
    ShapeHit h;
    bool exact = false;
    const CastResult r = CastEntry(e, caster, origin, dir, best, h, exact);
    if (exact) {
      // What the start sphere already touches is skipped, and so is a hit right at the start.
      if (r != CastResult::Hit || h.t > best || h.t <= 1e-6f * length || !filter.Accepts(*e.collider)) return;
      best = h.t;
      bestRec = e.collider;
      bestNormal = h.normal;
      bestPoint = origin + dir * h.t - h.normal * radius;
      return;
    }
    if (e.collider && !filter.Accepts(*e.collider)) return;
    btCollisionObject* object = ObjectOf(e);
    if (!object) return;
    cb.best = nullptr;
    cb.m_closestHitFraction = best / length;
    btCollisionWorld::objectQuerySingle(querySphere_.get(), a, b, object, object->getCollisionShape(),
                                        object->getWorldTransform(), cb, 0);
    if (!cb.best) return;
    best = cb.m_closestHitFraction * length;
    bestRec = cb.best;
    bestNormal = ToVec(cb.normal);
    bestPoint = ToVec(cb.point);
  });
  if (!bestRec) return false;
  FillHit(*bestRec, bestPoint, bestNormal, best, hit);
  return true;
}

bool World::Sweep(const ColliderRecord& mover, Vec3 from, Vec3 to, float beyond, const QueryFilter& filter,
                  float& fraction, Vec3& normal, Vec3* point) {
  const Vec3 motion = to - from;
  const float length = Math::Magnitude(motion);
  if (!(length > 0) || !mover.shape) return false;
  queryScene_.Prepare();
  const Vec3 dir = motion / length;
  const float reach = length + std::max(0.0f, beyond);
  const auto* shape = static_cast<const btConvexShape*>(mover.shape.get());
  SweepCallback cb;
  cb.filter = &filter;
  cb.from = from;
  cb.direction = motion;
  const btTransform a(btQuaternion::getIdentity(), ToBt(from));
  const btTransform b(btQuaternion::getIdentity(), ToBt(from + dir * reach));
  const Caster caster{mover.radius, mover.halfSegment};
  float best = reach;
  const ColliderRecord* bestRec = nullptr;
  Vec3 bestNormal(0), bestPoint(0);
  const Vec3 grow(mover.radius, mover.radius + mover.halfSegment, mover.radius);
  queryScene_.Ray(from, dir, grow, best, [&](const QueryEntry& e) {
    if (e.collider == &mover) return;
    if (e.collider ? !filter.Admits(*e.collider) : !filter.AcceptsAnyOf(*e.body)) return;
    ShapeHit h;
    bool exact = false;
    const CastResult r = CastEntry(e, caster, from, dir, best, h, exact);
    if (exact) {
      if (r == CastResult::Miss || h.t > best) return;
      // Sliding along or away from a surface is no hit; starting against one stops at once.
      if (Math::Dot(h.normal, motion) >= -1e-4f || !filter.Accepts(*e.collider)) return;
      best = h.t;
      bestRec = e.collider;
      bestNormal = h.normal;
      // The touching point: on the shape, below the capsule's centre at the hit.
      Vec3 centre = from + dir * h.t - h.normal * mover.radius;
      const Vec3 local = e.ToLocal(centre);
      if (e.shape == EntryShape::Box) {
        bestPoint = e.position + e.DirToWorld(glm::clamp(local, -e.half, e.half));
      } else {
        Vec3 axis(0);
        if (e.shape == EntryShape::Capsule) axis[e.axis] = 1;
        const float s = std::clamp(Math::Dot(local, axis), -e.halfSegment, e.halfSegment);
        const Vec3 core = axis * s;
        const Vec3 towards = local - core;
        const float len = Math::Magnitude(towards);
        bestPoint = e.position + e.DirToWorld(len > 1e-6f ? core + towards * (e.radius / len) : core);
      }
      return;
    }
    if (e.collider && !filter.Accepts(*e.collider)) return;
    btCollisionObject* object = ObjectOf(e);
    if (!object) return;
    cb.best = nullptr;
    cb.m_closestHitFraction = best / reach;
    btCollisionWorld::objectQuerySingle(shape, a, b, object, object->getCollisionShape(),
                                        object->getWorldTransform(), cb, 0);
    if (!cb.best) return;
    best = cb.m_closestHitFraction * reach;
    bestRec = cb.best;
    bestNormal = ToVec(cb.normal);
    bestPoint = ToVec(cb.point);
  });
  if (!bestRec) return false;
  fraction = best / length;
  normal = bestNormal;
  if (point) *point = bestPoint;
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
  if (!stale_.empty()) {
    btVector3 lo, hi;
    shape.getAabb(at, lo, hi);
    const btVector3 contact(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    FlushStaleWithin(lo - contact, hi + contact);
  }
  dynamics_->contactTest(queryObject_.get(), cb);
  queryObject_->setCollisionShape(nullptr);
  return results ? static_cast<int>(results->size()) : (cb.any ? 1 : 0);
}

}  // namespace Engine::PhysicsDetail
