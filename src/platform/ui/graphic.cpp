// The graphic base and images: colour, hit-testing, draw order, and the image geometry (simple,
// sliced, filled horizontally, vertically and radially).
#include "platform/ui/graphic.h"

#include "platform/core/game_object.h"
#include "platform/core/rect_transform.h"
#include "platform/render/render2d.h"
#include "platform/ui/canvas.h"
#include "platform/ui/sprite.h"
#include "platform/ui/ui_internal.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace UIInternal {

// Local units go through the rect's world matrix first and the root canvas' own mapping second; w
// is 1 so that the matrix' translation counts. A false result means the point has no place on the
// screen, and screen is then not to be used.
bool LocalToScreen(const RectTransform& rect, const Canvas& root, Vec2 local, Vec2& screen) {
  const Vec4 w = rect.LocalToWorld() * Vec4(local, 0.0f, 1.0f);
  return root.WorldToScreen(Vec3(w), screen);
}

// Corners and texture coordinates are paired by index, so both arrays must run in the same order.
// One corner that cannot be mapped drops the whole quad, because a partly mapped one would be
// drawn distorted.
void DrawLocalQuad(const RectTransform& rect, const Canvas& root, const Vec2 local[4], const Vec2 uv[4],
                   uint32_t texture, Color color) {
  Vec2 corners[4];
  for (int i = 0; i < 4; ++i)
    if (!LocalToScreen(rect, root, local[i], corners[i])) return;
  Render2D::DrawQuad(corners, uv, texture, color);
}

// Measures how long one local unit along x becomes on the screen: 2 means that a unit covers two
// logical pixels. It returns 0 when either point cannot be mapped, so check the result before
// dividing by it.
float ScreenScale(const RectTransform& rect, const Canvas& root) {
  Vec2 a, b;
  if (!LocalToScreen(rect, root, {0, 0}, a) || !LocalToScreen(rect, root, {1, 0}, b)) return 0;
  return Math::Magnitude(b - a);
}

}  // namespace UIInternal

using UIInternal::DrawLocalQuad;

RectTransform* Graphic::GetRectTransform() const {
  return GetGameObject().GetRectTransform();
}

Canvas* Graphic::GetCanvas() const {
  return Canvas::Of(GetGameObject());
}

