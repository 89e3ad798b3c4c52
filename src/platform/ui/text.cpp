// Texts: measuring through the renderer's font metrics, word wrapping, alignment in the rectangle,
// vertical truncation and drawing at the on-screen pixel size for sharp glyphs.
#include "platform/core/game_object.h"
#include "platform/core/rect_transform.h"
#include "platform/core/scene.h"
#include "platform/render/render2d.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/sprite.h"
#include "platform/ui/ui_internal.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

// The atlas size a text of a pixel size draws from: steps about a fifth apart up to 96 pixels,
// larger text magnified from the 96-pixel atlas. Text whose size moves (a name over a soldier
// walking away, a banner growing in) then reuses a handful of atlases instead of packing one for
// every pixel size it passes through, and no atlas costs more than a fraction of a second to pack.
float AtlasSize(float size) {
  static constexpr float kSteps[] = {4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 16, 18,
                                     20, 22, 24, 28, 32, 38, 44, 52, 62, 74, 86, 96};
  const float s = std::max(size, 4.0f);
  for (float step : kSteps)
    if (s <= step + 0.25f) return step;
  return 96.0f;
}

// A text in the world (a fuse read-out over a grenade) changes its size on the screen every frame
// as it moves: it draws from two steps alone (steps the level's interface uses as well), the
// smaller one up to its size, the larger one above (magnified past it, which only a text a metre
// from the camera reaches), so it packs no atlas for each size it passes through.
constexpr float kWorldSteps[] = {16, 32};

float WorldAtlasSize(float size) {
  for (float step : kWorldSteps)
    if (size <= step + 0.25f) return step;
  return kWorldSteps[std::size(kWorldSteps) - 1];
}

Render2D::FontId FontFor(float size, bool bold) {
  return Render2D::LoadFont(AtlasSize(size), bold);
}

// Ratio between the requested size and the atlas size it draws from.
float FontScale(float size) {
  return size / AtlasSize(size);
}

int HorizontalIndex(TextAnchor a) {
  return static_cast<int>(a) % 3;
}
int VerticalIndex(TextAnchor a) {
  return static_cast<int>(a) / 3;
}

bool& WorldTextDeclared(bool bold) {
  static bool declared[2] = {false, false};
  return declared[bold ? 1 : 0];
}

}  // namespace

float Text::Measure(std::string_view utf8) const {
  return Render2D::MeasureText(FontFor(fontSize, bold), utf8) * FontScale(fontSize);
}

float Text::LineHeight() const {
  const auto& m = Render2D::GetFontMetrics(FontFor(fontSize, bold));
  const float h = m.lineHeight > 0 ? m.lineHeight * FontScale(fontSize) : fontSize * 1.15f;
  return h * lineSpacing;
}

void Text::Layout(std::vector<Line>& lines) const {
  lines.clear();
  const RectTransform* rect = GetRectTransform();
  const Rect r = rect ? rect->GetRect() : Rect{};
  const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap && r.width > 0;
  const std::string_view s = text_;

  // Break into lines at newlines and, when wrapping, before the word that would overflow.
  size_t lineStart = 0;
  while (lineStart <= s.size()) {
    size_t nl = s.find('\n', lineStart);
    if (nl == std::string_view::npos) nl = s.size();
    size_t begin = lineStart;
    while (true) {
      size_t end = nl;
      if (wrap && Measure(s.substr(begin, nl - begin)) > r.width) {
        // The longest run of whole words that fits; a single long word is split by characters.
        size_t fit = begin;
        size_t i = begin;
        while (i < nl) {
          size_t sp = s.find(' ', i);
          if (sp == std::string_view::npos || sp > nl) sp = nl;
          if (Measure(s.substr(begin, sp - begin)) > r.width) break;
          fit = sp;
          i = sp + 1;
        }
        if (fit == begin) {
          size_t j = begin;
          fit = begin;
          while (j < nl) {
            size_t k = j;
            Render2D::DecodeUtf8(s, k);
            if (Measure(s.substr(begin, k - begin)) > r.width && fit > begin) break;
            fit = k;
            j = k;
          }
        }
        end = fit;
      }
      Line line;
      line.begin = begin;
      line.end = end;
      lines.push_back(line);
      if (end >= nl) break;
      begin = end;
      while (begin < nl && s[begin] == ' ') ++begin;  // a wrapped line starts at its next word
      if (begin >= nl) break;
    }
    lineStart = nl + 1;
    if (nl == s.size()) break;
  }

  const float lh = LineHeight();
  if (verticalOverflow == VerticalWrapMode::Truncate && r.height > 0) {
    const size_t fits = static_cast<size_t>(std::max(1.0f, std::floor(r.height / lh + 1e-3f)));
    if (lines.size() > fits) lines.resize(fits);
  }
  const float total = lh * static_cast<float>(lines.size());
  const int v = VerticalIndex(alignment), h = HorizontalIndex(alignment);
  const float top = v == 0 ? 0 : v == 1 ? (r.height - total) * 0.5f : r.height - total;
  for (size_t i = 0; i < lines.size(); ++i) {
    Line& l = lines[i];
    l.width = Measure(s.substr(l.begin, l.end - l.begin));
    l.x = h == 0 ? 0 : h == 1 ? (r.width - l.width) * 0.5f : r.width - l.width;
    l.top = top + lh * static_cast<float>(i);
  }
}

