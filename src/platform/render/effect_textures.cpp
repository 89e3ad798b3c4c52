// Generated sprites: particle shapes and decal marks, drawn from noise once and cached.
#include "platform/render/effect_textures.h"

#include <algorithm>
#include <cmath>

namespace Engine::RenderInternal {
namespace {

constexpr int kCell = 64;

float Clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}

// Fills the four cells from a function (cell, x, y in -1..1) → colour.
template <class F>
TexturePtr Atlas(F&& cellColor) {
  std::vector<uint8_t> px(static_cast<size_t>(kCell * 4) * kCell * 4);
  for (int cell = 0; cell < 4; ++cell) {
    for (int y = 0; y < kCell; ++y) {
      for (int x = 0; x < kCell; ++x) {
        const float fx = (static_cast<float>(x) + 0.5f) / kCell * 2.0f - 1.0f;
        const float fy = (static_cast<float>(y) + 0.5f) / kCell * 2.0f - 1.0f;
        const Color c = cellColor(cell, fx, fy);
        uint8_t* p = &px[(static_cast<size_t>(y) * kCell * 4 + static_cast<size_t>(cell * kCell + x)) * 4];
        p[0] = static_cast<uint8_t>(Clamp01(c.r) * 255.0f + 0.5f);
        p[1] = static_cast<uint8_t>(Clamp01(c.g) * 255.0f + 0.5f);
        p[2] = static_cast<uint8_t>(Clamp01(c.b) * 255.0f + 0.5f);
        p[3] = static_cast<uint8_t>(Clamp01(c.a) * 255.0f + 0.5f);
      }
    }
  }
  return std::make_shared<Texture>(kCell * 4, kCell, std::move(px), true, false);
}

float Noise(float x, float y, int period, uint32_t seed) {
  return TextureGen::TileNoise(x * 0.5f + 0.5f, y * 0.5f + 0.5f, period, seed);
}

Vec4 Cell(int i) {
  // Half a texel inset keeps filtering from bleeding into the neighbour.
  const float w = 1.0f / 4.0f, inset = 0.5f / (kCell * 4);
  return {i * w + inset, 0.0f + 0.5f / kCell, (i + 1) * w - inset, 1.0f - 0.5f / kCell};
}

}  // namespace

TexturePtr ParticleAtlas() {
  static TexturePtr atlas = Atlas([](int cell, float x, float y) -> Color {
    const float r = std::sqrt(x * x + y * y);
    switch (cell) {
      case 0: {  // soft dot with a solid white core (lines and bars sample the core)
        const float a = r < 0.25f ? 1.0f : Clamp01(1.0f - (r - 0.25f) / 0.75f);
        return {1, 1, 1, a * a};
      }
      case 1: {  // smoke puff: noisy round blob
        const float n = 0.6f + 0.4f * TextureGen::TileFbm(x * 0.5f + 0.5f, y * 0.5f + 0.5f, 4, 4, 77);
        const float a = Clamp01((1.0f - r) * 1.6f) * n;
        return {1, 1, 1, a * a};
      }
      case 2: {  // spark: a thin bright streak along u
        const float a = Clamp01(1.0f - std::fabs(y) * 3.0f) * Clamp01(1.0f - std::fabs(x));
        return {1, 1, 1, a};
      }
      default: {  // flash: a star of rays around a hot core
        const float ang = std::atan2(y, x);
        const float rays = std::pow(std::fabs(std::cos(ang * 3.0f)), 8.0f) * Clamp01(1.0f - r);
        const float core = Clamp01(1.0f - r * 1.8f);
        return {1, 1, 1, Clamp01(core * core + rays)};
      }
    }
  });
  return atlas;
}

TexturePtr DecalAtlas() {
  static TexturePtr atlas = Atlas([](int cell, float x, float y) -> Color {
    const float r = std::sqrt(x * x + y * y);
    switch (cell) {
      case 0: {  // bullet hole: black centre, torn dark rim, fading dust ring
        const float rim = 0.28f + 0.08f * Noise(x, y, 8, 3);
        if (r < rim * 0.6f) return {0.02f, 0.02f, 0.02f, 1};
        if (r < rim) return {0.12f, 0.11f, 0.10f, 1};
        const float dust = Clamp01(1.0f - (r - rim) / (0.9f - rim)) * (0.5f + 0.5f * Noise(x, y, 16, 5));
        return {0.22f, 0.20f, 0.18f, dust * 0.8f};
      }
      case 1: {  // blood splat: lumpy blob with droplets
        const float edge = 0.55f + 0.3f * Noise(x, y, 6, 11) - 0.1f;
        const float drops = Noise(x, y, 24, 13) > 0.82f && r < 0.95f ? 1.0f : 0.0f;
        const float a = std::max(Clamp01((edge - r) * 8.0f), drops);
        const float shade = 0.7f + 0.3f * Noise(x, y, 16, 17);
        return {0.42f * shade, 0.02f, 0.02f, a * 0.95f};
      }
      case 2: {  // scorch: dark soot fading out unevenly
        const float n = TextureGen::TileFbm(x * 0.5f + 0.5f, y * 0.5f + 0.5f, 4, 4, 23);
        const float a = Clamp01((1.0f - r) * 1.5f) * (0.55f + 0.45f * n);
        return {0.05f, 0.045f, 0.04f, a};
      }
      default: {  // dirt kicked up
        const float n = TextureGen::TileFbm(x * 0.5f + 0.5f, y * 0.5f + 0.5f, 8, 3, 29);
        const float a = Clamp01((0.9f - r) * 2.0f) * n;
        return {0.30f, 0.24f, 0.17f, a};
      }
    }
  });
  return atlas;
}

TexturePtr BlobTexture() {
  static TexturePtr blob = TextureGen::FromFunction(
      64, 64,
      [](float u, float v) {
        const float x = u * 2.0f - 1.0f, y = v * 2.0f - 1.0f;
        const float fall = Clamp01(1.0f - (x * x + y * y));
        return Color{0, 0, 0, fall * fall};
      },
      true, false);
  return blob;
}

Vec4 ParticleCell(ParticleLook look) {
  return Cell(static_cast<int>(look));
}
Vec4 DecalCell(DecalKind kind) {
  return Cell(static_cast<int>(kind));
}
Vec2 SolidWhiteUv() {
  return {0.125f, 0.5f};
}

}  // namespace Engine::RenderInternal
