// Font atlases: the font files are read once, each (size, bold) pair packed into an atlas once per
// process with stb_truetype; glyph quads, metrics and kerning come from there (no GL needed).
#include "platform/render/font.h"

#include "platform/core/log.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

namespace Engine::RenderInternal {

struct FontAtlas {
  Render2D::FontMetrics metrics;
  const stbtt_fontinfo* info = nullptr;
  float scale = 0;  // font units → pixels
  struct Range {
    uint32_t first;
    std::vector<stbtt_packedchar> chars;
  };
  std::vector<Range> ranges;
  int width = 0, height = 0;
  TexturePtr texture;
  Render2D::TextureId textureId = 0;
};

namespace {

// The letters of the usual European languages (Latin with its extensions, Greek, Cyrillic),
// punctuation, the symbols the interface uses (arrows, stars, triangles) and the replacement
// character that stands for anything else.
constexpr std::array<std::pair<uint32_t, uint32_t>, 11> kRanges{{{0x20, 0x7E},
                                                                 {0xA0, 0x24F},
                                                                 {0x370, 0x3FF},
                                                                 {0x400, 0x4FF},
                                                                 {0x2010, 0x2027},
                                                                 {0x20AC, 0x20AC},
                                                                 {0x2122, 0x2122},
                                                                 {0x2190, 0x2193},
                                                                 {0x25B2, 0x25C0},
                                                                 {0x2605, 0x2606},
                                                                 {0xFFFD, 0xFFFD}}};

struct FontFile {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  bool ok = false;
};

std::string& FontPath(bool bold) {
  static std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static std::string boldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  return bold ? boldPath : regular;
}

FontFile& File(bool bold) {
  static FontFile files[2];
  static bool tried[2] = {false, false};
  FontFile& f = files[bold ? 1 : 0];
  if (!tried[bold ? 1 : 0]) {
    tried[bold ? 1 : 0] = true;
    std::ifstream in(FontPath(bold), std::ios::binary);
    f.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    f.ok = !f.data.empty() &&
           stbtt_InitFont(&f.info, f.data.data(), stbtt_GetFontOffsetForIndex(f.data.data(), 0));
    if (!f.ok) Log::Errorf("Render2D: cannot read the font file {}; text will not show", FontPath(bold));
  }
  return f;
}

std::vector<std::unique_ptr<FontAtlas>>& Fonts() {
  static std::vector<std::unique_ptr<FontAtlas>> fonts;
  return fonts;
}

bool Pack(FontAtlas& font, const FontFile& file, float size, int w, int h,
          std::vector<unsigned char>& pixels) {
  pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  stbtt_pack_context ctx;
  if (!stbtt_PackBegin(&ctx, pixels.data(), w, h, 0, 1, nullptr)) return false;
  const unsigned int over = size < 40 ? 2 : 1;
  stbtt_PackSetOversampling(&ctx, over, 1);
  std::vector<stbtt_pack_range> ranges;
  font.ranges.clear();
  font.ranges.reserve(kRanges.size());
  for (auto [first, last] : kRanges) {
    font.ranges.push_back({first, std::vector<stbtt_packedchar>(last - first + 1)});
  }
  for (auto& r : font.ranges) {
    stbtt_pack_range pr{};
    pr.font_size = STBTT_POINT_SIZE(size);  // em size in pixels
    pr.first_unicode_codepoint_in_range = static_cast<int>(r.first);
    pr.num_chars = static_cast<int>(r.chars.size());
    pr.chardata_for_range = r.chars.data();
    ranges.push_back(pr);
  }
  const int ok =
      stbtt_PackFontRanges(&ctx, file.data.data(), 0, ranges.data(), static_cast<int>(ranges.size()));
  stbtt_PackEnd(&ctx);
  return ok != 0;
}

const stbtt_packedchar* FindChar(const FontAtlas& font, uint32_t cp, int& index,
                                 const FontAtlas::Range*& range) {
  for (const auto& r : font.ranges) {
    if (cp >= r.first && cp < r.first + r.chars.size()) {
      index = static_cast<int>(cp - r.first);
      range = &r;
      const stbtt_packedchar& c = r.chars[static_cast<size_t>(index)];
      return (c.x1 > c.x0 || c.xadvance > 0) ? &c : nullptr;
    }
  }
  return nullptr;
}

}  // namespace

const FontAtlas* FindFont(Render2D::FontId id) {
  auto& fonts = Fonts();
  return id >= 1 && id <= fonts.size() ? fonts[id - 1].get() : nullptr;
}

TexturePtr FontAtlasTexture(const FontAtlas& font) {
  return font.texture;
}

}  // namespace Engine::RenderInternal

namespace Engine::Render2D {

using namespace Engine::RenderInternal;

void SetFontFiles(std::string regular, std::string bold) {
  FontPath(false) = std::move(regular);
  FontPath(true) = std::move(bold);
}

FontId LoadFont(float pixelSize, bool bold) {
  const int size = std::clamp(static_cast<int>(std::lround(pixelSize)), 4, 256);
  static std::map<std::pair<int, bool>, FontId> cache;
  if (auto it = cache.find({size, bold}); it != cache.end()) return it->second;
  FontFile& file = File(bold);
  if (!file.ok) return 0;

  auto font = std::make_unique<FontAtlas>();
  font->info = &file.info;
  font->scale = stbtt_ScaleForMappingEmToPixels(&file.info, static_cast<float>(size));
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&file.info, &ascent, &descent, &gap);
  font->metrics.size = static_cast<float>(size);
  font->metrics.ascent = static_cast<float>(ascent) * font->scale;
  font->metrics.descent = static_cast<float>(-descent) * font->scale;
  font->metrics.lineHeight = static_cast<float>(ascent - descent + gap) * font->scale;

