// Texture pixels and the procedural surface generators (tileable noise, bricks, planks, camo...).
#include "platform/render/texture.h"

#include "platform/core/log.h"
#include "platform/render/render_internal.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace Engine {

// Holds texture pixels, given outright or painted on first read, and generates procedural surfaces
// to fill them. Surface picks a colour function and wraps it in a painter; Pixels runs that
// painter once, then drops it. The colour functions take u and v and layer TileFbm, TileNoise and
// Hash01, with seed offsets keeping most layers from repeating one another. Replacing pixels
// raises version_ while serial_ stays the same, and the destructor releases the GPU side by that
// serial. Surface and Solid keep what they make in static caches, so equal requests share one
// texture.
Texture::Texture(int width, int height, std::vector<uint8_t> rgba, bool filter, bool repeat)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      pixels_(std::move(rgba)),
      filter_(filter),
      repeat_(repeat),
      serial_(RenderInternal::NextSerial()) {
  pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 255);
}

Texture::Texture(int width, int height, Painter paint, bool filter, bool repeat)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      paint_(std::move(paint)),
      filter_(filter),
      repeat_(repeat),
      serial_(RenderInternal::NextSerial()) {
  // With a painter the buffer stays empty until Pixels is called; without one there is nothing to
  // wait for, so it is filled with opaque white now.
  if (!paint_) pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 255);
}

std::shared_ptr<Texture> Texture::WhiteWithAlpha(int width, int height, std::vector<uint8_t> alpha,
                                                 bool filter, bool repeat) {
  auto t = std::make_shared<Texture>(1, 1, std::vector<uint8_t>{}, filter, repeat);
  t->SetAlpha(width, height, std::move(alpha));
  // SetAlpha has already raised the version through Assign; setting it here makes the finished
  // texture start at 1.
  t->version_ = 1;
  return t;
}

const std::vector<uint8_t>& Texture::Pixels() const {
  if (paint_) {
    pixels_ = paint_();
    paint_ = nullptr;
    // Forces the painter's result to four bytes per pixel at the stated size, which the indexing
    // in GetPixel relies on.
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 255);
  }
  return pixels_;
}

void Texture::ReleasePixels() const {
  if (!gpuOnly_) return;
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<uint8_t>().swap(pixels_);
  paint_ = nullptr;
}

Texture::~Texture() {
  RenderInternal::ReleaseTextureGpu(serial_);
}

void Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
  Assign(width, height, 4, std::move(rgba));
}

void Texture::SetAlpha(int width, int height, std::vector<uint8_t> alpha) {
  Assign(width, height, 1, std::move(alpha));
}

// Takes the pixels as they are, padded with opaque white (or cut) to exactly the size given.
void Texture::Assign(int width, int height, int channels, std::vector<uint8_t> pixels) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  channels_ = channels;
  pixels_ = std::move(pixels);
  // A painter still waiting would overwrite the new pixels at the next call to Pixels.
  paint_ = nullptr;
  pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * static_cast<size_t>(channels),
                 255);
  ++version_;
}

