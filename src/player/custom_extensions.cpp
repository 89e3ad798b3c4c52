// Angle, rotation and colour helpers.
#include "player/custom_extensions.h"

#include "platform/core/transform.h"
#include "platform/ui/graphic.h"

#include <cmath>

namespace Gunward {

// Folds degrees with a remainder and one subtraction, and edits colours and rotations by
// rebuilding the whole value: SetFade passes the text's colour through SetAlpha, whose by-value
// parameter leaves the caller's colour untouched.
float CustomExtensions::WrapAngle(float angle) {
  const float r = std::fmod(angle, 360.0f);
  return r > 180.0f ? r - 360.0f : r;
}

void CustomExtensions::SetFade(Engine::Text& text, float value) {
  text.color = SetAlpha(text.color, value);
}

void CustomExtensions::AnulateRotationExceptY(Engine::Transform& node) {
  node.SetEulerAngles(Engine::Vec3(0, node.EulerAngles().y, 0));
}

Engine::Color CustomExtensions::SetAlpha(Engine::Color color, float alpha) {
  color.a = alpha;
  return color;
}

}  // namespace Gunward
