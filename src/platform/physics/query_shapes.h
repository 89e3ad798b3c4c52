// Private to the physics facility: exact ray tests against the simple shapes (box, sphere, capsule)
// and against their Minkowski sums with a swept sphere or upright capsule, so that sphere casts and
// the mover's sweeps against boxes and capsules reduce to one ray each. Everything is in the shape's
// local frame; directions are unit vectors and distances are in metres along them.
#pragma once

#include "platform/core/math.h"

#include <algorithm>
#include <cmath>

namespace Engine::PhysicsDetail {

// Where a ray first meets a surface: distance along the ray and the outward normal there.
struct ShapeHit {
  float t = 0;
  Vec3 normal{0, 0, 0};
};

// The entry of a ray into the box [-half, half]; false when it misses within maxT or starts inside.
bool RayBox(Vec3 origin, Vec3 dir, Vec3 half, float maxT, ShapeHit& hit);
// The box [-half, half] grown by radius with rounded edges and corners (a sphere swept over the
// box); false when the ray misses within maxT or starts inside.
bool RayRoundedBox(Vec3 origin, Vec3 dir, Vec3 half, float radius, float maxT, ShapeHit& hit);
// The capsule around the segment a..b; false when the ray misses within maxT or starts inside.
bool RayCapsule(Vec3 origin, Vec3 dir, Vec3 a, Vec3 b, float radius, float maxT, ShapeHit& hit);
bool RaySphere(Vec3 origin, Vec3 dir, Vec3 center, float radius, float maxT, ShapeHit& hit);

// Distance from a point to the box [-half, half] (0 inside), and the direction out of it: away
// from the nearest point outside, along the nearest face inside.
float BoxDistance(Vec3 p, Vec3 half, Vec3* outward = nullptr);
// Distance from a point to the segment a..b, and the direction from the segment to the point.
float SegmentDistance(Vec3 p, Vec3 a, Vec3 b, Vec3* outward = nullptr);

// The slab test of a ray against a box given by its corners, with the reciprocal direction; tNear
// gets the entry distance (negative when the origin is inside).
inline bool RaySlab(Vec3 origin, Vec3 invDir, Vec3 lo, Vec3 hi, float maxT, float& tNear) {
  const Vec3 t1 = (lo - origin) * invDir;
  const Vec3 t2 = (hi - origin) * invDir;
  const Vec3 tmin = glm::min(t1, t2), tmax = glm::max(t1, t2);
  tNear = std::max(std::max(tmin.x, tmin.y), tmin.z);
  const float tFar = std::min(std::min(tmax.x, tmax.y), std::min(tmax.z, maxT));
  return tNear <= tFar && tFar >= 0;
}

// A reciprocal that stays finite for zero components, so that slab tests never see 0 × infinity.
inline Vec3 SafeInverse(Vec3 d) {
  auto inv = [](float v) { return std::fabs(v) > 1e-30f ? 1.0f / v : (std::signbit(v) ? -1e30f : 1e30f); };
  return {inv(d.x), inv(d.y), inv(d.z)};
}

}  // namespace Engine::PhysicsDetail
