// Analytic two-bone inverse kinematics by the law of cosines.
#include "platform/animation/ik_solver.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
// Result is in radians, 0 to pi. Rounding can push the cosine just past 1, where acos gives NaN,
// hence the clamp.
float AngleBetween(Vec3 a, Vec3 b) {
  const float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-6f || lb < 1e-6f) return 0;
  return std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f));
}
}  // namespace

Quat RotationBetween(Vec3 from, Vec3 to) {
  const float lf = glm::length(from), lt = glm::length(to);
  if (lf < 1e-6f || lt < 1e-6f) return Quat(1, 0, 0, 0);
  const Vec3 f = from / lf, t = to / lt;
  const float d = glm::dot(f, t);
  if (d > 0.999999f) return Quat(1, 0, 0, 0);
  // Opposite directions have a near-zero cross product and so no axis of their own. Any
  // perpendicular serves for a half turn; y steps in when f lies along x.
  if (d < -0.999999f) {
    Vec3 axis = glm::cross(Vec3(1, 0, 0), f);
    if (glm::length(axis) < 1e-3f) axis = glm::cross(Vec3(0, 1, 0), f);
    return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
  }
  return glm::normalize(glm::angleAxis(std::acos(d), glm::normalize(glm::cross(f, t))));
}

Quat TwoBoneBendDelta(Vec3 a, Vec3 b, Vec3 c, Vec3 target, Vec3 bendHint) {
  const float lab = glm::length(b - a), lcb = glm::length(c - b);
  if (lab < 1e-5f || lcb < 1e-5f) return Quat(1, 0, 0, 0);
  // Keep a hair short of full extension and of full fold so the angles stay well defined.
  const float eps = 1e-4f;
  // With bones of 3 and 4, a target at 10 counts as 6.9999; one at 5 gives a cosine of
  // (9+16-25)/24 = 0, a right angle at the joint.
  const float lat = std::clamp(glm::length(target - a), std::abs(lab - lcb) + eps, lab + lcb - eps);
  const float current = AngleBetween(a - b, c - b);
  const float wanted =
      std::acos(std::clamp((lab * lab + lcb * lcb - lat * lat) / (2 * lab * lcb), -1.0f, 1.0f));
  // Turning c-b about this axis by a positive angle opens the joint, so the sign of wanted -
  // current matters.
  Vec3 axis = glm::cross(a - b, c - b);
  if (glm::length(axis) < 1e-6f) axis = glm::cross(a - b, bendHint);
  if (glm::length(axis) < 1e-6f) return Quat(1, 0, 0, 0);
  return glm::angleAxis(wanted - current, glm::normalize(axis));
}

}  // namespace Engine
