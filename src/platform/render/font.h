// Glyph atlases of the interface fonts, filled with stb_truetype as glyphs are drawn (private to
// the renderer).
#pragma once

#include "platform/render/render2d.h"
#include "platform/render/texture.h"

#include <string>

namespace Engine::RenderInternal {

struct FontAtlas;

// The font with this id, or null.
const FontAtlas* FindFont(Render2D::FontId id);

}  // namespace Engine::RenderInternal

namespace Engine::Render2D {
// The font files used for regular and bold text (set before the first LoadFont).
void SetFontFiles(std::string regular, std::string bold);
}  // namespace Engine::Render2D
