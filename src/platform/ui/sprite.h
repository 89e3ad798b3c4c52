// Sprites: images for the interface built from RGBA8 pixels, with an optional nine-slice border, and
// the library of sprites generated from code once per process (shapes and icons), so the game
// needs no artwork files.
#pragma once

#include "platform/core/math.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Sprite {
 public:
  // A sprite over width × height RGBA8 pixels (rows from the top). border: left, bottom, right, top
  // in pixels, kept unscaled when the image is drawn sliced.
  Sprite(std::string name, int width, int height, std::vector<uint8_t> rgba, Vec4 border = {0, 0, 0, 0});

  const std::string& Name() const { return name_; }
  Vec2 Size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
  Vec4 Border() const { return border_; }
  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  // Alpha at a point in 0..1 uv (top left origin).
  float AlphaAt(Vec2 uv) const;
  // The renderer's texture, created on first use (0 until a renderer can take it).
  uint32_t Texture() const;

 private:
  std::string name_;
  int width_, height_;
  std::vector<uint8_t> pixels_;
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
// Null for an unknown name.
const Sprite* Get(std::string_view name);
// Every name Get knows.
const std::vector<std::string>& Names();
}  // namespace Sprites

}  // namespace Engine
