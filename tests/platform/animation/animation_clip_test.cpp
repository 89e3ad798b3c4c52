// Curve sampling: rotation curves from their kept polynomials, the segment search on uneven keys.
#include "platform/animation/animation_clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine {
namespace {

bool SameBits(Quat a, Quat b) {
  return std::memcmp(&a, &b, sizeof(Quat)) == 0;
}

float Angle(Quat a, Quat b) {
  return 2.0f * std::acos(std::min(1.0f, std::fabs(glm::dot(a, b))));
}

// Keys added out of order, unevenly spaced (one pair very close, one long gap) and with a neighbour
// in the far hemisphere: the curve passes through every key, and sampling the kept polynomials gives
// exactly what working them out from the keys gives, all along the curve.
TEST(AnimationClipCurves, CubicRotationsFromKeptPolynomialsMatchTheKeysAndPassThroughThem) {
  AnimationClip clip("Swing", 3.0f, true);
  const float times[] = {2.9f, 0.0f, 1.2f, 0.3f, 0.31f, 2.0f};
  const Vec3 angles[] = {{0, 170, 0}, {10, 0, 0}, {-40, 200, 15}, {20, 30, 5}, {21, 33, 6}, {0, -150, 80}};
  for (int k = 0; k < 6; ++k) clip.AddRotationKey("Hips", times[k], angles[k]);
  const BoneCurve& kept = *clip.FindCurve("Hips");
  ASSERT_EQ(kept.rotationCubic.size() + 1, kept.rotation.size());
  BoneCurve fromKeys = kept;
  fromKeys.rotationCubic.clear();  // counts disagree: sampled from the keys alone

  for (const RotationKey& key : kept.rotation)
    EXPECT_LT(Angle(kept.SampleRotation(key.time), key.value), 1e-3f) << key.time;
  for (int i = -10; i <= 310; ++i) {
    const float t = static_cast<float>(i) * 0.01f;
    EXPECT_TRUE(SameBits(kept.SampleRotation(t), fromKeys.SampleRotation(t))) << t;
  }
  EXPECT_TRUE(SameBits(kept.SampleRotation(-1.0f), kept.rotation.front().value));
  EXPECT_TRUE(SameBits(kept.SampleRotation(5.0f), kept.rotation.back().value));
  // A quarter of the way through a short segment stays near it: the search found the right one.
  EXPECT_LT(Angle(kept.SampleRotation(0.3025f), kept.rotation[1].value), 0.05f);
}

// Keys sharing a time and a nearly empty stretch: each key time finds the last key at it, and a
// time past every key but the last lands in the last segment.
TEST(AnimationClipCurves, SegmentSearchHandlesSharedTimesAndCrowdedKeys) {
  AnimationClip clip("Jerk", 1.0f, false);
  clip.AddRotationKey("Arm", 0.0f, Vec3(0, 0, 0));
  clip.AddRotationKey("Arm", 0.001f, Vec3(0, 10, 0));
  clip.AddRotationKey("Arm", 0.5f, Vec3(0, 20, 0));
  clip.AddRotationKey("Arm", 0.5f, Vec3(0, 60, 0));
  clip.AddRotationKey("Arm", 0.999f, Vec3(0, 80, 0));
  clip.AddRotationKey("Arm", 1.0f, Vec3(0, 90, 0));
  const BoneCurve& c = *clip.FindCurve("Arm");
  EXPECT_LT(Angle(c.SampleRotation(0.5f), AnimEuler(Vec3(0, 60, 0))), 1e-3f);
  EXPECT_LT(Angle(c.SampleRotation(0.001f), AnimEuler(Vec3(0, 10, 0))), 1e-3f);
  EXPECT_LT(Angle(c.SampleRotation(0.9995f), AnimEuler(Vec3(0, 85, 0))), 0.1f);
  const Quat early = c.SampleRotation(0.25f);
  EXPECT_GT(Angle(early, AnimEuler(Vec3(0, 10, 0))), 0.01f);
  EXPECT_LT(Angle(early, AnimEuler(Vec3(0, 15, 0))), 0.1f);
}

}  // namespace
}  // namespace Engine