  // Start from an estimate of the glyph area and grow until everything fits.
  size_t glyphs = 0;
  for (auto [first, last] : kRanges) glyphs += last - first + 1;
  const float over = size < 40 ? 2.0f : 1.0f;
  const double need = static_cast<double>(glyphs) * (size * 0.8 * over + 2) * (size * 1.25 + 2) * 1.2;
  int w = 256, h = 256;
  while (static_cast<double>(w) * h < need) (w <= h ? w : h) *= 2;
  std::vector<unsigned char> alpha;
  while (!Pack(*font, file, static_cast<float>(size), w, h, alpha)) {
    if (w >= 4096 && h >= 4096) {
      Log::Errorf("Render2D: font size {} does not fit an atlas", size);
      break;
    }
    (w <= h ? w : h) *= 2;
  }
  font->width = w;
  font->height = h;
  std::vector<uint8_t> rgba(alpha.size() * 4);
  for (size_t i = 0; i < alpha.size(); ++i) {
    rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
    rgba[i * 4 + 3] = alpha[i];
  }
  font->textureId = CreateTexture(w, h, rgba.data(), true);
  auto& fonts = Fonts();
  fonts.push_back(std::move(font));
  const auto id = static_cast<FontId>(fonts.size());
  cache[{size, bold}] = id;
  return id;
}

const FontMetrics& GetFontMetrics(FontId id) {
  static const FontMetrics none;
  const FontAtlas* f = FindFont(id);
  return f ? f->metrics : none;
}

bool GetGlyph(FontId id, uint32_t cp, Glyph& out) {
  const FontAtlas* f = FindFont(id);
  if (!f) return false;
  int index = 0;
  const FontAtlas::Range* range = nullptr;
  const stbtt_packedchar* c = FindChar(*f, cp, index, range);
  if (!c) return false;
  float x = 0, y = 0;
  stbtt_aligned_quad q;
  stbtt_GetPackedQuad(range->chars.data(), f->width, f->height, index, &x, &y, &q, 0);
  out.advance = c->xadvance;
  out.x0 = q.x0;
  out.y0 = q.y0;
  out.x1 = q.x1;
  out.y1 = q.y1;
  out.uv = {q.s0, q.t0, q.s1 - q.s0, q.t1 - q.t0};
  return true;
}

float Kerning(FontId id, uint32_t left, uint32_t right) {
  const FontAtlas* f = FindFont(id);
  if (!f) return 0;
  return static_cast<float>(
             stbtt_GetCodepointKernAdvance(f->info, static_cast<int>(left), static_cast<int>(right))) *
         f->scale;
}

TextureId FontTexture(FontId id) {
  const FontAtlas* f = FindFont(id);
  return f ? f->textureId : 0;
}

uint32_t DecodeUtf8(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  auto cont = [&](size_t k) { return k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : (b0 & 0xF8) == 0xF0 ? 4 : 0;
  if (len == 0) {
    ++i;
    return 0xFFFD;
  }
  uint32_t cp = b0 & (0xFF >> (len + 1));
  for (int k = 1; k < len; ++k) {
    if (!cont(i + static_cast<size_t>(k))) {
      i += static_cast<size_t>(k);
      return 0xFFFD;
    }
    cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
  }
  i += static_cast<size_t>(len);
  // Overlong forms and surrogates are not text.
  static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0xFFFD;
  return cp;
}

float MeasureText(FontId id, std::string_view text) {
  const FontAtlas* f = FindFont(id);
  if (!f) return 0;
  float width = 0;
  uint32_t prev = 0;
  Glyph g;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = DecodeUtf8(text, i);
    if (!GetGlyph(id, cp, g)) {
      cp = 0xFFFD;  // a character the font lacks shows as the visible replacement mark
      if (!GetGlyph(id, cp, g)) {
        cp = '?';
        if (!GetGlyph(id, cp, g)) continue;
      }
    }
    if (prev) width += Kerning(id, prev, cp);
    width += g.advance;
    prev = cp;
  }
  return width;
}

float DrawText(FontId id, std::string_view text, Vec2 topLeft, Color color, float scale) {
  const FontAtlas* f = FindFont(id);
  if (!f) return 0;
  Vec2 pen{topLeft.x, topLeft.y + f->metrics.ascent * scale};
  uint32_t prev = 0;
  Glyph g;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = DecodeUtf8(text, i);
    if (!GetGlyph(id, cp, g)) {
      cp = 0xFFFD;  // a character the font lacks shows as the visible replacement mark
      if (!GetGlyph(id, cp, g)) {
        cp = '?';
        if (!GetGlyph(id, cp, g)) continue;
      }
    }
    if (prev) pen.x += Kerning(id, prev, cp) * scale;
    if (g.x1 > g.x0 && Active()) {
      DrawRect({pen.x + g.x0 * scale, pen.y + g.y0 * scale, (g.x1 - g.x0) * scale, (g.y1 - g.y0) * scale},
               color, f->textureId, g.uv);
    }
    pen.x += g.advance * scale;
    prev = cp;
  }
  return pen.x - topLeft.x;
}

void DrawGlyph(FontId id, uint32_t cp, Vec2 pen, Color color, float scale) {
  const FontAtlas* f = FindFont(id);
  Glyph g;
  if (!f || !Active() || !GetGlyph(id, cp, g) || g.x1 <= g.x0) return;
  DrawRect({pen.x + g.x0 * scale, pen.y + g.y0 * scale, (g.x1 - g.x0) * scale, (g.y1 - g.y0) * scale}, color,
           f->textureId, g.uv);
}

}  // namespace Engine::Render2D
