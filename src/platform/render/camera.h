// The camera component: field of view, clip planes, clear, depth order, and the conversions
// between the screen (logical pixels, (0,0) top left), the viewport (0..1, (0,0) top left) and
// the world.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <cstdint>
#include <vector>

namespace Engine {

// A half line from an origin along a unit direction.
struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClear { Sky, SolidColor, DepthOnly };

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;     // vertical, degrees; game code animates it (scopes)
  float nearClipPlane = 0.1f;    // metres
  float farClipPlane = 1000.0f;  // metres
  CameraClear clearFlags = CameraClear::Sky;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};  // used by SolidColor
  float depth = 0;  // cameras draw from low to high depth; a later one draws over an earlier one
  uint32_t cullingMask = 0xFFFFFFFFu;  // layers this camera draws

  // The enabled camera tagged "MainCamera", else the first enabled camera; null when none.
  static Camera* Main();
  // Every enabled camera, sorted by depth (valid until a camera is enabled or disabled).
  static void AllCameras(std::vector<Camera*>& out);

  // Width / height of the logical screen.
  float Aspect() const;
  // World → GL view space (right-handed, looking along -z) and the GL projection.
  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix() const;
  Mat4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }

  // A ray from the camera through a screen point in logical pixels ((0,0) top left), starting on
  // the near plane.
  Ray ScreenPointToRay(Vec2 screenPx) const;
  // The same for a viewport point (0..1, (0,0) top left).
  Ray ViewportPointToRay(Vec2 viewport) const;
  // x, y in logical pixels ((0,0) top left), z the distance in metres in front of the camera
  // (negative behind it).
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 WorldToViewportPoint(Vec3 world) const;
  // The world point at screen (x, y) pixels and z metres in front of the camera.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  int slot_ = -1;
  uint64_t enableOrder_ = 0;  // which enabled camera came first
};

}  // namespace Engine
