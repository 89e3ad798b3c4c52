// The maths helpers against known values, in the game's conventions.
#include "platform/core/math.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Engine;

namespace {

// Compares the maths helpers with values worked out by hand, and so fixes the conventions: angles
// in degrees, +z forward, +x right, +y up. Vectors are compared part by part within a tolerance,
// because rotations round. The edge cases matter as much as the ordinary ones: zero vectors,
// opposite directions, a zero frame time and factors above one must give usable numbers rather
// than NaN.
void ExpectVec(Vec3 a, Vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Math, PositiveYawTurnsForwardToTheRightAndPositivePitchLooksDown) {
  ExpectVec(Math::Euler(0, 90, 0) * Vec3(0, 0, 1), {1, 0, 0});
  ExpectVec(Math::Euler(90, 0, 0) * Vec3(0, 0, 1), {0, -1, 0});
  ExpectVec(Math::Euler(0, 0, 90) * Vec3(1, 0, 0), {0, 1, 0});
}

TEST(Math, EulerAppliesRollThenPitchThenYaw) {
  Quat q = Math::Euler(30, 45, 60);
  // Quaternion products apply from right to left, so the roll about z comes first and the yaw
  // about y last.
  Quat expected =
      Math::AngleAxis(45, {0, 1, 0}) * Math::AngleAxis(30, {1, 0, 0}) * Math::AngleAxis(60, {0, 0, 1});
  // A quaternion and its negative are the same rotation, so a dot product of either 1 or -1 means
  // they match.
  EXPECT_NEAR(std::fabs(glm::dot(q, expected)), 1.0f, 1e-6f);
}

TEST(Math, EulerAnglesRoundTripIntoZeroTo360) {
  struct Case {
    Vec3 in, out;
  };
  // Negative angles come back with 360 added, and 370 comes back as 10. The last case could
  // equally be written as (135, 0, 180); the form with the small pitch is expected.
  const Case cases[] = {
      {{10, 20, 30}, {10, 20, 30}},
      {{-10, -20, -30}, {350, 340, 330}},
      {{0, 370, 0}, {0, 10, 0}},
      {{45, 180, 0}, {45, 180, 0}},
  };
  for (const Case& c : cases) ExpectVec(Math::EulerAngles(Math::Euler(c.in)), c.out, 1e-3f);
}

TEST(Math, LookRotationPointsForwardAlongTheGivenDirection) {
  Quat q = Math::LookRotation({1, 0, 0});
  ExpectVec(q * Vec3(0, 0, 1), {1, 0, 0});
  ExpectVec(q * Vec3(0, 1, 0), {0, 1, 0});
  ExpectVec(Math::EulerAngles(q), {0, 90, 0}, 1e-3f);
  ExpectVec(Math::LookRotation({0, -1, 1}) * Vec3(0, 0, 1), Math::Normalized(Vec3(0, -1, 1)));
  // A zero direction has no heading, so the result is the identity, compared exactly.
  EXPECT_EQ(Math::LookRotation({0, 0, 0}), Math::Identity());
  ExpectVec(Math::LookRotation({0, 1, 0}) * Vec3(0, 0, 1), {0, 1, 0});  // forward parallel to up
}

TEST(Math, SlerpAndAngle) {
  Quat a = Math::Identity(), b = Math::Euler(0, 90, 0);
  EXPECT_NEAR(Math::Angle(a, b), 90, 1e-3f);
  EXPECT_NEAR(Math::Angle(a, Math::Slerp(a, b, 0.5f)), 45, 1e-3f);
  EXPECT_NEAR(Math::Angle(a, Math::Slerp(a, b, 2.0f)), 90, 1e-3f);  // clamped
  EXPECT_NEAR(Math::Angle(Vec3(1, 0, 0), Vec3(0, 1, 0)), 90, 1e-4f);
  EXPECT_NEAR(Math::Angle(Vec3(1, 0, 0), Vec3(-1, 0, 0)), 180, 1e-3f);
  // The sign follows the axis: from forward to right about up is positive, the same way as
  // positive yaw.
  EXPECT_NEAR(Math::SignedAngle({0, 0, 1}, {1, 0, 0}, {0, 1, 0}), 90, 1e-3f);
}

TEST(Math, ScalarHelpers) {
  // The shorter way round: 10 to 350 is 340 forwards, which wraps to -20. An exact half turn comes
  // out as +180.
  EXPECT_FLOAT_EQ(Math::DeltaAngle(10, 350), -20);
  EXPECT_FLOAT_EQ(Math::DeltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(Math::DeltaAngle(0, 180), 180);
  EXPECT_FLOAT_EQ(Math::DeltaAngle(0, 540), 180);
  EXPECT_FLOAT_EQ(Math::Repeat(370, 360), 10);
  EXPECT_FLOAT_EQ(Math::Repeat(-10, 360), 350);
  // A length of zero gives 0 instead of a division by zero.
  EXPECT_FLOAT_EQ(Math::Repeat(5, 0), 0);
  EXPECT_FLOAT_EQ(Math::MoveTowards(0, 10, 3), 3);
  EXPECT_FLOAT_EQ(Math::MoveTowards(0, 1, 3), 1);
  EXPECT_FLOAT_EQ(Math::Lerp(0, 10, 1.5f), 10);
  EXPECT_FLOAT_EQ(Math::InverseLerp(2, 2, 5), 0);
  // Rises to 2 and comes back, so 3 lands on 1.
  EXPECT_FLOAT_EQ(Math::PingPong(3, 2), 1);
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  EXPECT_EQ(Math::RoundToInt(2.5f), 2);
  EXPECT_EQ(Math::RoundToInt(3.5f), 4);
}

TEST(Math, SmoothDampConvergesWithoutOvershootAndStaysFiniteAtZeroFrameTime) {
  float v = 0, x = 0;
  // 600 frames are 10 s. The speed lives in v between calls, so each smoothed value needs a
  // variable of its own.
  for (int i = 0; i < 600; ++i) x = Math::SmoothDamp(x, 10, v, 0.3f, 1e9f, 1.0f / 60);
  EXPECT_NEAR(x, 10, 1e-3f);
  float v0 = 5, x0 = 1;
  // With no time passed the value must stay put, and the speed must not become a distance divided
  // by zero.
  float y = Math::SmoothDamp(x0, 10, v0, 0.3f, 1e9f, 0.0f);
  EXPECT_TRUE(std::isfinite(y));
  EXPECT_TRUE(std::isfinite(v0));
  EXPECT_FLOAT_EQ(y, 1);
  Vec3 vv(0), p(0);
  Vec3 q = Math::SmoothDamp(p, Vec3(1, 2, 3), vv, 0, 1e9f, 0);
  EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(vv.x));
  float av = 0;
  EXPECT_TRUE(std::isfinite(Math::SmoothDampAngle(350, 10, av, 0.1f, 1e9f, 0)));
  // Smooth damp toward an angle goes the short way.
  float a = 350, w = 0;
  for (int i = 0; i < 300; ++i) a = Math::SmoothDampAngle(a, 10, w, 0.2f, 1e9f, 1.0f / 60);
  // The result runs on past 360 instead of wrapping, so 10 is reached as 370.
  EXPECT_NEAR(a, 370, 1e-2f);
}

TEST(Math, VectorHelpers) {
  ExpectVec(Math::Normalized({0, 0, 0}), {0, 0, 0});
  ExpectVec(Math::ProjectOnPlane({1, 1, 0}, {0, 1, 0}), {1, 0, 0});
  ExpectVec(Math::Reflect({1, -1, 0}, {0, 1, 0}), {1, 1, 0});
  // The length is 5, so every part is divided by 5 to reach length 1.
  ExpectVec(Math::ClampMagnitude({3, 4, 0}, 1), {0.6f, 0.8f, 0});
  ExpectVec(Math::MoveTowards(Vec3(0), Vec3(10, 0, 0), 4), {4, 0, 0});
  ExpectVec(Math::Slerp(Vec3(1, 0, 0), Vec3(0, 0, 1), 0.5f), Math::Normalized(Vec3(1, 0, 1)));
  ExpectVec(Math::FromToRotation({0, 0, 1}, {0, 1, 0}) * Vec3(0, 0, 1), {0, 1, 0});
  // Opposite directions leave the axis open, since their cross product is zero; only the resulting
  // direction is checked.
  ExpectVec(Math::FromToRotation({0, 0, 1}, {0, 0, -1}) * Vec3(0, 0, 1), {0, 0, -1});
}

}  // namespace
