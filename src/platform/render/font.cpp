// Font atlases: the font files are read once; each (size, bold) pair gets an atlas that starts
// small and gathers the glyphs as they are first drawn (the printable ASCII ones together, the rest
// one by one), rasterised with stb_truetype's packer. Metrics, advances and kerning come straight
// from the font, so measuring and laying out text never rasterises anything (and needs no GL).
#include "platform/render/font.h"

#include "platform/core/log.h"

#include <fcntl.h>
#include <stb_rect_pack.h>
#include <stb_truetype.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Engine::RenderInternal {

struct FontAtlas {
  Render2D::FontMetrics metrics;
  const stbtt_fontinfo* info = nullptr;
  const unsigned char* data = nullptr;  // the font file
  int size = 0;                         // em size in pixels
  float scale = 0;                      // font units → pixels
  unsigned int oversample = 1;          // horizontal oversampling of the glyphs
  // Glyphs in the atlas, by code point, and the order they came in (a grown atlas packs them again
  // in that order).
  std::unordered_map<uint32_t, stbtt_packedchar> glyphs;
  std::vector<uint32_t> order;
  std::unordered_map<uint32_t, float> advances;  // measured code points
  int width = 0, height = 0;
  std::vector<unsigned char> alpha;          // the atlas's coverage, one byte a pixel
  std::unique_ptr<stbtt_pack_context> pack;  // packing into alpha; none before the first glyph
  bool asciiPacked = false;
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

bool InRanges(uint32_t cp) {
  for (auto [first, last] : kRanges)
    if (cp >= first && cp <= last) return true;
  return false;
}

struct FontFile {
  const unsigned char* data = nullptr;  // the file, mapped read-only for the rest of the run
  stbtt_fontinfo info{};
  bool ok = false;
};

// Maps a whole file read-only: only the pages the tables and glyphs in use touch are ever read
// (reading the two font files, 1.4 MB, into the heap cost a tenth of a headless start). Null when
// the file cannot be opened or is empty.
const unsigned char* MapFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  void* map = MAP_FAILED;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    map = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  return map == MAP_FAILED ? nullptr : static_cast<const unsigned char*>(map);
}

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
    f.data = MapFile(FontPath(bold));
    f.ok = f.data && stbtt_InitFont(&f.info, f.data, stbtt_GetFontOffsetForIndex(f.data, 0));
    if (!f.ok) Log::Errorf("Render2D: cannot read the font file {}; text will not show", FontPath(bold));
  }
  return f;
}

std::vector<std::unique_ptr<FontAtlas>>& Fonts() {
  static std::vector<std::unique_ptr<FontAtlas>> fonts;
  return fonts;
}

// An atlas of w × h pixels, empty, ready to pack into.
void StartAtlas(FontAtlas& font, int w, int h) {
  if (font.pack) stbtt_PackEnd(font.pack.get());
  font.width = w;
  font.height = h;
  font.alpha.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  font.pack = std::make_unique<stbtt_pack_context>();
  stbtt_PackBegin(font.pack.get(), font.alpha.data(), w, h, 0, 1, nullptr);
  stbtt_PackSetOversampling(font.pack.get(), font.oversample, 1);
}

// Packs and rasterises code points into the atlas; false when they do not all fit.
bool PackInto(FontAtlas& font, const uint32_t* cps, size_t count) {
  std::vector<int> codepoints(cps, cps + count);
  std::vector<stbtt_packedchar> chars(count);
  stbtt_pack_range range{};
  range.font_size = STBTT_POINT_SIZE(static_cast<float>(font.size));  // em size in pixels
  range.array_of_unicode_codepoints = codepoints.data();
  range.num_chars = static_cast<int>(count);
  range.chardata_for_range = chars.data();
  if (!stbtt_PackFontRanges(font.pack.get(), font.data, 0, &range, 1)) return false;
  for (size_t i = 0; i < count; ++i) font.glyphs[cps[i]] = chars[i];
  return true;
}

// Adds code points to the atlas, growing it (and packing every glyph again) when it is full.
void AddGlyphs(FontAtlas& font, std::vector<uint32_t> cps) {
  cps.erase(std::remove_if(cps.begin(), cps.end(), [&](uint32_t cp) { return font.glyphs.contains(cp); }),
            cps.end());
  if (cps.empty()) return;
  if (!font.pack) StartAtlas(font, font.width, font.height);
  if (!PackInto(font, cps.data(), cps.size())) {
    std::vector<uint32_t> all = font.order;
    all.insert(all.end(), cps.begin(), cps.end());
    do {
      if (font.width >= 4096 && font.height >= 4096) {
        Log::Errorf("Render2D: the glyphs of font size {} do not fit an atlas", font.size);
        return;
      }
      const bool wider = font.width <= font.height;
      StartAtlas(font, wider ? font.width * 2 : font.width, wider ? font.height : font.height * 2);
    } while (!PackInto(font, all.data(), all.size()));
  }
  font.order.insert(font.order.end(), cps.begin(), cps.end());
  // The atlas's texture follows (made with the first glyphs).
  std::vector<uint8_t> rgba(font.alpha.size() * 4);
  for (size_t i = 0; i < font.alpha.size(); ++i) {
    rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
    rgba[i * 4 + 3] = font.alpha[i];
  }
  if (font.textureId == 0)
    font.textureId = Render2D::CreateTexture(font.width, font.height, rgba.data(), true);
  else
    Render2D::UpdateTexture(font.textureId, font.width, font.height, rgba.data());
}

