// The static query and settings functions, forwarding to the installed world.
#include "platform/physics/physics.h"

#include "platform/core/game_object.h"
#include "platform/physics/world.h"

namespace Engine {

using PhysicsDetail::QueryFilter;
using PhysicsDetail::ToBt;
using PhysicsDetail::World;

// Null when the hit carries no node, as in a default-constructed RaycastHit.
Transform* RaycastHit::GetTransform() const {
  return gameObject ? &gameObject->GetTransform() : nullptr;
}

namespace {

// An explicit choice wins; only UseGlobal reads the world's setting, which counts as false while
// no world is installed.
bool HitsTriggers(QueryTriggerInteraction q) {
  if (q == QueryTriggerInteraction::Collide) return true;
  if (q == QueryTriggerInteraction::Ignore) return false;
  return Physics::QueriesHitTriggers();
}

// Ray-like queries never see "Ignore Raycast".
QueryFilter RayFilter(uint32_t mask, QueryTriggerInteraction q) {
  QueryFilter f;
  // The AND is applied to the caller's mask too, so even AllLayersMask() cannot bring that layer
  // back for a ray.
  f.layerMask = mask & Physics::DefaultRaycastLayers;
  f.hitTriggers = HitsTriggers(q);
  return f;
}

// The mask passes through unchanged, so unlike rays an overlap can find colliders on the "Ignore
// Raycast" layer.
QueryFilter OverlapFilter(uint32_t mask, QueryTriggerInteraction q) {
  QueryFilter f;
  f.layerMask = mask;
  f.hitTriggers = HitsTriggers(q);
  return f;
}

// The queries below fetch the world here, so that direct writes to nodes are synced before
// anything is tested. The result is null without a world, and each caller has to check it.
World* Ready() {
  World* w = World::Current();
  if (w) w->Sync();
  return w;
}

}  // namespace

void Physics::Install(Runtime& runtime, const PhysicsSettings& settings) {
  // A second call keeps the existing world and drops the settings passed in.
  if (World::Current()) return;
  runtime.AddSubsystem(std::make_unique<World>(settings));
}

VehicleStepStats Physics::Vehicles() {
  return World::Current() ? World::Current()->vehicleStats : VehicleStepStats{};
}

bool Physics::IsInstalled() {
  return World::Current() != nullptr;
}

// Without a world this gives the same value as the PhysicsSettings default.
Vec3 Physics::Gravity() {
  return World::Current() ? World::Current()->Settings().gravity : Vec3(0, -9.81f, 0);
}
// Without a world the value is dropped, not kept for a later Install.
void Physics::SetGravity(Vec3 gravity) {
  if (World* w = World::Current()) w->SetGravity(gravity);
}
bool Physics::QueriesHitTriggers() {
  return World::Current() && World::Current()->Settings().queriesHitTriggers;
}
void Physics::SetQueriesHitTriggers(bool hit) {
  if (World* w = World::Current()) w->SetQueriesHitTriggers(hit);
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
  // A null ignore switches off the hierarchy test in QueryFilter::Accepts.
  return RaycastIgnoring(nullptr, origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::RaycastIgnoring(const GameObject* ignore, Vec3 origin, Vec3 direction, RaycastHit& hit,
                              float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers) {
  World* w = Ready();
  // The world takes distances along dir as metres, so it must have unit length: direction (0, 0,
  // 5) with maxDistance 10 reaches 10 metres, not 50.
  const Vec3 dir = Math::Normalized(direction);
  // A direction with no length points nowhere and counts as a miss; hit is left unwritten.
  if (!w || dir == Vec3(0)) return false;
  QueryFilter f = RayFilter(layerMask, triggers);
  f.ignore = ignore;
  return w->Raycast(origin, dir, maxDistance, f, hit);
}

bool Physics::Linecast(Vec3 start, Vec3 end, RaycastHit& hit, uint32_t layerMask,
                       QueryTriggerInteraction triggers) {
  const Vec3 d = end - start;
  const float length = Math::Magnitude(d);
  // Coinciding ends would divide by zero below.
  if (length <= 0) return false;
  // The length is also the maximum distance, so nothing past end is reported. From (0, 0, 0) to
  // (3, 0, 4) this casts along (0.6, 0, 0.8) for 5 metres.
  return Raycast(start, d / length, hit, length, layerMask, triggers);
}

bool Physics::Linecast(Vec3 start, Vec3 end, uint32_t layerMask, QueryTriggerInteraction triggers) {
  RaycastHit hit;
  return Linecast(start, end, hit, layerMask, triggers);
}

int Physics::RaycastAll(Vec3 origin, Vec3 direction, std::vector<RaycastHit>& hits, float maxDistance,
                        uint32_t layerMask, QueryTriggerInteraction triggers) {
  // Cleared before the early return, so a failed query never leaves the previous call's hits
  // behind.
  hits.clear();
  World* w = Ready();
  const Vec3 dir = Math::Normalized(direction);
  if (!w || dir == Vec3(0)) return 0;
  return w->RaycastAll(origin, dir, maxDistance, RayFilter(layerMask, triggers), hits);
}

// The radius is not checked here: World::SphereCast returns false unless it is above zero.
bool Physics::SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                         uint32_t layerMask, QueryTriggerInteraction triggers) {
  World* w = Ready();
  const Vec3 dir = Math::Normalized(direction);
  if (!w || dir == Vec3(0)) return false;
  return w->SphereCast(origin, radius, dir, maxDistance, RayFilter(layerMask, triggers), hit);
}

int Physics::OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& results, uint32_t layerMask,
                           QueryTriggerInteraction triggers) {
  results.clear();
  World* w = Ready();
  // Written as a negation so that a NaN radius is refused as well as zero and negative ones.
  if (!w || !(radius > 0)) return 0;
  // The shape can live on the stack because World::Overlap detaches it from its query object
  // before returning.
  btSphereShape shape(radius);
  return w->Overlap(shape, btTransform(btQuaternion::getIdentity(), ToBt(center)),
                    OverlapFilter(layerMask, triggers), &results, false);
}

namespace {

// A capsule between two sphere centres, as a Y capsule turned onto the segment.
btTransform CapsulePose(Vec3 a, Vec3 b) {
  const Vec3 axis = b - a;
  // Ends that nearly coincide give no direction to turn to; the capsule is then almost a sphere,
  // so no rotation is needed.
  const Quat q = Math::Magnitude(axis) > 1e-6f ? Math::FromToRotation(Vec3s::Up, axis) : Math::Identity();
  // Bullet centres a capsule on its origin, hence the midpoint.
  return btTransform(PhysicsDetail::ToBt(q), ToBt((a + b) * 0.5f));
}

}  // namespace

int Physics::OverlapCapsule(Vec3 a, Vec3 b, float radius, std::vector<Collider*>& results, uint32_t layerMask,
                            QueryTriggerInteraction triggers) {
  results.clear();
  World* w = Ready();
  if (!w || !(radius > 0)) return 0;
  // Bullet's height is the distance between the cap centres, without the caps. With a = (0, 0.5,
  // 0), b = (0, 1.5, 0) and radius 0.5 the height is 1, and the capsule spans y from 0 to 2.
  btCapsuleShape shape(radius, Math::Distance(a, b));
  return w->Overlap(shape, CapsulePose(a, b), OverlapFilter(layerMask, triggers), &results, false);
}

bool Physics::CheckSphere(Vec3 center, float radius, uint32_t layerMask, QueryTriggerInteraction triggers) {
  World* w = Ready();
  if (!w || !(radius > 0)) return false;
  btSphereShape shape(radius);
  // With no result list, Overlap returns 1 or 0 instead of a count.
  return w->Overlap(shape, btTransform(btQuaternion::getIdentity(), ToBt(center)),
                    OverlapFilter(layerMask, triggers), nullptr, true) > 0;
}

bool Physics::CheckCapsule(Vec3 a, Vec3 b, float radius, uint32_t layerMask,
                           QueryTriggerInteraction triggers) {
  World* w = Ready();
  if (!w || !(radius > 0)) return false;
  btCapsuleShape shape(radius, Math::Distance(a, b));
  return w->Overlap(shape, CapsulePose(a, b), OverlapFilter(layerMask, triggers), nullptr, true) > 0;
}

void Physics::SyncTransforms() {
  // Ready() syncs without this argument; call this after moving nodes when an earlier query has
  // already synced in the same frame.
  if (World* w = World::Current()) w->Sync(true);
}

}  // namespace Engine
