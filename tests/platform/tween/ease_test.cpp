// The easing curves: end points, known values and the shapes that overshoot.
#include "platform/tween/tween.h"

#include <gtest/gtest.h>

namespace {
using Engine::Ease;
using Engine::Evaluate;

// Walks the enum by its integer values from 0 to InOutBounce, so it relies on the values having no
// gaps and on InOutBounce staying last. A curve added after it would be left out of this test.
TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOneAndHasAName) {
  for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
    auto e = static_cast<Ease>(i);
    EXPECT_NEAR(Evaluate(e, 0), 0, 1e-6) << Engine::EaseName(e);
    EXPECT_NEAR(Evaluate(e, 1), 1, 1e-6) << Engine::EaseName(e);
    EXPECT_FALSE(Engine::EaseName(e).empty()) << i;
    // Outside 0..1 the progress is clamped.
    EXPECT_EQ(Evaluate(e, -0.5f), 0) << Engine::EaseName(e);
    EXPECT_EQ(Evaluate(e, 2.f), 1) << Engine::EaseName(e);
  }
}

TEST(Ease, KnownValues) {
  struct Case {
    Ease ease;
    float t, expected;
  };
  // Most rows can be worked out by hand. InOutQuad at 0.75 is 1 - 2 * 0.25² = 0.875, and InCirc at
  // 0.6 is 1 - sqrt(1 - 0.36) = 0.2. OutBounce at 1 / 2.75 is where its first arc touches 1, and
  // InBack at 0.5 is 1 minus the OutBack value.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},        {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},  {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},    {Ease::InOutCubic, 0.5f, 0.5f},
      {Ease::InSine, 0.5f, 0.29289322f}, {Ease::OutSine, 0.5f, 0.70710678f},
      {Ease::InOutSine, 0.5f, 0.5f},     {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuint, 0.5f, 0.96875f},  {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutExpo, 0.5f, 0.96875f},   {Ease::InCirc, 0.6f, 0.2f},
      {Ease::OutCirc, 0.4f, 0.8f},       {Ease::OutBounce, 1 / 2.75f, 1.f},
      {Ease::InBounce, 0.5f, 0.234375f}, {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::InBack, 0.5f, -0.0876975f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5) << Engine::EaseName(c.ease) << " at " << c.t;
}

TEST(Ease, BackAndElasticOvershootWhileTheOthersStayInRange) {
  float maxOutBack = 0, minInBack = 0, maxOutElastic = 0;
  // Samples t from 0.01 to 0.99; the end points have their own test.
  for (int i = 1; i < 100; ++i) {
    float t = i / 100.f;
    maxOutBack = std::max(maxOutBack, Evaluate(Ease::OutBack, t));
    minInBack = std::min(minInBack, Evaluate(Ease::InBack, t));
    maxOutElastic = std::max(maxOutElastic, Evaluate(Ease::OutElastic, t));
    for (Ease e : {Ease::InQuad, Ease::OutQuad, Ease::InOutSine, Ease::OutBounce, Ease::InOutCirc}) {
      EXPECT_GE(Evaluate(e, t), -1e-6) << Engine::EaseName(e);
      EXPECT_LE(Evaluate(e, t), 1 + 1e-6) << Engine::EaseName(e);
    }
  }
  EXPECT_NEAR(maxOutBack, 1.1, 0.01);  // the classic 10% overshoot
  EXPECT_NEAR(minInBack, -0.1, 0.01);
  // Only a lower bound, since the peak found depends on where the samples fall.
  EXPECT_GT(maxOutElastic, 1.2f);
}

}  // namespace
