// Materials: how a mesh's surface looks (colour, texture with offset and scale, lit or unlit,
// opaque or transparent). Shared between renderers; change the offset of a shared material to
// scroll every screen that uses it.
#pragma once

#include "platform/core/math.h"
#include "platform/render/texture.h"

#include <cstdint>
#include <memory>

namespace Engine {

class Material {
 public:
  Material();
  explicit Material(Color color, TexturePtr texture = nullptr);
  Material(const Material& other);  // a copy with its own identity
  Material& operator=(const Material&) = delete;

  Color color = Color::White();  // display (sRGB) colour, multiplied with the texture; alpha for transparency
  TexturePtr texture;            // null: plain colour
  Vec2 textureOffset{0, 0};      // added to uvs after scaling (scrolling screens)
  Vec2 textureScale{1, 1};       // uv multiplier (tiling)
  bool lit = true;               // sun, ambient and shadows; unlit shows colour × texture as is
  bool transparent = false;      // alpha blended, drawn after opaque objects, far to near
  bool doubleSided = false;      // no back-face culling
  Color emission = Color::Black();  // added light (screens, lamps), display colour
  float specular = 0.1f;            // strength of the sun's highlight, 0..1
  float smoothness = 0.3f;          // 0 broad highlight .. 1 tight highlight

  uint64_t Serial() const { return serial_; }

 private:
  uint64_t serial_;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace Engine
