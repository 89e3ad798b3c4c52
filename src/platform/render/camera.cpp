// The camera's matrices and its screen, viewport and world conversions.
#include "platform/render/camera.h"

#include "platform/core/game_object.h"
#include "platform/render/registry.h"
#include "platform/window/screen.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace Engine {

using RenderInternal::Cameras;

// Each enable takes the next number from a shared counter, starting at 1, so a camera that is
// switched off and on again counts as newer than those that stayed on. Main and AllCameras use
// that number to break ties.
void Camera::OnEnable() {
  static uint64_t order = 0;
  enableOrder_ = ++order;
  Cameras().Add(this, &slot_);
}
void Camera::OnDisable() {
  Cameras().Remove(&slot_);
}
void Camera::OnDestroy() {
  Cameras().Remove(&slot_);
}

// A tagged camera wins as soon as the scan meets it, whatever its enable order; of two tagged
// ones, the lower registry index is returned. Without a tag, the lowest enable number wins.
Camera* Camera::Main() {
  auto& cams = Cameras();
  Camera* first = nullptr;
  for (size_t i = 0; i < cams.Size(); ++i) {
    Camera* c = cams.At(i);
    if (c->GetGameObject().CompareTag("MainCamera")) return c;
    if (!first || c->enableOrder_ < first->enableOrder_) first = c;
  }
  return first;
}

void Camera::AllCameras(std::vector<Camera*>& out) {
  out.clear();
  auto& cams = Cameras();
  for (size_t i = 0; i < cams.Size(); ++i) out.push_back(cams.At(i));
  // Insertion sort: a handful of cameras, and unlike stable_sort it needs no buffer every frame.
  auto before = [](const Camera* a, const Camera* b) {
    // Depth decides first, then enable order, so equal depths always sort the same way: depths 0,
    // 1, 0 enabled in that order come out as first, third, second.
    if (a->depth != b->depth) return a->depth < b->depth;
    return a->enableOrder_ < b->enableOrder_;
  };
  for (size_t i = 1; i < out.size(); ++i)
    for (size_t j = i; j > 0 && before(out[j], out[j - 1]); --j) std::swap(out[j], out[j - 1]);
}

float Camera::Aspect() const {
  return Screen::Aspect();
}

Mat4 Camera::ViewMatrix() const {
  const Transform& t = GetTransform();
  const Quat q = t.Rotation();
  const Vec3 p = t.Position();
  // World → camera (left-handed, +z forward), then z flipped into GL's right-handed view space.
  const Mat3 r = glm::mat3_cast(glm::conjugate(q));
  Mat4 view(r);
  // The translation is the camera position turned into camera axes and negated, which puts the
  // camera at the origin. Unrotated at (0, 0, -5), it sees the world origin at z = 5, and the flip
  // makes that -5.
  view[3] = Vec4(-(r * p), 1.0f);
  Mat4 flip(1.0f);
  flip[2][2] = -1.0f;
  return flip * view;
}

Mat4 Camera::ProjectionMatrix() const {
  // Near stays above zero and far stays beyond near, because the projection divides by their
  // difference. Near 0.1 with far 0.05 gives far 0.1001.
  const float nearP = std::max(nearClipPlane, 1e-4f);
  const float farP = std::max(farClipPlane, nearP * 1.001f);
  const float fov = std::clamp(fieldOfView, 0.01f, 179.0f);
  return glm::perspective(glm::radians(fov), Aspect(), nearP, farP);
}

Ray Camera::ViewportPointToRay(Vec2 viewport) const {
  const Transform& t = GetTransform();
  // Half the view's height one metre ahead, about 0.577 at 60 degrees. The clamp matches
  // ProjectionMatrix, so rays and drawn pixels agree.
  const float tanHalf = std::tan(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)) * 0.5f);
  // Viewport y grows downward; camera-space y grows upward.
  const float x = (viewport.x * 2.0f - 1.0f) * tanHalf * Aspect();
  const float y = (1.0f - viewport.y * 2.0f) * tanHalf;
  const Quat q = t.Rotation();
  const Vec3 dir = glm::normalize(q * Vec3(x, y, 1.0f));
  // Scales the vector before normalizing: its z is 1, so the start lies at exactly the near depth
  // even towards the corners.
  const Vec3 onNear = t.Position() + q * (Vec3(x, y, 1.0f) * nearClipPlane);
  return {onNear, dir};
}

Ray Camera::ScreenPointToRay(Vec2 screenPx) const {
  return ViewportPointToRay(
      {screenPx.x / static_cast<float>(Screen::Width()), screenPx.y / static_cast<float>(Screen::Height())});
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  const Transform& t = GetTransform();
  const Vec3 local = glm::conjugate(t.Rotation()) * (world - t.Position());
  const float tanHalf = std::tan(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)) * 0.5f);
  const float z = local.z;
  // Points on the camera plane have no projection; keep them finite and far off screen.
  const float w = std::fabs(z) > 1e-6f ? z : (z < 0 ? -1e-6f : 1e-6f);
  const float nx = local.x / (w * tanHalf * Aspect());
  const float ny = local.y / (w * tanHalf);
  // With tanHalf and aspect 1, local (1, 1, 2) gives (0.75, 0.25, 2). Behind the camera the
  // negative divisor mirrors x and y, so check the sign of z before using them.
  return {(nx + 1.0f) * 0.5f, (1.0f - ny) * 0.5f, z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Vec3 v = WorldToViewportPoint(world);
  return {v.x * static_cast<float>(Screen::Width()), v.y * static_cast<float>(Screen::Height()), v.z};
}

// Undoes WorldToScreenPoint. screen.z is depth along the camera's forward axis, not length along
// the ray; at 0 every pixel gives the camera position.
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  const Transform& t = GetTransform();
  const float tanHalf = std::tan(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)) * 0.5f);
  const float vx = screen.x / static_cast<float>(Screen::Width());
  const float vy = screen.y / static_cast<float>(Screen::Height());
  const float x = (vx * 2.0f - 1.0f) * tanHalf * Aspect();
  const float y = (1.0f - vy * 2.0f) * tanHalf;
  return t.Position() + t.Rotation() * (Vec3(x, y, 1.0f) * screen.z);
}

}  // namespace Engine
