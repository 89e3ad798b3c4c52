// Line strips drawn as camera-facing ribbons (the grenade arc, tracers).
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <vector>

namespace Engine {

class LineRenderer : public Component {
 public:
  std::vector<Vec3> positions;  // the strip's points; local to the object unless useWorldSpace
  bool useWorldSpace = true;
  float startWidth = 0.05f;  // metres
  float endWidth = 0.05f;
  Color startColor = Color::White();
  Color endColor = Color::White();
  bool additive = false;  // glowing lines; else alpha blended

  void SetPositions(const Vec3* points, size_t count) { positions.assign(points, points + count); }
  size_t PositionCount() const { return positions.size(); }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  int slot_ = -1;
};

// A bar in the world that always faces the camera (soldier health bars): a background and a fill
// that shrinks from the right.
class WorldBar : public Component {
 public:
  float fill = 1.0f;        // 0..1
  Vec3 offset{0, 2.1f, 0};  // from the object's position, world metres
  Vec2 size{0.8f, 0.08f};   // metres
  Color fillColor{0.85f, 0.1f, 0.08f, 1};
  Color backColor{0.05f, 0.05f, 0.05f, 0.6f};
  bool hideWhenFull = false;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  int slot_ = -1;
};

}  // namespace Engine
