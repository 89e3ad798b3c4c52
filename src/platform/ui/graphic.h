// Graphics of the interface: the base every drawn element shares (colour, hit-test flag, canvas
// lookup), images with their fill and slicing, and texts with alignment, wrapping and measuring.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <string>
#include <vector>

namespace Engine {

class Scene;

class Canvas;
class RectTransform;
class Sprite;

class Graphic : public Component {
 public:
  // The colour the element is drawn in (multiplied with its sprite and the groups' alpha).
  Color color = Color::White();
  // Whether the element takes pointer events; off lets them through to what lies below.
  bool raycastTarget = true;

  RectTransform* GetRectTransform() const;
  Canvas* GetCanvas() const;
  // A tint the selectable widgets apply on top of the colour (their transition states).
  Color Tint() const { return tint_; }
  void SetTint(Color tint) { tint_ = tint; }
  // The colour actually drawn: colour × tint × the alpha of enclosing canvas groups.
  Color DrawColor() const;

  // Whether a screen point (logical pixels, (0,0) top left) hits this graphic: inside its
  // rectangle and, when the graphic asks, on an opaque part of it.
  virtual bool HitTest(Vec2 screenPoint) const;

  // Issues the draw calls of this element (canvas world coordinates → screen through the canvas).
  virtual void Draw() const {}

  // Every graphic of a canvas' hierarchy that is active, in draw order (parents before children,
  // siblings in order).
  static void CollectInDrawOrder(const Canvas& canvas, std::vector<Graphic*>& out);

 private:
  Color tint_ = Color::White();
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Fill origins: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial360 0 bottom, 1 right,
// 2 top, 3 left.
namespace FillOrigin {
enum : int { Left = 0, Right = 1, Bottom = 0, Top = 1 };
enum Radial : int { RadialBottom = 0, RadialRight = 1, RadialTop = 2, RadialLeft = 3 };
}  // namespace FillOrigin

class Image : public Graphic {
 public:
  const Sprite* sprite = nullptr;  // null draws a plain rectangle; sprites live for the process
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;
  // Alpha below which a point of the sprite lets pointer events through (0: the whole rectangle).
  float alphaHitTestMinimumThreshold = 0;

  float FillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount) { fillAmount_ = Math::Clamp01(amount); }
  // Makes the rectangle the sprite's pixel size.
  void SetNativeSize();

  bool HitTest(Vec2 screenPoint) const override;
  void Draw() const override;

 private:
  float fillAmount_ = 1;
};

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }

  float fontSize = 32;  // em height in canvas units
  bool bold = false;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
  float lineSpacing = 1;

  const std::string& GetText() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }

  // One laid-out line: its bytes in the text, its width and its left edge relative to the rect.
  struct Line {
    size_t begin = 0, end = 0;
    float width = 0;
    float x = 0;
    float top = 0;  // distance from the rectangle's top edge down to the line's top
  };
  // Lays the text out in the current rectangle (canvas units).
  void Layout(std::vector<Line>& lines) const;
  // Width of the widest line and the height of all lines if nothing wrapped.
  float PreferredWidth() const;
  float PreferredHeight() const;
  // Width of a piece of text at this font size, canvas units.
  float Measure(std::string_view utf8) const;
  float LineHeight() const;

  void Draw() const override;

  // Packs the text atlases a scene's texts (active or not) draw from, so no frame of play pays
  // for packing one: each text's layout size, and with a GL context its size on the screen (with
  // the upload); with a GL context its images' sprites are painted and uploaded too. Run as every
  // scene is activated.
  static void PrepareAtlases(const Scene& scene);
  // Says that texts in the world of this weight appear during play from object templates (which
  // no scene holds at its load), so every scene prepares the few atlases such texts draw from.
  static void DeclareWorldText(bool bold);

 private:
  std::string text_;
};

}  // namespace Engine
