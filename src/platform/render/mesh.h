// Meshes: vertex arrays (positions, normals, uvs, colours) and triangle indices, shared between
// renderers, plus the primitive shapes and a few helpers for meshes generated in code.
#pragma once

#include "platform/core/math.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

// An axis-aligned box by centre and half sizes.
struct Bounds {
  Vec3 center{0, 0, 0};
  Vec3 extents{0, 0, 0};
  Vec3 Min() const { return center - extents; }
  Vec3 Max() const { return center + extents; }
  Vec3 Size() const { return extents * 2.0f; }
};

class Mesh {
 public:
  Mesh();
  ~Mesh();
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh&) = delete;

  // Edit these freely, then call Changed() so bounds are recomputed and the GPU copy refreshed.
  // normals, uvs and colours are either empty or as long as positions (colours default to white).
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<Color> colors;
  std::vector<uint32_t> indices;  // three per triangle, counter-clockwise seen from the front

  // Skinning (empty, or boneIndices and boneWeights as long as positions): each vertex follows up
  // to four bones, its weights summing to 1; bindPoses[b] takes a point of the mesh into bone b's
  // space as the mesh was made. Drawn by a SkinnedMeshRenderer.
  std::vector<std::array<uint8_t, 4>> boneIndices;
  std::vector<Vec4> boneWeights;
  std::vector<Mat4> bindPoses;
  bool IsSkinned() const { return !boneWeights.empty() && boneWeights.size() == positions.size(); }

  // A version with fewer triangles drawn (and cast into shadows) once the mesh is farther than
  // simplerBeyond metres from the camera; it may have its own simpler version. An empty one leaves
  // the object out beyond that distance (details too small to see).
  std::shared_ptr<Mesh> simpler;
  float simplerBeyond = 0;

  void Changed();
  // Smooth normals from the triangles (area weighted).
  void RecalculateNormals();
  const Bounds& GetBounds() const { return bounds_; }
  size_t TriangleCount() const { return indices.size() / 3; }
  // Appends another mesh placed by a matrix (normals turned with it).
  void Append(const Mesh& other, const Mat4& placement = Mat4(1.0f), Color tint = Color::White());
  // Multiplies every uv (for tiling a texture over a large mesh).
  void ScaleUVs(Vec2 scale);

  // Identity for the GPU cache: a serial unique per mesh and a version bumped by Changed().
  uint64_t Serial() const { return serial_; }
  uint32_t Version() const { return version_; }

 private:
  Bounds bounds_;
  uint64_t serial_;
  uint32_t version_ = 1;
};

using MeshPtr = std::shared_ptr<Mesh>;

enum class PrimitiveType { Cube, Sphere, Capsule, Cylinder, Plane, Quad, Cone };

namespace Meshes {

// Shared unit primitives, built once and cached; do not edit them (copy first).
// Cube 1 m; sphere 1 m across; capsule 2 m tall, 1 m across; cylinder 2 m tall, 1 m across;
// plane 10 × 10 m facing up; quad 1 × 1 m facing -z (seen by a camera looking along +z);
// cone 1 m tall, 1 m across at its base, base at y = -0.5.
MeshPtr Primitive(PrimitiveType type);

// Fresh meshes of a given size (the caller owns and may edit them).
MeshPtr Box(Vec3 size, Vec2 uvPerMetre = {0, 0});  // uvPerMetre 0: each face maps 0..1
MeshPtr Sphere(float radius, int segments = 24, int rings = 16);
MeshPtr Capsule(float radius, float height, int segments = 20, int rings = 8);
MeshPtr Cylinder(float radius, float height, int segments = 24);
MeshPtr Cone(float radius, float height, int segments = 24);
MeshPtr Plane(Vec2 size, int subdivisions = 1, Vec2 uvTiles = {1, 1});
MeshPtr Quad(Vec2 size);

// A copy of a mesh with about targetTriangles triangles left, its surface kept within maxError
// metres of the original where it can be: edges collapsed where the shape changes least, every
// kept vertex with its normal, colour, uv and bone weights (and the bind poses) as they were, and
// the triangles ordered for the GPU's vertex cache. A mesh already at or under the target comes
// back as a plain copy; the simpler-version chain is not copied.
MeshPtr Simplified(const Mesh& mesh, size_t targetTriangles, float maxError);

}  // namespace Meshes
}  // namespace Engine
