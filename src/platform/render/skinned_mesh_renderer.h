// Draws a skinned mesh bent by the bones it follows: each frame the bones' placements times their
// bind poses go up as a palette, and the vertex program blends each vertex's four bones on the GPU.
#pragma once

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

#include <functional>
#include <vector>

namespace Engine {

class SkinnedMeshRenderer : public Component {
 public:
  // The largest palette the vertex program holds: three rows of four numbers per bone, 192 of the
  // 256 vertex uniform vectors every GLES 3.0 device offers, the rest left for the view.
  static constexpr int MaxBones = 64;
  static constexpr int VectorsPerBone = 3;

  // Skinned (Mesh::IsSkinned), its simpler versions likewise; null draws nothing. Read it through
  // GetMesh when makeMesh may not have run yet.
  mutable MeshPtr mesh;
  // When set and mesh is empty, makes the mesh the first time it is needed: when it is first drawn
  // (or enabled with a GL context to draw it), or when GetMesh, Palette or WorldPositions asks. A
  // run that never draws it never makes it.
  std::function<MeshPtr()> makeMesh;
  const MeshPtr& GetMesh() const;
  MaterialPtr material;  // null draws a plain white lit surface
  // The objects whose placements bend the mesh, one per bind pose of the mesh.
  std::vector<Handle<GameObject>> bones;
  bool castShadows = true;
  bool receiveShadows = true;
  float fade = 1.0f;  // below 1 drawn blended, casting no shadow (as MeshRenderer::fade)
  Color tint = Color::White();
  // How far the surface reaches beyond the bones' joints, for culling (metres).
  float boundsPadding = 0.35f;

  // World placements of the bones times their bind poses, as the GPU takes them: three rows per
  // bone. False (and nothing written) when the mesh is missing, not skinned, has more bones than
  // MaxBones or bind poses the bones do not match, or a bone is gone.
  bool Palette(std::vector<Vec4>& rows) const;
  // Where the GPU puts each vertex of the mesh (its bones' placements blended by weight), in the
  // world; empty when Palette would fail. For picking, tests and tools, not for drawing.
  std::vector<Vec3> WorldPositions() const;
  // A box around the bones' joints grown by boundsPadding.
  Bounds WorldBounds() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class Renderer;
  int slot_ = -1;
};

}  // namespace Engine
