// Textures: RGBA8 pixels kept on the CPU (painted when first read, so a headless run that never
// reads them never makes them) and uploaded lazily by the renderer; procedural surface textures for
// the content (concrete, dirt, grass, metal, ...).
#pragma once

#include "platform/core/math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Engine {

class Texture {
 public:
  // rgba holds width × height × 4 bytes, rows from the top. filter: smooth (with mipmaps) or
  // nearest; repeat: tiles outside 0..1, else clamps to the edge.
  Texture(int width, int height, std::vector<uint8_t> rgba, bool filter = true, bool repeat = true);
  // A texture whose pixels paint() makes the first time they are read (uploaded or sampled).
  using Painter = std::function<std::vector<uint8_t>()>;
  Texture(int width, int height, Painter paint, bool filter = true, bool repeat = true);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // A texture of white pixels with one byte each, their alpha (text, icons drawn in a colour): a
  // quarter of the memory of the same pixels in RGBA, sampled as (1, 1, 1, alpha).
  static std::shared_ptr<Texture> WhiteWithAlpha(int width, int height, std::vector<uint8_t> alpha,
                                                 bool filter = true, bool repeat = true);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Channels() const { return channels_; }  // bytes a pixel in Pixels(): 4 (RGBA) or 1 (alpha)
  bool Filter() const { return filter_; }
  bool Repeat() const { return repeat_; }
  const std::vector<uint8_t>& Pixels() const;  // painted now if not yet; Channels() bytes a pixel
  bool Painted() const { return !paint_; }
  // Replaces the pixels (the size may change) with RGBA ones, or white ones of the alpha given;
  // the GPU copy follows at the next frame.
  void SetPixels(int width, int height, std::vector<uint8_t> rgba);
  void SetAlpha(int width, int height, std::vector<uint8_t> alpha);
  Color GetPixel(int x, int y) const;  // clamped coordinates, colour components 0..1

  uint64_t Serial() const { return serial_; }
  uint32_t Version() const { return version_; }

  // A texture only the GPU reads (the interface's atlases and sprites) lets its pixels go once
  // they are uploaded: the driver holds the copy that is drawn. Pixels() and GetPixel are not to
  // be used on it after that; SetPixels gives it new ones (uploaded and let go in turn).
  void SetGpuOnly(bool gpuOnly) { gpuOnly_ = gpuOnly; }
  bool GpuOnly() const { return gpuOnly_; }
  void ReleasePixels() const;

 private:
  void Assign(int width, int height, int channels, std::vector<uint8_t> pixels);

  int width_;
  int height_;
  int channels_ = 4;
  mutable std::vector<uint8_t> pixels_;
  mutable Painter paint_;  // set until the pixels are painted
  bool filter_;
  bool repeat_;
  bool gpuOnly_ = false;
  uint64_t serial_;
  uint32_t version_ = 1;
};

using TexturePtr = std::shared_ptr<Texture>;

enum class SurfaceKind {
  Concrete,
  Dirt,
  Grass,
  Metal,
  Wood,
  Brick,
  Asphalt,
  Camo,
  Sand,
  Rock,
  Plaster,
  Roof
};

namespace TextureGen {

// A tileable surface texture, generated once per (kind, size, seed) and cached. size is a power of
// two from 16 to 1024.
TexturePtr Surface(SurfaceKind kind, int size = 256, uint32_t seed = 1);
// A single-colour texture (cached per colour).
TexturePtr Solid(Color color);
// A tileable texture from a function of (u, v) in 0..1 giving a colour.
template <class F>
TexturePtr FromFunction(int width, int height, F&& colorAt, bool filter = true, bool repeat = true);

// Tileable value noise and fractal noise in 0..1 over a period of `period` cells (used by the
// generators; content may use them for its own textures and terrain).
float TileNoise(float x, float y, int period, uint32_t seed);
float TileFbm(float x, float y, int period, int octaves, uint32_t seed);

}  // namespace TextureGen

namespace TextureGen {
// The pixels of FromFunction.
template <class F>
std::vector<uint8_t> Paint(int width, int height, F&& colorAt) {
  std::vector<uint8_t> px(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Color c = colorAt((static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                              (static_cast<float>(y) + 0.5f) / static_cast<float>(height));
      uint8_t* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
      p[0] = static_cast<uint8_t>(Math::Clamp01(c.r) * 255.0f + 0.5f);
      p[1] = static_cast<uint8_t>(Math::Clamp01(c.g) * 255.0f + 0.5f);
      p[2] = static_cast<uint8_t>(Math::Clamp01(c.b) * 255.0f + 0.5f);
      p[3] = static_cast<uint8_t>(Math::Clamp01(c.a) * 255.0f + 0.5f);
    }
  }
  return px;
}
}  // namespace TextureGen

template <class F>
TexturePtr TextureGen::FromFunction(int width, int height, F&& colorAt, bool filter, bool repeat) {
  return std::make_shared<Texture>(width, height, Paint(width, height, std::forward<F>(colorAt)), filter,
                                   repeat);
}

}  // namespace Engine