Color Graphic::DrawColor() const {
  // The channels multiply, so alpha 0.8 with a tint alpha of 0.5 inside groups of 0.5 ends at 0.2.
  Color c{color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
  c.a *= CanvasGroup::AlphaOf(GetGameObject());
  return c;
}

bool Graphic::HitTest(Vec2 screenPoint) const {
  const RectTransform* rect = GetRectTransform();
  return rect && RectangleContainsScreenPoint(*rect, screenPoint);
}

namespace {
// An inactive object ends the walk for its whole subtree, while a disabled graphic is only left
// out itself and its children are still visited. Parents are pushed before children, which puts
// later entries on top.
void Collect(const Transform& t, std::vector<Graphic*>& out) {
  const GameObject& go = t.GetGameObject();
  if (!go.ActiveInHierarchy()) return;
  for (size_t i = 0; i < go.ComponentCount(); ++i)
    if (auto* g = dynamic_cast<Graphic*>(go.ComponentAt(i)); g && g->Enabled()) out.push_back(g);
  for (int i = 0; i < t.ChildCount(); ++i) Collect(*t.Child(i), out);
}
}  // namespace

// Appends to out without clearing it, so a caller can gather several canvases in one list.
// Graphics on the canvas object itself come first.
void Graphic::CollectInDrawOrder(const Canvas& canvas, std::vector<Graphic*>& out) {
  Collect(canvas.GetTransform(), out);
}

// --- Image ---

void Image::SetNativeSize() {
  if (!sprite) return;
  if (RectTransform* rect = GetRectTransform()) rect->SetSize(sprite->Size());
}

namespace {

// The drawn rectangle: the whole rect, or the sprite's aspect fitted inside it.
Rect DrawnRect(const Image& image, const RectTransform& rect) {
  Rect r = rect.GetRect();
  // Sliced images ignore preserveAspect, since their middle cells are meant to stretch over the
  // whole rectangle.
  if (!image.preserveAspect || !image.sprite || image.type == ImageType::Sliced) return r;
  const Vec2 s = image.sprite->Size();
  // Empty sizes leave here because both aspects below divide by a height.
  if (s.x <= 0 || s.y <= 0 || r.width <= 0 || r.height <= 0) return r;
  const float spriteAspect = s.x / s.y;
  const float rectAspect = r.width / r.height;
  const Vec2 c = r.Center();
  // A sprite wider in proportion than the rectangle keeps the full width and loses height. A
  // 200x100 sprite in a 100x100 rectangle has aspect 2 against 1, so the height becomes 50 and y
  // moves up by 25 to stay centred.
  if (spriteAspect > rectAspect) {
    r.height = r.width / spriteAspect;
  } else {
    r.width = r.height * spriteAspect;
  }
  r.x = c.x - r.width * 0.5f;
  r.y = c.y - r.height * 0.5f;
  return r;
}

// Local rect (y up) and a 0..1 sub-rectangle of it (fractions from the bottom left) → quad.
void DrawSub(const RectTransform& rect, const Canvas& root, Rect r, Vec2 f0, Vec2 f1, uint32_t tex, Color c) {
  const float x0 = r.x + r.width * f0.x, x1 = r.x + r.width * f1.x;
  const float y0 = r.y + r.height * f0.y, y1 = r.y + r.height * f1.y;
  const Vec2 local[4] = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
  // The same fractions cut the texture and the rectangle, so a partial fill crops the sprite
  // instead of squeezing it. Fractions count from the bottom and v from the top, hence the 1 - f.
  const Vec2 uv[4] = {{f0.x, 1 - f1.y}, {f1.x, 1 - f1.y}, {f1.x, 1 - f0.y}, {f0.x, 1 - f0.y}};
  DrawLocalQuad(rect, root, local, uv, tex, c);
}

// Cuts the rectangle into a 3x3 grid: corners keep their border size, edges stretch along one axis
// and the centre along both.
void DrawSliced(const Image& img, const RectTransform& rect, const Canvas& root, Rect r, uint32_t tex,
                Color c) {
  const Vec2 size = img.sprite->Size();
  Vec4 b = img.sprite->Border();  // left, bottom, right, top in pixels
  // Borders wider than the rectangle shrink together so the corners still meet.
  const float sx = b.x + b.z > r.width && b.x + b.z > 0 ? r.width / (b.x + b.z) : 1.0f;
  // Bottom and top borders of 30 in a height of 40 give 40 / 60, so each shrinks to 20 and the
  // middle row vanishes. The test for a positive sum prevents a division by zero when there are no
  // borders and the height is negative.
  const float sy = b.y + b.w > r.height && b.y + b.w > 0 ? r.height / (b.y + b.w) : 1.0f;
  const float xs[4] = {r.x, r.x + b.x * sx, r.x + r.width - b.z * sx, r.x + r.width};
  const float ys[4] = {r.y, r.y + b.y * sy, r.y + r.height - b.w * sy, r.y + r.height};
  // Texture cuts use the unshrunk borders, so a shrunk corner still shows its whole piece of the
  // sprite. A left border of 20 on a sprite 100 wide cuts at 0.2.
  const float us[4] = {0, b.x / size.x, 1 - b.z / size.x, 1};
  const float vs[4] = {1, 1 - b.y / size.y, b.w / size.y, 0};  // uv v from the top
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // Columns and rows without extent are skipped, as happens with a zero border or a middle
      // collapsed by shrinking.
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      const Vec2 local[4] = {{xs[i], ys[j + 1]}, {xs[i + 1], ys[j + 1]}, {xs[i + 1], ys[j]}, {xs[i], ys[j]}};
      const Vec2 uv[4] = {{us[i], vs[j + 1]}, {us[i + 1], vs[j + 1]}, {us[i + 1], vs[j]}, {us[i], vs[j]}};
      DrawLocalQuad(rect, root, local, uv, tex, c);
    }
  }
}

// A point on the border of the unit square [-1,1]² in the direction of an angle (radians).
Vec2 SquarePoint(float angle) {
  const Vec2 d{std::cos(angle), std::sin(angle)};
  // Dividing by the larger component pushes the point out to the nearest side: 45 degrees gives
  // (0.707, 0.707) and so (1, 1). Sine and cosine are never both zero, so m is not zero.
  const float m = std::max(std::fabs(d.x), std::fabs(d.y));
  return d / m;
}

