// Canvas scaling, the registry of root canvases, canvas groups and the conversions between screen
// points and rectangles.
#include "platform/ui/canvas.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/rect_transform.h"
#include "platform/render/camera.h"
#include "platform/window/screen.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

// Keeps enabled canvases in one static list, fits screen-space roots to the screen and maps points
// between screen and canvas. OnEnable adds a canvas to the list, OnDisable removes it, and
// RootCanvases filters and sorts what is left for hit-testing and drawing. The rectangle helpers
// at the end find an object's nearest canvas, step up to its root and convert through that root,
// so the root's render mode picks the mapping. They rely on Refresh having run, since it makes
// overlay world units equal screen pixels. CanvasGroup queries are separate walks up the parents.
struct Registry {
  std::vector<Handle<Canvas>> canvases;
  uint64_t serial = 0;
};

Registry& Canvases() {
  static Registry r;
  return r;
}

float ScreenHeight() {
  return static_cast<float>(Screen::Height());
}

}  // namespace

float Canvas::ComputeScaleFactor(Vec2 screen, Vec2 reference, float match) {
  // A zero or negative size would give log2 no finite result, so the scale falls back to 1, which
  // also keeps the division in Refresh valid.
  if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  // Blending in log space keeps a 2× wider and 2× shorter screen at scale 1 for match 0.5.
  const float w = std::log2(screen.x / reference.x);
  const float h = std::log2(screen.y / reference.y);
  // For a 3840x1080 screen and a 1920x1080 reference, w = 1 and h = 0: match 0 gives 2, match 1
  // gives 1, and match 0.5 gives 2^0.5, about 1.41.
  return std::exp2(Math::LerpUnclamped(w, h, Math::Clamp01(match)));
}

float Canvas::ScaleFactor() const {
  if (renderMode == RenderMode::WorldSpace) return 1;
  // The lower bound keeps Refresh from dividing the screen size by zero or a negative factor.
  if (scaleMode == CanvasScaleMode::ConstantPixelSize) return std::max(constantScaleFactor, 1e-4f);
  return ComputeScaleFactor({static_cast<float>(Screen::Width()), ScreenHeight()}, referenceResolution,
                            matchWidthOrHeight);
}

// The walk doesn't stop at the first canvas found: each higher one replaces it, so the topmost
// wins, whether or not it is enabled.
Canvas& Canvas::RootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  for (Transform* t = GetTransform().Parent(); t; t = t->Parent())
    if (auto* c = t->GetGameObject().GetComponent<Canvas>()) root = c;
  return *root;
}

bool Canvas::IsRootCanvas() const {
  return &RootCanvas() == this;
}

Canvas* Canvas::Of(const GameObject& object) {
  return object.GetComponentInParent<Canvas>();
}

void Canvas::Refresh() {
  // Nested canvases keep their own layout and world-space ones their placement; only a
  // screen-space root is overwritten here.
  if (!IsRootCanvas() || renderMode == RenderMode::WorldSpace) return;
  RectTransform* rect = GetGameObject().GetRectTransform();
  if (!rect) return;
  const float s = ScaleFactor();
  const Vec2 screen{static_cast<float>(Screen::Width()), ScreenHeight()};
  // On a 2560x1440 screen with a 1920x1080 reference, s is 4/3 and size is 1920x1080 units, which
  // the local scale turns back into 2560x1440 pixels.
  const Vec2 size = screen / s;
  // Rewriting unchanged values would relayout the whole tree every frame.
  if (rect->AnchorMin() != Vec2(0.5f) || rect->AnchorMax() != Vec2(0.5f))
    rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  if (rect->Pivot() != Vec2(0.5f)) rect->SetPivot({0.5f, 0.5f});
  if (rect->LocalScale() != Vec3(s, s, 1)) rect->SetLocalScale({s, s, 1});
  if (rect->LocalRotation() != Math::Identity()) rect->SetLocalRotation(Math::Identity());
  if (rect->SizeDelta() != size) rect->SetSizeDelta(size);
  // With a centred pivot, half the screen as position puts the bottom left corner at world (0,0).
  if (rect->AnchoredPosition() != screen * 0.5f) rect->SetAnchoredPosition(screen * 0.5f);
}

bool Canvas::WorldToScreen(Vec3 world, Vec2& screen) const {
  if (renderMode == RenderMode::ScreenSpaceOverlay) {
    screen = {world.x, ScreenHeight() - world.y};
    return true;
  }
  Camera* cam = Camera::Main();
  if (!cam) return false;
  const Vec3 p = cam->WorldToScreenPoint(world);
  // Points at or behind the camera plane have no usable projection; `screen` is left unwritten.
  if (p.z <= 0) return false;
  screen = {p.x, p.y};
  return true;
}

bool Canvas::ScreenToWorldPlane(Vec2 screen, Vec3& world) const {
  if (renderMode == RenderMode::ScreenSpaceOverlay) {
    world = {screen.x, ScreenHeight() - screen.y, 0};
    return true;
  }
  Camera* cam = Camera::Main();
  if (!cam) return false;
  // The plane of the canvas: through its origin, facing along its forward axis.
  const Transform& t = GetTransform();
  const Ray ray = cam->ScreenPointToRay(screen);
  const Vec3 n = t.Forward();
  const float denom = Math::Dot(n, ray.direction);
  // The ray runs almost parallel to the plane, so the division below would blow up.
  if (std::fabs(denom) < 1e-6f) return false;
  // Distance along the ray to the plane: from the origin along +z to a canvas at z = 10 facing +z,
  // denom is 1 and d is 10. A negative d means the plane lies behind the ray's start.
  const float d = Math::Dot(n, t.Position() - ray.origin) / denom;
  if (d < 0) return false;
  world = ray.GetPoint(d);
  return true;
}