// The glyph of a code point in the atlas, rasterised now if it is not there yet (the printable
// ASCII set comes in at once, the first time anything is drawn); null when the font lacks it.
const stbtt_packedchar* Rasterised(FontAtlas& font, uint32_t cp) {
  if (auto it = font.glyphs.find(cp); it != font.glyphs.end()) return &it->second;
  if (!InRanges(cp)) return nullptr;
  std::vector<uint32_t> add;
  if (!font.asciiPacked) {
    font.asciiPacked = true;
    for (uint32_t c = 0x20; c <= 0x7E; ++c) add.push_back(c);
  }
  if (cp < 0x20 || cp > 0x7E) add.push_back(cp);
  AddGlyphs(font, std::move(add));
  auto it = font.glyphs.find(cp);
  return it == font.glyphs.end() ? nullptr : &it->second;
}

// The pen advance of a code point in pixels, without rasterising; false when the font lacks it.
bool Advance(FontAtlas& font, uint32_t cp, float& advance) {
  if (auto it = font.advances.find(cp); it != font.advances.end()) {
    advance = it->second;
    return true;
  }
  if (!InRanges(cp)) return false;
  // A code point the font has no glyph for shows the font's missing-glyph mark, as packing does.
  const int glyph = stbtt_FindGlyphIndex(font.info, static_cast<int>(cp));
  int width = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(font.info, glyph, &width, &lsb);
  advance = font.scale * static_cast<float>(width);
  font.advances.emplace(cp, advance);
  return true;
}

}  // namespace

const FontAtlas* FindFont(Render2D::FontId id) {
  auto& fonts = Fonts();
  return id >= 1 && id <= fonts.size() ? fonts[id - 1].get() : nullptr;
}

}  // namespace Engine::RenderInternal

namespace Engine::Render2D {

using namespace Engine::RenderInternal;

namespace {
FontAtlas* Font(FontId id) {
  auto& fonts = Fonts();
  return id >= 1 && id <= fonts.size() ? fonts[id - 1].get() : nullptr;
}
}  // namespace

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
  font->data = file.data;
  font->size = size;
  font->scale = stbtt_ScaleForMappingEmToPixels(&file.info, static_cast<float>(size));
  font->oversample = size < 40 ? 2 : 1;
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&file.info, &ascent, &descent, &gap);
  font->metrics.size = static_cast<float>(size);
  font->metrics.ascent = static_cast<float>(ascent) * font->scale;
  font->metrics.descent = static_cast<float>(-descent) * font->scale;
  font->metrics.lineHeight = static_cast<float>(ascent - descent + gap) * font->scale;
  // Room for the printable ASCII set to begin with (taken when the first glyph is drawn); the
  // atlas grows if more comes.
  const double need = 95.0 * (size * 0.55 * font->oversample + 2) * (size * 1.2 + 2);
  int w = 64, h = 64;
  while (static_cast<double>(w) * h < need) (w <= h ? w : h) *= 2;
  font->width = w;
  font->height = h;
  auto& fonts = Fonts();
  fonts.push_back(std::move(font));
  const auto id = static_cast<FontId>(fonts.size());
  cache[{size, bold}] = id;
  return id;
}

int FontAtlasCount() {
  return static_cast<int>(Fonts().size());
}

const FontMetrics& GetFontMetrics(FontId id) {
  static const FontMetrics none;
  const FontAtlas* f = FindFont(id);
  return f ? f->metrics : none;
}

bool GetGlyph(FontId id, uint32_t cp, Glyph& out) {
  FontAtlas* f = Font(id);
  if (!f) return false;
  const stbtt_packedchar* c = Rasterised(*f, cp);
  if (!c) return false;
  float x = 0, y = 0;
  stbtt_aligned_quad q;
  stbtt_GetPackedQuad(c, f->width, f->height, 0, &x, &y, &q, 0);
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
  FontAtlas* f = Font(id);
  if (!f) return 0;
  if (f->textureId == 0) Rasterised(*f, 'A');  // the texture comes with the first glyphs
  return f->textureId;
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
  FontAtlas* f = Font(id);
  if (!f) return 0;
  float width = 0, advance = 0;
  uint32_t prev = 0;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = DecodeUtf8(text, i);
    if (!Advance(*f, cp, advance)) {
      cp = 0xFFFD;  // a character the font lacks shows as the visible replacement mark
      if (!Advance(*f, cp, advance)) {
        cp = '?';
        if (!Advance(*f, cp, advance)) continue;
      }
    }
    if (prev) width += Kerning(id, prev, cp);
    width += advance;
    prev = cp;
  }
  return width;
}

float DrawText(FontId id, std::string_view text, Vec2 topLeft, Color color, float scale) {
  const FontAtlas* f = FindFont(id);
  if (!f) return 0;
  if (!Active()) return MeasureText(id, text) * scale;  // nothing drawn: nothing rasterised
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
    if (g.x1 > g.x0) {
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
