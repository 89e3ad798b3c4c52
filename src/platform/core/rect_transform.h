// The placement of interface objects: anchors and pivot in the parent's rectangle, an anchored
// position and a size, in canvas units (y up, as the layout works; screen conversion is the canvas').
#pragma once

#include "platform/core/transform.h"

namespace Engine {

class RectTransform : public Transform {
 public:
  using Transform::Transform;
  RectTransform* AsRect() override { return this; }

  Vec2 AnchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vec2 v);
  Vec2 AnchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vec2 v);
  void SetAnchors(Vec2 min, Vec2 max);
  Vec2 Pivot() const { return pivot_; }
  void SetPivot(Vec2 v);
  // Position of the pivot relative to the anchor reference point.
  Vec2 AnchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(Vec2 v);
  // Size added to the distance between the anchors.
  Vec2 SizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vec2 v);
  // The rectangle in local coordinates (relative to the pivot).
  Rect GetRect() const;
  // Size of the rectangle.
  Vec2 Size() const;
  void SetSize(Vec2 size);  // keeps the anchors, changes the size delta

  // Recomputes the local position from the anchored position and the parent's rectangle, and the
  // same for child rectangles.
  void Relayout();

 protected:
  void LocalPositionWritten() override;
  void ParentChanged(bool worldPositionStays) override;

 private:
  Vec2 ParentSize() const;

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 anchoredPosition_{0, 0};
  Vec2 sizeDelta_{100, 100};
};

}  // namespace Engine
