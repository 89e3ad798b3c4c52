// The physics facility's entry point: installing the world, gravity and settings, and the scene
// queries (rays, line casts, sphere casts, overlaps) with layer masks and a choice about triggers.
//
// Queries skip colliders that overlap their start point (a ground check starting inside the
// player's own capsule does not hit the player), skip trigger volumes unless asked, and never see
// the "Ignore Raycast" layer. A sphere cast's distance is how far its centre moved.
#pragma once

#include "platform/core/layers.h"
#include "platform/core/math.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace Engine {

class Collider;
class GameObject;
class Rigidbody;
class Runtime;
class Transform;

// Whether a query sees trigger volumes. UseGlobal follows Physics::QueriesHitTriggers() (off).
enum class QueryTriggerInteraction : uint8_t { UseGlobal, Ignore, Collide };

// What a query reports about the collider it hit. The pointers are valid for the current frame.
struct RaycastHit {
  Vec3 point{0, 0, 0};   // world position of the hit
  Vec3 normal{0, 0, 0};  // surface normal at the hit, facing the query
  float distance = 0;    // metres along the query from its origin (a sphere's centre for sphere casts)
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the body the collider belongs to, or null
  // The node of the collider's body, or the collider's own node when it has no body.
  GameObject* gameObject = nullptr;
  Transform* GetTransform() const;
};

// Contact notice delivered through Component::OnCollisionEnter, seen from the receiving object.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // the other collider's body, or null
  GameObject* gameObject = nullptr;  // the other body's node, or the other collider's node
  Vec3 point{0, 0, 0};               // a world contact point
  Vec3 normal{0, 0, 0};              // contact normal pointing from the other object to this one
  Vec3 relativeVelocity{0, 0, 0};    // this object's velocity minus the other's, metres per second
};

struct PhysicsSettings {
  Vec3 gravity{0, -9.81f, 0};
  bool queriesHitTriggers = false;     // what QueryTriggerInteraction::UseGlobal means
  float sleepThresholdLinear = 0.05f;  // metres per second below which a body may fall asleep
  float sleepThresholdAngular = 3.0f;  // degrees per second
};

// The cars' own simulation (suspension and tyres, in their sub-steps) since the world was installed.
struct VehicleStepStats {
  double seconds = 0;     // real time spent in it
  uint64_t substeps = 0;  // wheel sub-steps of all cars
};

class Physics {
 public:
  static constexpr float Infinity = std::numeric_limits<float>::infinity();
  // Every layer but "Ignore Raycast".
  static constexpr uint32_t DefaultRaycastLayers = ~(1u << LayerMask::IgnoreRaycast);

  // Adds the physics world to the frame loop; it steps in every fixed step of the runtime.
  static void Install(Runtime& runtime, const PhysicsSettings& settings = {});
  // Whether a physics world exists (queries without one hit nothing).
  static bool IsInstalled();

  static Vec3 Gravity();
  static void SetGravity(Vec3 gravity);
  static bool QueriesHitTriggers();
  static void SetQueriesHitTriggers(bool hit);

  // The closest hit along a ray, or false. direction need not be normalised.
  static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = Infinity,
                      uint32_t layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = Infinity,
                      uint32_t layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // As Raycast, but never hits colliders on `ignore` or its descendants (a shooter's own body).
  static bool RaycastIgnoring(const GameObject* ignore, Vec3 origin, Vec3 direction, RaycastHit& hit,
                              float maxDistance = Infinity, uint32_t layerMask = DefaultRaycastLayers,
                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // The first hit on the segment from start to end.
  static bool Linecast(Vec3 start, Vec3 end, RaycastHit& hit, uint32_t layerMask = DefaultRaycastLayers,
                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Linecast(Vec3 start, Vec3 end, uint32_t layerMask = DefaultRaycastLayers,
                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Every hit along a ray, nearest first, into a caller-owned buffer (cleared). Returns the count.
  static int RaycastAll(Vec3 origin, Vec3 direction, std::vector<RaycastHit>& hits,
                        float maxDistance = Infinity, uint32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Sweeps a sphere; hit.distance is how far its centre moved. Colliders the start sphere already
  // overlaps are skipped.
  static bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                         float maxDistance = Infinity, uint32_t layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Colliders touching or inside the sphere, into a caller-owned buffer (cleared), each once.
  static int OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& results,
                           uint32_t layerMask = AllLayersMask(),
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Colliders touching the capsule whose sphere centres are a and b.
  static int OverlapCapsule(Vec3 a, Vec3 b, float radius, std::vector<Collider*>& results,
                            uint32_t layerMask = AllLayersMask(),
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Whether anything touches the sphere / capsule (standing up under a low ceiling, for example).
  static bool CheckSphere(Vec3 center, float radius, uint32_t layerMask = AllLayersMask(),
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool CheckCapsule(Vec3 a, Vec3 b, float radius, uint32_t layerMask = AllLayersMask(),
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // What the cars' wheel simulation has cost since the world was installed (for benchmarks).
  static VehicleStepStats Vehicles();

  // Pushes direct writes to nodes into the world now (queries do this once per frame on their own).
  static void SyncTransforms();

  // Appends the world-space triangles of the static, solid box and mesh colliders on the layers of
  // layerMask: of the active scene, or of one hierarchy. Works on scenes still being built and
  // without an installed world (the navigation bake uses it).
  static void CollectStaticGeometry(std::vector<Vec3>& vertices, std::vector<int>& indices,
                                    uint32_t layerMask = AllLayersMask());
  static void CollectStaticGeometry(const GameObject& root, std::vector<Vec3>& vertices,
                                    std::vector<int>& indices, uint32_t layerMask = AllLayersMask());

  static constexpr uint32_t AllLayersMask() { return LayerMask::AllLayers; }
};

}  // namespace Engine
