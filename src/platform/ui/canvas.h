// Canvases: the root of an interface hierarchy. A screen-space canvas covers the logical screen and
// scales its contents from a reference resolution; a world-space canvas is placed in the 3D world
// (bars above characters) and drawn where the main camera sees it. CanvasGroup fades and blocks a
// whole subtree.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <vector>

namespace Engine {

class RectTransform;
class Camera;

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };
enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Component {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;  // higher draws later (on top) and is hit first
  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1920, 1080};
  // 0 matches the width, 1 the height, between blends the two in log space.
  float matchWidthOrHeight = 0;
  float constantScaleFactor = 1;  // used by ConstantPixelSize

  // The scale from canvas units to logical screen pixels of a screen-space canvas for a screen size.
  static float ComputeScaleFactor(Vec2 screen, Vec2 reference, float match);
  // The scale in use (1 for a world-space canvas).
  float ScaleFactor() const;

  // The outermost canvas among this object's ancestors (itself if none).
  Canvas& RootCanvas() const;
  bool IsRootCanvas() const;
  // The canvas that lays out and draws an object: the nearest canvas of its ancestors, or null.
  static Canvas* Of(const GameObject& object);

  // Fits a screen-space root canvas to the logical screen: size = screen / scale factor, placed so
  // that canvas world coordinates are screen pixels with y up from the bottom left.
  void Refresh();

  // A world point of this canvas' hierarchy → logical screen pixels ((0,0) top left). For a
  // world-space canvas through the main camera; false when behind it or no camera exists.
  bool WorldToScreen(Vec3 world, Vec2& screen) const;
  // The point of the canvas plane (world coordinates) under a screen point; false if none.
  bool ScreenToWorldPlane(Vec2 screen, Vec3& world) const;

  // Every enabled root canvas in draw order (sorting order, then the order they were enabled).
  static void RootCanvases(std::vector<Canvas*>& out);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  uint64_t enableSerial_ = 0;
};

// Fades and blocks a subtree: alpha multiplies the colours of every graphic below; a group that does
// not block raycasts lets pointer events through to what lies under it; a non-interactable group
// makes its widgets ignore input.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // The product of alphas of the groups above an object (itself included).
  static float AlphaOf(const GameObject& object);
  static bool BlocksRaycasts(const GameObject& object);
  static bool Interactable(const GameObject& object);
};

// Converts a screen point (logical pixels, (0,0) top left) to a point in the rectangle's local
// coordinates (relative to its pivot, y up). False when the point cannot be placed on its plane
// (a world-space canvas seen edge on, or no canvas).
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint, Vec2& localPoint);
// Whether a screen point lies inside the rectangle.
bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint);
// The four corners of a rectangle in logical screen pixels: bottom left, top left, top right,
// bottom right (on screen, (0,0) top left). False when it cannot be projected.
bool GetScreenCorners(const RectTransform& rect, Vec2 corners[4]);
// The centre of a rectangle on screen.
bool GetScreenCenter(const RectTransform& rect, Vec2& center);

}  // namespace Engine
