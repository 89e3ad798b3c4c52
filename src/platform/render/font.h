// Glyph atlases of the interface fonts built with stb_truetype (private to the renderer).
#pragma once

#include "platform/render/render2d.h"
#include "platform/render/texture.h"

#include <string>

namespace Engine::RenderInternal {

struct FontAtlas;

// The font with this id, or null.
const FontAtlas* FindFont(Render2D::FontId id);
TexturePtr FontAtlasTexture(const FontAtlas& font);

}  // namespace Engine::RenderInternal

namespace Engine::Render2D {
// The font files used for regular and bold text (set before the first LoadFont).
void SetFontFiles(std::string regular, std::string bold);
}  // namespace Engine::Render2D
