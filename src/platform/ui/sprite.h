// Sprites: images for the interface built from RGBA8 pixels, with an optional nine-slice border, and
// the library of sprites generated from code once per process (shapes and icons), so the game
// needs no artwork files.
#pragma once

#include "platform/core/math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Sprite {
 public:
  // A sprite over width × height RGBA8 pixels (rows from the top). border: left, bottom, right, top
  // in pixels, kept unscaled when the image is drawn sliced.
  Sprite(std::string name, int width, int height, std::vector<uint8_t> rgba, Vec4 border = {0, 0, 0, 0});
  // A sprite whose pixels are painted the first time they are needed (drawn or hit-tested), so a
  // run that never draws it (headless) never pays for them. paint returns width × height RGBA8.
  using Painter = std::function<std::vector<uint8_t>()>;
  Sprite(std::string name, int width, int height, Painter paint, Vec4 border = {0, 0, 0, 0});

  const std::string& Name() const { return name_; }
  Vec2 Size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
  Vec4 Border() const { return border_; }
  // Painted now if not yet.
  const std::vector<uint8_t>& Pixels() const;
  bool Painted() const { return !paint_; }
  // Alpha at a point in 0..1 uv (top left origin).
  float AlphaAt(Vec2 uv) const;
  // The renderer's texture, created on first use (0 until a renderer can take it).
  uint32_t Texture() const;

 private:
  std::string name_;
  int width_, height_;
  mutable std::vector<uint8_t> pixels_;
  mutable Painter paint_;  // set until the pixels are painted
  Vec4 border_;
  mutable uint32_t texture_ = 0;
  mutable bool textureTried_ = false;
};

// The generated sprites. Each is built on first request and lives until the process ends.
namespace Sprites {
// By name: "white", "circle", "ring", "rounded" and "rounded_outline" (sliced, 24 px borders),
// "arrow_up/down/left/right", "pause", "play", "back", "crosshair", "aim", "grenade", "reload",
// "jump", "crouch", "car", "gear", "star", "star_outline", "lock", "close", "check", "fire", "heart",
// "medkit", "joystick_base", "joystick_knob", "coin", "gem", "energy", "gift", "video", "share",
// "sound", "music", "door", "swap", "drop", "radar", "scope_reticle" (512 px: a scope's surround
// with a round clear lens and its reticle). White masks, tinted by the image colour.
// Null for an unknown name. Names registered by the game come after these.
const Sprite* Get(std::string_view name);
// Every name Get knows.
const std::vector<std::string>& Names();

// Makes a sprite the first time its name is asked for.
using SpriteMaker = std::function<std::unique_ptr<Sprite>()>;
// Adds a named sprite to the library; false (nothing changes) when the name is taken.
bool Register(std::string name, SpriteMaker make);
}  // namespace Sprites

// Shapes as signed-distance functions over the square [-1, 1]² (y up, negative inside), and their
// rasterising into an anti-aliased white mask; the generated sprites are built from these.
namespace Shapes {
using Sdf = std::function<float(Vec2)>;
Sdf Circle(Vec2 centre, float radius);
// A box by its centre and half size, its corners rounded by radius.
Sdf Box(Vec2 centre, Vec2 half, float radius = 0);
Sdf Segment(Vec2 a, Vec2 b, float thickness);
// A closed polygon (any winding).
Sdf Polygon(std::vector<Vec2> vertices);
Sdf Union(std::vector<Sdf> parts);
Sdf Subtract(Sdf a, Sdf b);
Sdf Outline(Sdf a, float thickness);
// A ring arc from angle a0 to a1 (degrees, counter-clockwise from +x).
Sdf Arc(float radius, float thickness, float a0, float a1);
Sdf Star(float outer, float inner, int points);
Sdf Gear();
// Turned counter-clockwise by degrees about the centre.
Sdf Rotated(Sdf f, float degrees);
// Stretched by scale about the centre.
Sdf Scaled(Sdf f, Vec2 scale);
// RGBA8 pixels of a size × size mask: white, alpha from the shape with one-pixel smooth edges.
std::vector<uint8_t> Rasterise(const Sdf& f, int size);
// A width × height mask with square pixels: the longer side spans -1..1, the shorter its share.
std::vector<uint8_t> Rasterise(const Sdf& f, int width, int height);
}  // namespace Shapes

}  // namespace Engine
