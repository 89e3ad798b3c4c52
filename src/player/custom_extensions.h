// Small angle, rotation and colour helpers used across the game.
#pragma once

#include "platform/core/math.h"

namespace Engine {
class Text;
class Transform;
}  // namespace Engine

namespace Gunward {

class CustomExtensions {
 public:
  CustomExtensions() = delete;

  // Folds an angle in degrees into (-180, 180] for positive inputs: 270 → -90, 540 → 180,
  // 190 → -170. The remainder keeps the sign of the input, so negative angles are not folded
  // (-270 stays -270).
  static float WrapAngle(float angle);
  // Sets the text's alpha to value (0..1), keeping its colour.
  static void SetFade(Engine::Text& text, float value);
  // Keeps only the node's world yaw: its world Euler angles become (0, yaw, 0).
  static void AnulateRotationExceptY(Engine::Transform& node);
  // The colour with its alpha replaced.
  static Engine::Color SetAlpha(Engine::Color color, float alpha);
};

}  // namespace Gunward
