// Exact ray tests against boxes, spheres, capsules and rounded boxes.
#include "platform/physics/query_shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine::PhysicsDetail {

bool RayBox(Vec3 origin, Vec3 dir, Vec3 half, float maxT, ShapeHit& hit) {
  float tNear = -std::numeric_limits<float>::infinity();
  float tFar = maxT;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(dir[i]) < 1e-12f) {
      if (origin[i] < -half[i] || origin[i] > half[i]) return false;
      continue;
    }
    const float inv = 1.0f / dir[i];
    float t1 = (-half[i] - origin[i]) * inv;
    float t2 = (half[i] - origin[i]) * inv;
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tNear) {
      tNear = t1;
      axis = i;
    }
    tFar = std::min(tFar, t2);
    if (tNear > tFar) return false;
  }
  if (axis < 0 || tNear < 0) return false;  // inside (or a degenerate direction)
  hit.t = tNear;
  hit.normal = Vec3(0);
  hit.normal[axis] = dir[axis] > 0 ? -1.0f : 1.0f;
  return true;
}

bool RaySphere(Vec3 origin, Vec3 dir, Vec3 center, float radius, float maxT, ShapeHit& hit) {
  const Vec3 m = origin - center;
  const float b = glm::dot(m, dir);
  const float c = glm::dot(m, m) - radius * radius;
  if (c <= 0) return false;  // inside
  if (b > 0) return false;   // outside and pointing away
  const float disc = b * b - c;
  if (disc < 0) return false;
  const float t = -b - std::sqrt(disc);
  if (t < 0 || t > maxT) return false;
  hit.t = t;
  hit.normal = (m + dir * t) / radius;
  return true;
}

bool RayCapsule(Vec3 origin, Vec3 dir, Vec3 a, Vec3 b, float radius, float maxT, ShapeHit& hit) {
  const Vec3 ba = b - a;
  const Vec3 oa = origin - a;
  const float baba = glm::dot(ba, ba);
  bool found = false;
  float best = maxT;
  if (baba > 1e-12f) {
    // The side: the infinite cylinder, kept where the hit projects inside the segment.
    const float bard = glm::dot(ba, dir);
    const float baoa = glm::dot(ba, oa);
    const float rdoa = glm::dot(dir, oa);
    const float oaoa = glm::dot(oa, oa);
    const float qa = baba - bard * bard;
    if (qa > 1e-9f * baba) {
      const float qb = baba * rdoa - baoa * bard;
      const float qc = baba * oaoa - baoa * baoa - radius * radius * baba;
      const float h = qb * qb - qa * qc;
      if (h < 0) return false;  // misses the infinite cylinder, hence the capsule
      const float t = (-qb - std::sqrt(h)) / qa;
      const float y = baoa + t * bard;
      if (t >= 0 && t <= best && y >= 0 && y <= baba) {
        best = t;
        hit.t = t;
        hit.normal = (oa + dir * t - ba * (y / baba)) / radius;
        found = true;
      }
    }
  }
  ShapeHit cap;
  if (RaySphere(origin, dir, a, radius, best, cap)) {
    best = cap.t;
    hit = cap;
    found = true;
  }
  if (baba > 1e-12f && RaySphere(origin, dir, b, radius, best, cap)) {
    hit = cap;
    found = true;
  }
  return found;
}

bool RayRoundedBox(Vec3 origin, Vec3 dir, Vec3 half, float radius, float maxT, ShapeHit& hit) {
  if (radius <= 0) return RayBox(origin, dir, half, maxT, hit);
  // Enter the box grown by the radius; where the entry lies beyond the core box on one axis it is
  // on a flat face, on two an edge's cylinder decides, on three the edges around that corner.
  ShapeHit grown;
  const bool fromOutside = BoxDistance(origin, half + Vec3(radius)) > 0;
  float tEnter = 0;
  if (fromOutside) {
    if (!RayBox(origin, dir, half + Vec3(radius), maxT, grown)) return false;
    tEnter = grown.t;
  }
  const Vec3 p = origin + dir * tEnter;
  int beyond = 0, count = 0;
  for (int i = 0; i < 3; ++i)
    if (p[i] < -half[i] || p[i] > half[i]) {
      beyond |= 1 << i;
      ++count;
    }
  if (count == 1 && fromOutside) {
    hit.t = tEnter;
    hit.normal = grown.normal;
    return true;
  }
  if (count <= 1) return false;  // starts inside the rounded box
  // The corner of the core box nearest to p, and the edges through it along the axes not beyond.
  Vec3 corner;
  for (int i = 0; i < 3; ++i) corner[i] = p[i] < 0 ? -half[i] : half[i];
  bool found = false;
  float best = maxT;
  for (int axis = 0; axis < 3; ++axis) {
    // Edge along `axis`: it matters when p is beyond on both other axes (an edge region, or a
    // corner region, where every edge through the corner does).
    const int others = 7 & ~(1 << axis);
    if ((beyond & others) != others) continue;
    Vec3 a = corner, b = corner;
    a[axis] = -half[axis];
    b[axis] = half[axis];
    ShapeHit h;
    if (RayCapsule(origin, dir, a, b, radius, best, h)) {
      best = h.t;
      hit = h;
      found = true;
    }
  }
  return found;
}

float BoxDistance(Vec3 p, Vec3 half, Vec3* outward) {
  const Vec3 q = glm::abs(p) - half;
  const Vec3 outside = glm::max(q, Vec3(0));
  const float d = std::sqrt(glm::dot(outside, outside));
  if (outward) {
    if (d > 1e-7f) {
      *outward = (p - glm::clamp(p, -half, half)) / d;
    } else {
      // Inside: out through the nearest face.
      int axis = 0;
      for (int i = 1; i < 3; ++i)
        if (q[i] > q[axis]) axis = i;
      *outward = Vec3(0);
      (*outward)[axis] = p[axis] < 0 ? -1.0f : 1.0f;
    }
  }
  return d;
}

float SegmentDistance(Vec3 p, Vec3 a, Vec3 b, Vec3* outward) {
  const Vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  const float s = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  const Vec3 diff = p - (a + ab * s);
  const float d = std::sqrt(glm::dot(diff, diff));
  if (outward) {
    if (d > 1e-7f) {
      *outward = diff / d;
    } else {
      // On the axis: any direction across it.
      const Vec3 across = std::fabs(ab.y) > std::fabs(ab.x) ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
      *outward = len2 > 0 ? glm::normalize(glm::cross(ab, glm::cross(across, ab))) : Vec3(0, 1, 0);
    }
  }
  return d;
}

}  // namespace Engine::PhysicsDetail