void Canvas::RootCanvases(std::vector<Canvas*>& out) {
  out.clear();
  auto& list = Canvases().canvases;
  // Must precede the loop, which dereferences every handle without a check.
  std::erase_if(list, [](const Handle<Canvas>& h) { return !h; });
  for (auto& h : list) {
    Canvas* c = h.Get();
    if (c->IsActiveAndEnabled() && c->IsRootCanvas()) out.push_back(c);
  }
  // A handful of canvases: an insertion sort in place, stable and without the temporary buffer a
  // library stable sort allocates every frame.
  auto before = [](const Canvas* a, const Canvas* b) {
    // Ascending, so the canvas drawn on top comes last; equal orders fall back to the later
    // enabled one on top.
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->enableSerial_ < b->enableSerial_;
  };
  for (size_t i = 1; i < out.size(); ++i)
    for (size_t j = i; j > 0 && before(out[j], out[j - 1]); --j) std::swap(out[j], out[j - 1]);
}

void Canvas::Awake() {
  Refresh();
}

void Canvas::OnEnable() {
  // A fresh serial on each enable moves a re-enabled canvas above others of the same sorting
  // order.
  enableSerial_ = ++Canvases().serial;
  Canvases().canvases.push_back(Handle<Canvas>(this));
  Refresh();
}

void Canvas::OnDisable() {
  std::erase_if(Canvases().canvases, [this](const Handle<Canvas>& h) { return !h || h.Get() == this; });
}

// Multiplies upwards from the object: a group at 0.5 under one at 0.8 gives 0.4, or 0.5 if the
// inner one ignores its parents. A disabled group is skipped along with its ignoreParentGroups
// flag.
float CanvasGroup::AlphaOf(const GameObject& object) {
  float a = 1;
  for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
    if (auto* g = t->GetGameObject().GetComponent<CanvasGroup>(); g && g->Enabled()) {
      a *= g->alpha;
      if (g->ignoreParentGroups) break;
    }
  }
  return a;
}

bool CanvasGroup::BlocksRaycasts(const GameObject& object) {
  for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
    if (auto* g = t->GetGameObject().GetComponent<CanvasGroup>(); g && g->Enabled()) {
      // Tested before ignoreParentGroups, so that flag shields a group from its ancestors but not
      // from its own setting.
      if (!g->blocksRaycasts) return false;
      if (g->ignoreParentGroups) break;
    }
  }
  return true;
}

bool CanvasGroup::Interactable(const GameObject& object) {
  for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
    if (auto* g = t->GetGameObject().GetComponent<CanvasGroup>(); g && g->Enabled()) {
      if (!g->interactable) return false;
      if (g->ignoreParentGroups) break;
    }
  }
  return true;
}

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint, Vec2& localPoint) {
  const Canvas* canvas = Canvas::Of(rect.GetGameObject());
  if (!canvas) return false;
  const Canvas& root = canvas->RootCanvas();
  Vec3 world;
  if (!root.ScreenToWorldPlane(screenPoint, world)) return false;
  // The 1 in w makes the matrix apply its translation. The point was found on the root canvas's
  // plane, and its local z is dropped.
  const Vec4 local = rect.WorldToLocal() * Vec4(world, 1.0f);
  localPoint = {local.x, local.y};
  return true;
}

bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint) {
  Vec2 local;
  // The conversion must run first, as `local` is only set when it succeeds.
  return ScreenPointToLocalPointInRectangle(rect, screenPoint, local) && rect.GetRect().Contains(local);
}

bool GetScreenCorners(const RectTransform& rect, Vec2 corners[4]) {
  const Canvas* canvas = Canvas::Of(rect.GetGameObject());
  if (!canvas) return false;
  const Canvas& root = canvas->RootCanvas();
  const Rect r = rect.GetRect();
  const Vec2 local[4] = {
      {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
  const Mat4 m = rect.LocalToWorld();
  for (int i = 0; i < 4; ++i) {
    const Vec4 w = m * Vec4(local[i], 0.0f, 1.0f);
    // One corner that can't be projected fails the whole call, and earlier entries of `corners`
    // may already be written by then.
    if (!root.WorldToScreen(Vec3(w), corners[i])) return false;
  }
  return true;
}

bool GetScreenCenter(const RectTransform& rect, Vec2& center) {
  const Canvas* canvas = Canvas::Of(rect.GetGameObject());
  if (!canvas) return false;
  const Rect r = rect.GetRect();
  // Uses the rectangle's middle, not its pivot: a 100x40 rectangle with its pivot at the bottom
  // left projects local (50,20).
  const Vec4 w = rect.LocalToWorld() * Vec4(r.Center(), 0.0f, 1.0f);
  return canvas->RootCanvas().WorldToScreen(Vec3(w), center);
}

}  // namespace Engine