Color Texture::GetPixel(int x, int y) const {
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  // Rows follow one another: in a texture 8 wide, x 3 and y 2 is pixel 19, which is byte 19 with
  // one channel and byte 76 with four.
  const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
  if (channels_ == 1) return {1.0f, 1.0f, 1.0f, Pixels()[at] / 255.0f};
  const uint8_t* p = &Pixels()[at * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

namespace TextureGen {
namespace {

uint32_t Hash(int x, int y, uint32_t seed) {
  // Unsigned arithmetic wraps on overflow, so negative coordinates are fine too. The shifts below
  // fold high bits into the low ones, which Hash01 keeps.
  uint32_t h =
      static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
float Hash01(int x, int y, uint32_t seed) {
  // A float holds 24-bit integers exactly, so the result runs from 0 to 1 with both ends possible.
  return static_cast<float>(Hash(x, y, seed) & 0xFFFFFF) / 16777215.0f;
}
int Wrap(int v, int period) {
  // The % operator keeps the sign of v, hence the second step: -1 with period 8 gives -1 + 8 = 7.
  // The period must be above zero.
  return ((v % period) + period) % period;
}
float Smooth(float t) {
  return t * t * (3.0f - 2.0f * t);
}

Color Mix(Color a, Color b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Color Scale(Color c, float k) {
  return {c.r * k, c.g * k, c.b * k, c.a};
}
float Fract(float v) {
  return v - std::floor(v);
}

Color Concrete(float u, float v, uint32_t seed) {
  const float n = TileFbm(u, v, 8, 5, seed);
  // One unblended hash per cell of a 512 by 512 grid gives hard speckle, where the noise layers
  // give soft blotches.
  const float fine = Hash01(static_cast<int>(u * 512), static_cast<int>(v * 512), seed + 7);
  const float stain = TileFbm(u, v, 3, 3, seed + 3);
  Color c = Mix({0.50f, 0.50f, 0.48f}, {0.66f, 0.65f, 0.62f}, n);
  c = Scale(c, 0.92f + 0.12f * fine);
  return Scale(c, 0.85f + 0.2f * stain);
}

Color Dirt(float u, float v, uint32_t seed) {
  const float n = TileFbm(u, v, 6, 5, seed);
  const float pebbles = TileNoise(u, v, 48, seed + 11);
  Color c = Mix({0.30f, 0.22f, 0.15f}, {0.46f, 0.36f, 0.25f}, n);
  // The blend starts from zero at the threshold, so pebbles have no hard rim; at the peak of 1 it
  // reaches 0.66.
  if (pebbles > 0.78f) c = Mix(c, {0.44f, 0.39f, 0.32f}, (pebbles - 0.78f) * 3.0f);
  return Scale(c, 0.9f + 0.15f * Hash01(static_cast<int>(u * 256), static_cast<int>(v * 256), seed));
}

Color Grass(float u, float v, uint32_t seed) {
  const float patches = TileFbm(u, v, 4, 4, seed);
  const float blades = TileNoise(u * 1.0f, v, 96, seed + 5);
  const float dry = TileFbm(u, v, 6, 3, seed + 9);
  Color c = Mix({0.16f, 0.30f, 0.08f}, {0.30f, 0.46f, 0.14f}, patches);
  c = Mix(c, {0.45f, 0.44f, 0.20f}, std::max(0.0f, dry - 0.6f) * 2.0f);
  return Scale(c, 0.78f + 0.4f * blades);
}

Color Metal(float u, float v, uint32_t seed) {
  // Scaling v by 1/32 leaves 4 noise cells along v against 128 across u, which stretches the noise
  // into streaks. The two shares add up to 1.
  const float streak = TileNoise(u, v * 0.03125f, 128, seed) * 0.6f + TileNoise(u, v, 64, seed + 1) * 0.4f;
  const float rust = TileFbm(u, v, 4, 4, seed + 2);
  Color c = Mix({0.44f, 0.46f, 0.48f}, {0.60f, 0.62f, 0.64f}, streak);
  if (rust > 0.66f) c = Mix(c, {0.42f, 0.25f, 0.14f}, (rust - 0.66f) * 2.5f);
  // Panel seams every quarter.
  const float seam = std::min(Fract(u * 2.0f), Fract(v * 2.0f));
  // The fraction is small just after 0 and 0.5 in either direction, so each seam is 0.005 of the
  // texture wide.
  if (seam < 0.01f) c = Scale(c, 0.6f);
  return c;
}

Color Wood(float u, float v, uint32_t seed) {
  const int planks = 4;
  const int plank = static_cast<int>(u * planks);
  // Each plank slides along v by its own amount, so grain and end joints do not line up between
  // neighbours.
  const float shift = Hash01(plank, 0, seed);
  const float grain = TileFbm(u * 1.0f, Fract(v + shift), 8, 3, seed + static_cast<uint32_t>(plank));
  // Six ring cycles cross each plank, and the grain shifts their phase by up to four cycles to
  // bend them.
  const float rings = 0.5f + 0.5f * std::sin((u * planks * 6.0f + grain * 4.0f) * 6.2831f);
  Color c = Mix({0.36f, 0.22f, 0.12f}, {0.56f, 0.38f, 0.22f}, 0.35f + 0.4f * rings * grain + 0.25f * shift);
  const float edge = Fract(u * planks);
  if (edge < 0.02f || edge > 0.98f) c = Scale(c, 0.45f);
  const float joint = Fract(v + shift);
  if (joint < 0.008f) c = Scale(c, 0.5f);
  return c;
}

Color Brick(float u, float v, uint32_t seed) {
  const int rows = 8, cols = 4;
  const float rowF = v * rows;
  const int row = static_cast<int>(rowF);
  const float offset = (row % 2) ? 0.5f : 0.0f;
  const float colF = u * cols + offset;
  // In an odd row the brick cut by the right edge continues at the left. At u 0.9, colF is 4.1 and
  // column 4 wraps to 0, the column found at u 0.05, so both pieces get one tone.
  const int col = Wrap(static_cast<int>(std::floor(colF)), cols);
  const float fx = Fract(colF), fy = Fract(rowF);
  const float mortar = 0.06f;
  const float n = TileFbm(u, v, 16, 3, seed);
  // A brick cell is twice as wide as it is high, so half the fraction across gives equal joints:
  // 0.03 / 4 and 0.06 / 8 are both 0.0075.
  if (fx < mortar * 0.5f || fx > 1 - mortar * 0.5f || fy < mortar || fy > 1 - mortar)
    return Scale(Color{0.62f, 0.60f, 0.55f}, 0.85f + 0.2f * n);
  const float tone = Hash01(col, row, seed);
  Color c = Mix({0.45f, 0.17f, 0.11f}, {0.62f, 0.30f, 0.20f}, tone);
  return Scale(c, 0.85f + 0.25f * n);
}

Color Asphalt(float u, float v, uint32_t seed) {
  const float n = TileFbm(u, v, 8, 4, seed);
  const float grain = Hash01(static_cast<int>(u * 512), static_cast<int>(v * 512), seed + 3);
  Color c = Mix({0.13f, 0.13f, 0.14f}, {0.22f, 0.22f, 0.23f}, n);
  if (grain > 0.93f) c = Mix(c, {0.42f, 0.41f, 0.40f}, 0.6f);
  return c;
}

Color Camo(float u, float v, uint32_t seed) {
  const float a = TileFbm(u, v, 4, 4, seed);
  const float b = TileFbm(u, v, 5, 4, seed + 17);
  const float c = TileFbm(u, v, 6, 3, seed + 31);
  // The order of the tests settles overlaps: the dark patches win over the green, and the green
  // over the tan. Plain thresholds keep the edges crisp.
  if (c > 0.62f) return {0.12f, 0.11f, 0.09f};
  if (a > 0.55f) return {0.24f, 0.30f, 0.16f};
  if (b > 0.52f) return {0.42f, 0.36f, 0.24f};
  return {0.34f, 0.38f, 0.24f};
}

Color Sand(float u, float v, uint32_t seed) {
  const float n = TileFbm(u, v, 6, 4, seed);
  // A whole number of ripples, 24, lets the wave meet itself at the tile's edge; the noise shifts
  // it by up to three cycles.
  const float ripple = 0.5f + 0.5f * std::sin((v * 24.0f + n * 3.0f) * 6.2831f);
  const float grain = Hash01(static_cast<int>(u * 512), static_cast<int>(v * 512), seed);
  Color c = Mix({0.68f, 0.58f, 0.40f}, {0.80f, 0.70f, 0.50f}, n * 0.7f + ripple * 0.3f);
  return Scale(c, 0.94f + 0.1f * grain);
}

Color Rock(float u, float v, uint32_t seed) {
  const float n = TileFbm(u, v, 4, 6, seed);
  // Distance from the middle value is small only along the lines where the noise crosses 0.5, so
  // values from 0.47 to 0.53 draw thin cracks.
  const float cracks = std::fabs(TileNoise(u, v, 12, seed + 4) - 0.5f);
  Color c = Mix({0.35f, 0.34f, 0.32f}, {0.56f, 0.54f, 0.50f}, n);
  if (cracks < 0.03f) c = Scale(c, 0.6f);
  return c;
}

Color Plaster(float u, float v, uint32_t seed) {
  const float n = TileFbm(u, v, 8, 5, seed);
  const float dirt = TileFbm(u, v, 2, 3, seed + 8);
  Color c = Mix({0.72f, 0.68f, 0.60f}, {0.84f, 0.80f, 0.72f}, n);
  // Dirt darkens more as v grows: none at v 0, and at v 1 a dirt of 0.5 scales the colour by 0.9.
  return Scale(c, 0.8f + 0.2f * (1 - dirt * v));
}

Color Roof(float u, float v, uint32_t seed) {
  const int rows = 8;
  const float rowF = v * rows;
  const int row = static_cast<int>(rowF);
  const float fy = Fract(rowF);
  const float colF = u * 8 + ((row % 2) ? 0.5f : 0.0f);
  const float fx = Fract(colF);
  // Wrapping the column gives a tile cut by the texture's edge the same tone on both sides, as in
  // Brick.
  const float tone = Hash01(Wrap(static_cast<int>(std::floor(colF)), 8), row, seed);
  Color c = Mix({0.38f, 0.16f, 0.12f}, {0.50f, 0.24f, 0.17f}, tone);
  c = Scale(c, 0.65f + 0.45f * fy);  // each tile row shades toward its lower lip
  if (fx < 0.03f) c = Scale(c, 0.6f);
  return c;
}

}  // namespace

float TileNoise(float x, float y, int period, uint32_t seed) {
  // Wrap divides by the period, so zero or less must not reach it.
  period = std::max(1, period);
  const float fx = x * static_cast<float>(period), fy = y * static_cast<float>(period);
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  const float tx = Smooth(fx - static_cast<float>(ix)), ty = Smooth(fy - static_cast<float>(iy));
  // Wrapped corners make the noise tile: with period 8, the cell at 7 takes its right corner from
  // column 0.
  auto at = [&](int cx, int cy) { return Hash01(Wrap(cx, period), Wrap(cy, period), seed); };
  const float a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float TileFbm(float x, float y, int period, int octaves, uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    // Each octave doubles the cell count and halves the strength. Doubling keeps the count whole,
    // so the sum tiles as each layer does.
    sum += TileNoise(x, y, period << o, seed + static_cast<uint32_t>(o) * 101u) * amp;
    norm += amp;
    amp *= 0.5f;
  }
  // Dividing by the total strength, 0.875 for three octaves, keeps the result from 0 to 1; no
  // octaves gives 0.
  return norm > 0 ? sum / norm : 0;
}

TexturePtr Surface(SurfaceKind kind, int size, uint32_t seed) {
  // Rounds up to a power of two within 16 to 1024: 300 becomes 512, and 5000 stops at 1024.
  int s = 16;
  while (s < size && s < 1024) s <<= 1;
  if (s != size)
    Log::Warningf("TextureGen: size {} is not a power of two from 16 to 1024; using {}", size, s);
  static std::map<std::tuple<int, int, uint32_t>, TexturePtr> cache;
  // The key holds the rounded size, so requests for 300 and 512 share one texture.
  auto key = std::make_tuple(static_cast<int>(kind), s, seed);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  Color (*gen)(float, float, uint32_t) = nullptr;
  switch (kind) {
    case SurfaceKind::Concrete:
      gen = Concrete;
      break;
    case SurfaceKind::Dirt:
      gen = Dirt;
      break;
    case SurfaceKind::Grass:
      gen = Grass;
      break;
    case SurfaceKind::Metal:
      gen = Metal;
      break;
    case SurfaceKind::Wood:
      gen = Wood;
      break;
    case SurfaceKind::Brick:
      gen = Brick;
      break;
    case SurfaceKind::Asphalt:
      gen = Asphalt;
      break;
    case SurfaceKind::Camo:
      gen = Camo;
      break;
    case SurfaceKind::Sand:
      gen = Sand;
      break;
    case SurfaceKind::Rock:
      gen = Rock;
      break;
    case SurfaceKind::Plaster:
      gen = Plaster;
      break;
    case SurfaceKind::Roof:
      gen = Roof;
      break;
  }
  // Painted when first uploaded or sampled: a headless run draws none of them.
  auto tex =
      std::make_shared<Texture>(s, s, Texture::Painter([gen, s, seed] {
                                  // The painter runs after Surface has returned, so it holds
                                  // copies of gen, s and seed; the inner function may refer to
                                  // those copies while Paint works.
                                  return Paint(s, s, [&](float u, float v) { return gen(u, v, seed); });
                                }));
  cache.emplace(key, tex);
  return tex;
}

TexturePtr Solid(Color color) {
  static std::map<std::tuple<float, float, float, float>, TexturePtr> cache;
  // Colours match by exact float value, so even a slight difference makes another texture.
  auto key = std::make_tuple(color.r, color.g, color.b, color.a);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  auto tex = FromFunction(4, 4, [&](float, float) { return color; });
  cache.emplace(key, tex);
  return tex;
}

}  // namespace TextureGen
}  // namespace Engine
