// The easing curves (the usual Penner set) and their names.
#include "platform/tween/tween.h"

#include <cmath>

namespace Engine {
namespace {

constexpr float Pi = 3.14159265358979323846f;
constexpr float BackC1 = 1.70158f;  // the classic 10% overshoot
constexpr float BackC2 = BackC1 * 1.525f;
// One more than BackC1, so that InBack arrives at 2.70158 - 1.70158 = 1 when t reaches 1.
constexpr float BackC3 = BackC1 + 1;
constexpr float ElasticC4 = 2 * Pi / 3;
constexpr float ElasticC5 = 2 * Pi / 4.5f;

float OutBounce(float t) {
  constexpr float n1 = 7.5625f, d1 = 2.75f;
  if (t < 1 / d1) return n1 * t * t;
  if (t < 2 / d1) {
    t -= 1.5f / d1;
    return n1 * t * t + 0.75f;
  }
  if (t < 2.5f / d1) {
    t -= 2.25f / d1;
    return n1 * t * t + 0.9375f;
  }
  t -= 2.625f / d1;
  return n1 * t * t + 0.984375f;
}

// Repeated multiplication, so a negative base keeps its sign for odd powers; OutBack depends on
// that when it passes t - 1.
float Pow(float t, int n) {
  float r = 1;
  for (int i = 0; i < n; ++i) r *= t;
  return r;
}

float InPow(float t, int n) {
  return Pow(t, n);
}
float OutPow(float t, int n) {
  return 1 - Pow(1 - t, n);
}
float InOutPow(float t, int n) {
  // The factor 2^(n-1) makes the halves join at 0.5: for n = 2 and t = 0.5 the first form gives 2
  // * 0.25 and the second 1 - 1 / 2.
  return t < 0.5f ? Pow(2, n - 1) * Pow(t, n) : 1 - Pow(-2 * t + 2, n) / 2;
}

}  // namespace

float Evaluate(Ease ease, float t) {
  // The ends are pinned here because some formulas miss them: InExpo at t = 0 would give 2^-10,
  // about 0.001. Between the ends the Back and Elastic curves may still leave the range 0..1.
  if (!(t > 0)) return 0;  // also NaN
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1 - std::cos(t * Pi / 2);
    case Ease::OutSine:
      return std::sin(t * Pi / 2);
    case Ease::InOutSine:
      return -(std::cos(Pi * t) - 1) / 2;
    case Ease::InQuad:
      return InPow(t, 2);
    case Ease::OutQuad:
      return OutPow(t, 2);
    case Ease::InOutQuad:
      return InOutPow(t, 2);
    case Ease::InCubic:
      return InPow(t, 3);
    case Ease::OutCubic:
      return OutPow(t, 3);
    case Ease::InOutCubic:
      return InOutPow(t, 3);
    case Ease::InQuart:
      return InPow(t, 4);
    case Ease::OutQuart:
      return OutPow(t, 4);
    case Ease::InOutQuart:
      return InOutPow(t, 4);
    case Ease::InQuint:
      return InPow(t, 5);
    case Ease::OutQuint:
      return OutPow(t, 5);
    case Ease::InOutQuint:
      return InOutPow(t, 5);
    case Ease::InExpo:
      return std::pow(2.f, 10 * t - 10);
    case Ease::OutExpo:
      return 1 - std::pow(2.f, -10 * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::pow(2.f, 20 * t - 10) / 2 : (2 - std::pow(2.f, -20 * t + 10)) / 2;
    case Ease::InCirc:
      return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc:
      return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                      : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
    case Ease::InBack:
      // Dips below 0 before rising: at t = 0.5 it gives about 0.338 - 0.425 = -0.088.
      return BackC3 * t * t * t - BackC1 * t * t;
    case Ease::OutBack:
      return 1 + BackC3 * Pow(t - 1, 3) + BackC1 * Pow(t - 1, 2);
    case Ease::InOutBack:
      return t < 0.5f ? (Pow(2 * t, 2) * ((BackC2 + 1) * 2 * t - BackC2)) / 2
                      : (Pow(2 * t - 2, 2) * ((BackC2 + 1) * (t * 2 - 2) + BackC2) + 2) / 2;
    case Ease::InElastic:
      return -std::pow(2.f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * ElasticC4);
    case Ease::OutElastic:
      return std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * ElasticC4) + 1;
    case Ease::InOutElastic:
      return t < 0.5f ? -(std::pow(2.f, 20 * t - 10) * std::sin((20 * t - 11.125f) * ElasticC5)) / 2
                      : (std::pow(2.f, -20 * t + 10) * std::sin((20 * t - 11.125f) * ElasticC5)) / 2 + 1;
    case Ease::InBounce:
      // The bounce out, mirrored in both time and value.
      return 1 - OutBounce(1 - t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
  }
  // An ease value with no case above behaves as linear.
  return t;
}

std::string_view EaseName(Ease ease) {
  static constexpr std::string_view names[] = {
      "Linear",    "InSine",     "OutSine",    "InOutSine", "InQuad",    "OutQuad",    "InOutQuad",
      "InCubic",   "OutCubic",   "InOutCubic", "InQuart",   "OutQuart",  "InOutQuart", "InQuint",
      "OutQuint",  "InOutQuint", "InExpo",     "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
      "InOutCirc", "InBack",     "OutBack",    "InOutBack", "InElastic", "OutElastic", "InOutElastic",
      "InBounce",  "OutBounce",  "InOutBounce"};
  // The enum's numeric value is the index, so the table has to keep the order of the enum's
  // declaration. A value past the table gives an empty view.
  auto i = static_cast<size_t>(ease);
  return i < std::size(names) ? names[i] : std::string_view{};
}

}  // namespace Engine
