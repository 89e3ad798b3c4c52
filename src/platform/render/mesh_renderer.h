// Draws a mesh with a material at its object's placement.
#pragma once

#include "platform/core/component.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace Engine {

class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(MeshPtr m, MaterialPtr mat) : mesh(std::move(m)), material(std::move(mat)) {}

  MeshPtr mesh;          // shared; null draws nothing
  MaterialPtr material;  // shared; null draws a plain white lit surface
  bool castShadows = true;
  bool receiveShadows = true;
  // Opacity multiplier of this renderer alone (1 opaque): below 1 it draws blended with the
  // transparent objects, casting no shadow (a character fading as the camera comes close).
  float fade = 1.0f;
  // Display colour multiplied with the material's for this renderer alone: many objects of one
  // shape in different colours share a material and so draw together.
  Color tint = Color::White();
  // Drawn into the shadow map only, never seen (the merged casters of static batching).
  bool shadowOnly = false;

  // World-space bounds of the mesh at the object's current placement.
  Bounds WorldBounds() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class Renderer;
  int slot_ = -1;
};

}  // namespace Engine