// Builds a fan of triangles around the centre, starting at the fill origin and stopping at the
// filled angle.
void DrawRadial(const Image& img, const RectTransform& rect, const Canvas& root, Rect r, uint32_t tex,
                Color c) {
  const float fill = img.FillAmount();
  if (fill <= 0) return;
  // Start angle of each origin (bottom, right, top, left), counter-clockwise from +x.
  static constexpr float starts[4] = {-Math::Pi * 0.5f, 0, Math::Pi * 0.5f, Math::Pi};
  // fillOrigin is a plain public int, so it is clamped before it indexes the table.
  const float start = starts[std::clamp(img.fillOrigin, 0, 3)];
  const float dir = img.fillClockwise ? -1.0f : 1.0f;
  // Keep this a multiple of 8. With 32 steps of 11.25 degrees, the corners of the square at 45
  // degrees fall exactly on a step; otherwise a triangle would cut across them.
  constexpr int Segments = 32;
  const float total = fill * 2 * Math::Pi;
  const Vec2 centre = r.Center();
  // Maps the unit square onto the rectangle, so in a rectangle that is not square the angles
  // stretch with it.
  auto local = [&](Vec2 sq) { return centre + Vec2(sq.x * r.width * 0.5f, sq.y * r.height * 0.5f); };
  auto uvOf = [&](Vec2 sq) { return Vec2((sq.x + 1) * 0.5f, 1 - (sq.y + 1) * 0.5f); };
  for (int i = 0; i < Segments; ++i) {
    const float a0 = static_cast<float>(i) * 2 * Math::Pi / Segments;
    if (a0 >= total) break;
    // The last wedge ends at the filled angle itself. A fill of 0.3 covers 9.6 steps: nine whole
    // wedges and a tenth cut to 0.6 of its width.
    const float a1 = std::min(static_cast<float>(i + 1) * 2 * Math::Pi / Segments, total);
    const Vec2 p0 = SquarePoint(start + dir * a0), p1 = SquarePoint(start + dir * a1);
    // A triangle as a quad whose last two corners coincide.
    const Vec2 l[4] = {centre, local(p0), local(p1), local(p1)};
    const Vec2 uv[4] = {{0.5f, 0.5f}, uvOf(p0), uvOf(p1), uvOf(p1)};
    DrawLocalQuad(rect, root, l, uv, tex, c);
  }
}

}  // namespace

void Image::Draw() const {
  const RectTransform* rect = GetRectTransform();
  const Canvas* canvas = GetCanvas();
  if (!rect || !canvas) return;
  // Mapping to the screen goes through the root canvas even when the image sits in a nested one.
  const Canvas& root = canvas->RootCanvas();
  const Color c = DrawColor();
  if (c.a <= 0) return;
  const uint32_t tex = sprite ? sprite->Texture() : 0;
  const Rect r = DrawnRect(*this, *rect);
  switch (type) {
    case ImageType::Simple:
      DrawSub(*rect, root, r, {0, 0}, {1, 1}, tex, c);
      break;
    case ImageType::Sliced:
      // Without borders the grid would be a single centre cell, so one plain quad does the same.
      if (sprite && sprite->Border() != Vec4(0)) {
        DrawSliced(*this, *rect, root, r, tex, c);
      } else {
        DrawSub(*rect, root, r, {0, 0}, {1, 1}, tex, c);
      }
      break;
    case ImageType::Filled:
      if (fillMethod == FillMethod::Radial360) {
        DrawRadial(*this, *rect, root, r, tex, c);
      } else if (fillMethod == FillMethod::Horizontal) {
        const float f = fillAmount_;
        // Origins other than 1 fill from the left, including a value of 2 or 3 left over from a
        // radial fill. With f at 0.25, Right draws the fractions 0.75 to 1.
        if (fillOrigin == FillOrigin::Right) {
          DrawSub(*rect, root, r, {1 - f, 0}, {1, 1}, tex, c);
        } else {
          DrawSub(*rect, root, r, {0, 0}, {f, 1}, tex, c);
        }
      } else {
        // Vertical fill works the same way along y: with f at 0.25, Top draws the upper quarter
        // and other origins the lower one.
        const float f = fillAmount_;
        if (fillOrigin == FillOrigin::Top) {
          DrawSub(*rect, root, r, {0, 1 - f}, {1, 1}, tex, c);
        } else {
          DrawSub(*rect, root, r, {0, 0}, {1, f}, tex, c);
        }
      }
      break;
  }
}

// Tests the full rectangle first and the sprite's alpha only when a threshold is set. The fill
// amount plays no part here.
bool Image::HitTest(Vec2 screenPoint) const {
  const RectTransform* rect = GetRectTransform();
  if (!rect) return false;
  Vec2 local;
  if (!ScreenPointToLocalPointInRectangle(*rect, screenPoint, local)) return false;
  if (!rect->GetRect().Contains(local)) return false;
  if (alphaHitTestMinimumThreshold <= 0 || !sprite) return true;
  const Rect r = DrawnRect(*this, *rect);
  // With preserveAspect, the bands beside the fitted sprite let the pointer through once a
  // threshold is set. The size tests also guard the divisions below.
  if (!r.Contains(local) || r.width <= 0 || r.height <= 0) return false;
  const Vec2 uv{(local.x - r.x) / r.width, 1 - (local.y - r.y) / r.height};
  return sprite->AlphaAt(uv) >= alphaHitTestMinimumThreshold;
}

}  // namespace Engine
