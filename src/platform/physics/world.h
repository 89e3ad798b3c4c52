// Private to the physics facility: the Bullet world and the records that tie components to Bullet
// objects. Never included outside src/platform/physics.
#pragma once

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/query_scene.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace Engine::PhysicsDetail {

struct BodyRecord;
class Vehicle;

enum class ShapeKind : uint8_t { Box, Sphere, Capsule, Mesh, Character };

// A collider's Bullet side. Standalone colliders (static, triggers, the character capsule) own a
// collision object; colliders of a body are children of the body's compound shape.
struct ColliderRecord {
  Collider* collider = nullptr;
  Transform* node = nullptr;  // the collider's own node, kept to spare the step a lookup per collider
  CharacterController* character = nullptr;  // set for the capsule mover
  ShapeKind kind = ShapeKind::Box;
  BodyRecord* body = nullptr;  // the compound this collider is part of, or null
  int childIndex = -1;
  size_t slot = 0;  // index in World::colliders_
  bool trigger = false;
  bool inWorld = false;
  bool needsShape = true;    // shape settings changed
  uint64_t version = ~0ull;  // node version last pulled
  Vec3 scale{1, 1, 1};
  // The shape in world units (scale applied) for containment tests.
  Vec3 halfExtents{0, 0, 0};
  float radius = 0;
  float halfSegment = 0;  // capsule: half the distance between the cap centres
  int axis = 1;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::shared_ptr<const CollisionMesh> mesh;
  std::unique_ptr<btCollisionObject> object;       // standalone only
  btTransform world = btTransform::getIdentity();  // shape placement in the world
  btTransform local = btTransform::getIdentity();  // in the body's frame (body members)
  std::vector<ObjectId> overlaps;                  // triggers: colliders inside at the last step
  std::vector<ObjectId> overlapsNext;              // scratch of the current step
  int8_t querySet = -1;                            // where the query scene keeps it (-1: nowhere)
  int32_t queryIndex = -1;
  int32_t staleIndex = -1;  // in World's list of boxes Bullet has not been told of yet (-1: none)
};

struct BodyRecord {
  Rigidbody* rigidbody = nullptr;
  size_t slot = 0;
  bool inWorld = false;
  bool needsBuild = true;
  uint64_t version = ~0ull;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderRecord*> children;
  std::unique_ptr<Vehicle> vehicle;
  int8_t querySet = -1;  // where the query scene keeps it (-1: nowhere)
  int32_t queryIndex = -1;
};

struct WheelRecord {
  WheelCollider* wheel = nullptr;
  BodyRecord* body = nullptr;
  size_t slot = 0;
  int index = -1;  // in the vehicle's wheel list
  bool grounded = false;
  float rpm = 0;
  float spinDegrees = 0;
  float subSpeed = 5;  // ConfigureVehicleSubsteps
  int stepsBelow = 5;
  int stepsAbove = 1;
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
};

// Filters shared by every query: layers, triggers, an ignored hierarchy, and the start overlap.
struct QueryFilter {
  uint32_t layerMask = ~0u;
  bool hitTriggers = false;
  const GameObject* ignore = nullptr;    // skip this object and its descendants
  const ColliderRecord* self = nullptr;  // skip this record (the mover's own capsule)
  bool characterSweep = false;           // the mover: skip what it may not collide with
  int moverLayer = 0;
  bool Accepts(const ColliderRecord& rec) const;
  // The cheap part of Accepts (record, layer, trigger): what fails it is never a hit, so a query
  // asks it before testing the shape.
  bool Admits(const ColliderRecord& rec) const;
  // Whether any collider of the body passes; a body with none (a soldier's own rifle, for his
  // capsule's sweeps) is never handed to Bullet's far dearer shape cast.
  bool AcceptsAnyOf(const BodyRecord& body) const;
};

class World final : public Subsystem {
 public:
  explicit World(const PhysicsSettings& settings);
  ~World() override;

  static World* Current() { return current_; }

  // Subsystem.
  void FixedStep(float fixedDt) override;
  void AfterFixedStep() override;
  void OnComponentDestroyed(Component& component) override;
  void ReserveForPlay() override;
  void ReserveDeliveries();  // the receiver lists of AfterFixedStep (events.cpp)

  // Components joining and leaving.
  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  void ColliderChanged(Collider& collider);
  // A collider about to leave the world (disabled, its object deactivated or destroyed, or turning
  // into or out of a trigger) ends its trigger overlaps: both sides hear it leave at the next
  // physics callbacks (events.cpp).
  void ColliderLeaving(Collider& collider);
  // A collider being destroyed: its pending exits are delivered now, while it can still be named.
  void DeliverExitsOf(Collider& collider);
  void AddBody(Rigidbody& body);
  void RemoveBody(Rigidbody& body);
  void BodyChanged(Rigidbody& body);
  void AddWheel(WheelCollider& wheel);
  void RemoveWheel(WheelCollider& wheel);
  void WheelChanged(WheelCollider& wheel);

  // Brings Bullet up to date with the scene: new records, shapes, direct node writes.
  void Sync(bool force = false);

  // Queries (queries.cpp).
  bool Raycast(Vec3 origin, Vec3 dir, float maxDistance, const QueryFilter& filter, RaycastHit& hit);
  int RaycastAll(Vec3 origin, Vec3 dir, float maxDistance, const QueryFilter& filter,
                 std::vector<RaycastHit>& hits);
  bool SphereCast(Vec3 origin, float radius, Vec3 dir, float maxDistance, const QueryFilter& filter,
                  RaycastHit& hit);
  int Overlap(const btCollisionShape& shape, const btTransform& at, const QueryFilter& filter,
              std::vector<Collider*>* results, bool stopAtFirst);
  // Sweeps the mover's upright capsule from `from` toward `to` (centres) and `beyond` metres past
  // it; false when nothing is hit. fraction is of the motion from..to (above 1 for a hit past
  // `to`). Hits on surfaces the motion leaves (normal against the motion at most 1e-4) are not
  // reported.
  bool Sweep(const ColliderRecord& mover, Vec3 from, Vec3 to, float beyond, const QueryFilter& filter,
             float& fraction, Vec3& normal, Vec3* point);
  void FillHit(const ColliderRecord& rec, Vec3 point, Vec3 normal, float distance, RaycastHit& hit) const;

  // The record of a Bullet object's child (compound index for bodies).
  static ColliderRecord* RecordOf(const btCollisionObject* object, int childIndex);

  // Character mover (character_controller.cpp).
  CollisionFlags MoveCharacter(CharacterController& controller, Vec3 delta);
  void PlaceCharacter(ColliderRecord& rec, Vec3 nodePosition);

  // Vehicles (vehicle.cpp).
  void BuildVehicle(BodyRecord& body);
  void UpdateWheelPoses(BodyRecord& body);
  // What the cars' own sub-stepped simulation has cost so far (Physics::Vehicles()).
  VehicleStepStats vehicleStats;

  btDiscreteDynamicsWorld& Dynamics() { return *dynamics_; }
  const PhysicsSettings& Settings() const { return settings_; }
  void SetGravity(Vec3 g);
  void SetQueriesHitTriggers(bool hit) { settings_.queriesHitTriggers = hit; }
  float FixedDt() const { return lastFixedDt_; }

  std::vector<std::unique_ptr<WheelRecord>>& Wheels() { return wheels_; }

 private:
  static void BeforeTick(btDynamicsWorld* dynamics, btScalar dt);
  void RebuildStructure();
  void BuildColliderShape(ColliderRecord& rec);
  void PlaceStandalone(ColliderRecord& rec);
  // Tells the broadphase of a placed collider's new bounds when they leave the box it holds.
  void RefitBroadphase(btCollisionObject& object);
  // Bullet's boxes of moved standalone colliders (hit boxes on animated bones) are brought up to
  // date only before something in Bullet could meet them: a step with an awake body, a trigger
  // that notices still colliders, a ray or overlap through Bullet's broadphase. Rays and sweeps
  // of the query scene see every placement at once.
  void MarkStale(ColliderRecord& rec);
  void DropStale(ColliderRecord& rec);
  void FlushStale();
  // Only those whose placement reaches into the box lo..hi (an overlap query's): the others cannot
  // touch what is asked about, wherever Bullet still thinks they are.
  void FlushStaleWithin(const btVector3& lo, const btVector3& hi);
  bool AnyAwakeBody() const;
  void AddStandalone(ColliderRecord& rec);
  void RemoveStandalone(ColliderRecord& rec);
  void BuildBody(BodyRecord& rec);
  void RemoveBodyFromWorld(BodyRecord& rec);
  void PullBodyPose(BodyRecord& rec);
  void PushBodyPoses();
  void DetectTriggers();
  void DetectContacts();
  void FreeCollider(ColliderRecord* rec);
  void FreeBody(BodyRecord* rec);

  static World* current_;
  PhysicsSettings settings_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
  std::unique_ptr<btOverlapFilterCallback> pairFilter_;

  std::vector<std::unique_ptr<ColliderRecord>> colliders_;
  std::vector<std::unique_ptr<BodyRecord>> bodies_;
  std::vector<std::unique_ptr<WheelRecord>> wheels_;
  std::vector<ColliderRecord*> stale_;  // see MarkStale
  bool structureDirty_ = true;
  uint64_t syncedFrame_ = ~0ull;
  float lastFixedDt_ = 0.02f;

  // Bounds and exact shapes of everything in the world, for rays and sweeps.
  QueryScene queryScene_;
  // Reused query helpers (no allocation per query).
  std::unique_ptr<btSphereShape> querySphere_;
  std::unique_ptr<btCapsuleShape> queryCapsule_;
  std::unique_ptr<btCollisionObject> queryObject_;

  // Physics notices waiting for AfterFixedStep.
  enum class EventKind : uint8_t { TriggerEnter, TriggerExit, CollisionEnter };
  struct Event {
    EventKind kind;
    Handle<Collider> a, b;
    Vec3 point, normal, relativeVelocity;  // contacts: normal from b to a, velocity of a minus b
  };
  std::vector<Event> events_;
  std::vector<Event> delivering_;
  struct Pair {
    uint64_t a, b;
    Vec3 point, normal, relativeVelocity;
    bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
  };
  std::vector<Pair> touching_, touchingPrev_;
  std::vector<Component*> scratchComponents_;
};

// Conversions between the game's maths and Bullet's.
inline btVector3 ToBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
inline Vec3 ToVec(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat ToQuat(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}
inline uint64_t Key(ObjectId id) {
  return (static_cast<uint64_t>(id.index) << 32) | id.generation;
}

// Whether a is b or one of b's ancestors, or the other way round.
bool SameHierarchy(const GameObject& a, const GameObject& b);
// The node a hit reports: the body's node, or the collider's own.
GameObject& ReportedObject(const ColliderRecord& rec);
int LayerOf(const ColliderRecord& rec);

}  // namespace Engine::PhysicsDetail