float Text::PreferredWidth() const {
  float w = 0;
  std::string_view s = text_;
  size_t start = 0;
  while (start <= s.size()) {
    size_t nl = s.find('\n', start);
    if (nl == std::string_view::npos) nl = s.size();
    w = std::max(w, Measure(s.substr(start, nl - start)));
    start = nl + 1;
  }
  return w;
}

float Text::PreferredHeight() const {
  const auto lines = static_cast<float>(std::count(text_.begin(), text_.end(), '\n') + 1);
  return LineHeight() * lines;
}

void Text::DeclareWorldText(bool bold) {
  WorldTextDeclared(bold) = true;
}

void Text::PrepareAtlases(const Scene& scene) {
  static std::vector<Text*> texts;  // reused: loads never nest
  static std::vector<Image*> images;
  const bool drawing = Render2D::Active();
  if (drawing)
    for (bool bold : {false, true})
      if (WorldTextDeclared(bold))
        for (float step : kWorldSteps) Render2D::PrepareFont(step, bold);
  for (GameObject* root : scene.Roots()) {
    if (!root || root->IsDestroyed()) continue;
    texts.clear();
    root->GetComponentsInChildren(texts, true);
    for (const Text* t : texts) {
      FontFor(t->fontSize, t->bold);  // layout and measuring
      if (!drawing) continue;
      const Canvas* canvas = t->GetCanvas();
      if (!canvas) continue;
      const Canvas& rootCanvas = canvas->RootCanvas();
      if (rootCanvas.renderMode == RenderMode::WorldSpace) {
        for (float step : kWorldSteps) Render2D::PrepareFont(step, t->bold);
        continue;
      }
      Render2D::PrepareFont(AtlasSize(t->fontSize * rootCanvas.ScaleFactor()), t->bold);
    }
    if (!drawing) continue;
    images.clear();
    root->GetComponentsInChildren(images, true);
    for (const Image* image : images)
      if (image->sprite) Render2D::PrepareTexture(image->sprite->Texture());
  }
  texts.clear();
  images.clear();
}

void Text::Draw() const {
  const RectTransform* rect = GetRectTransform();
  const Canvas* canvas = GetCanvas();
  if (!rect || !canvas || text_.empty()) return;
  const Color c = DrawColor();
  if (c.a <= 0) return;
  const Canvas& root = canvas->RootCanvas();
  const float scale = UIInternal::ScreenScale(*rect, root);
  if (scale <= 0) return;
  const float pixelSize = fontSize * scale;
  // The atlas follows the text's size on its canvas, not the scale of its own placement: a text
  // scaled by an animation draws from one atlas throughout.
  const RectTransform* canvasRect = root.GetGameObject().GetRectTransform();
  const float canvasScale = canvasRect ? UIInternal::ScreenScale(*canvasRect, root) : scale;
  const float atlasSize = root.renderMode == RenderMode::WorldSpace
                              ? WorldAtlasSize(pixelSize)
                              : AtlasSize(canvasScale > 0 ? fontSize * canvasScale : pixelSize);
  const Render2D::FontId font = FontFor(atlasSize, bold);
  const float drawScale = pixelSize / atlasSize;
  static std::vector<Line> lines;  // reused: drawing never nests
  Layout(lines);
  const Rect r = rect->GetRect();
  const std::string_view s = text_;
  for (const Line& l : lines) {
    Vec2 topLeft;
    if (!UIInternal::LocalToScreen(*rect, root, {r.x + l.x, r.y + r.height - l.top}, topLeft)) continue;
    Render2D::DrawText(font, s.substr(l.begin, l.end - l.begin), topLeft, c, drawScale);
  }
}

}  // namespace Engine
