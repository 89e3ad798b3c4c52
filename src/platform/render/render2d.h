// The screen-space 2D layer the interface draws through: textured, tinted quads and text in
// logical screen pixels with (0,0) at the top left, drawn after the 3D scene. Without a GL context
// every draw call is accepted and dropped; fonts and their metrics work everywhere (no GL needed).
// Colours here are display colours (no lighting or gamma applied).
#pragma once

#include "platform/core/math.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace Engine::Render2D {

using TextureId = uint32_t;  // 0 is the built-in white texture (plain colour quads)
using FontId = uint32_t;     // 0 is no font

// A texture from width × height RGBA8 pixels, rows from the top. filter: smooth, else nearest.
TextureId CreateTexture(int width, int height, const uint8_t* rgba, bool filter = true);
void UpdateTexture(TextureId id, int width, int height, const uint8_t* rgba);
// Uploads a texture now when a GL context is up (else at the renderer's start or its first draw),
// so the frame that first shows it does not pay for the upload.
void PrepareTexture(TextureId id);
void DestroyTexture(TextureId id);
// Size of a texture in pixels; (0, 0) for an unknown id.
Vec2 TextureSize(TextureId id);

// A quad by its four corners (top left, top right, bottom right, bottom left) and the uvs of the
// same corners (uv (0,0) is the texture's top left).
void DrawQuad(const Vec2 corners[4], const Vec2 uvs[4], TextureId texture, Color color);
// A rectangle (x, y its top left corner in pixels) turned by rotationDegrees (clockwise on screen)
// about pivot (0..1 inside the rectangle); uv is a rectangle in texture space (x, y its top left).
void DrawRect(Rect rect, Color color, TextureId texture = 0, Rect uv = {0, 0, 1, 1},
              float rotationDegrees = 0, Vec2 pivot = {0.5f, 0.5f});

// Clipping: draws inside the intersection of the pushed rectangles only.
void PushClip(Rect rect);
void PopClip();

// Text. A font is DejaVu Sans (or Bold) at a pixel size (em height), loaded once per process and
// cached; its glyph atlas fills as glyphs are first drawn (measuring rasterises nothing). Sizes are
// rounded to whole pixels (4..256).
FontId LoadFont(float pixelSize, bool bold = false);
// How many (size, weight) atlases have been packed in this process.
int FontAtlasCount();
// LoadFont and PrepareTexture of its atlas.
void PrepareFont(float pixelSize, bool bold = false);

struct FontMetrics {
  float size = 0;        // em height in pixels
  float ascent = 0;      // baseline to the top of tall glyphs, pixels (positive)
  float descent = 0;     // baseline to the bottom of descenders, pixels (positive)
  float lineHeight = 0;  // baseline to baseline
};
struct Glyph {
  float advance = 0;                     // pen movement in pixels
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad relative to the pen on the baseline (y down)
  Rect uv;                               // in the font's atlas
};

const FontMetrics& GetFontMetrics(FontId font);
// False for a code point the font lacks (callers draw the replacement '?'); puts the glyph into
// the atlas if it is not there yet.
bool GetGlyph(FontId font, uint32_t codepoint, Glyph& out);
float Kerning(FontId font, uint32_t left, uint32_t right);  // pixels to add to the advance
// Width of a line of UTF-8 text in pixels (no line breaks).
float MeasureText(FontId font, std::string_view utf8);
// Draws one line of UTF-8 text with the top of its line box at topLeft; returns its width.
float DrawText(FontId font, std::string_view utf8, Vec2 topLeft, Color color, float scale = 1.0f);
// Draws one glyph with the pen at a baseline point.
void DrawGlyph(FontId font, uint32_t codepoint, Vec2 pen, Color color, float scale = 1.0f);
// The atlas of a font as a texture id (for custom glyph quads); it grows as glyphs are added, so
// take a glyph's uv after adding it.
TextureId FontTexture(FontId font);

// Decodes the code point at byte index i and moves i past it (U+FFFD for a bad sequence).
uint32_t DecodeUtf8(std::string_view text, size_t& i);

// A function called every rendered frame, after the 3D scene and before the queued quads are
// drawn: the interface issues its draws there. Returns an id for RemoveDrawCallback.
int AddDrawCallback(std::function<void()> draw);
void RemoveDrawCallback(int id);

// Whether draws are recorded (a GL context exists); queued draws are dropped after each frame.
bool Active();

}  // namespace Engine::Render2D
