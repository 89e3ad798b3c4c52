// Generated meshes: unit normals, indices in range, outward-facing winding, bounds.
#include "platform/render/mesh.h"
#include "platform/render/texture.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

using namespace Engine;

namespace {

struct Shape {
  const char* name;
  MeshPtr mesh;
  Vec3 size;  // expected bounds size
};

std::vector<Shape> Shapes() {
  return {{"cube", Meshes::Primitive(PrimitiveType::Cube), {1, 1, 1}},
          {"sphere", Meshes::Primitive(PrimitiveType::Sphere), {1, 1, 1}},
          {"capsule", Meshes::Primitive(PrimitiveType::Capsule), {1, 2, 1}},
          {"cylinder", Meshes::Primitive(PrimitiveType::Cylinder), {1, 2, 1}},
          {"plane", Meshes::Primitive(PrimitiveType::Plane), {10, 0, 10}},
          {"quad", Meshes::Primitive(PrimitiveType::Quad), {1, 1, 0}},
          {"cone", Meshes::Primitive(PrimitiveType::Cone), {1, 1, 1}},
          {"box", Meshes::Box({2, 3, 4}, {1, 1}), {2, 3, 4}}};
}

TEST(MeshTest, PrimitivesHaveUnitNormalsIndicesInRangeAndTheExpectedSize) {
  for (const Shape& s : Shapes()) {
    SCOPED_TRACE(s.name);
    const Mesh& m = *s.mesh;
    ASSERT_FALSE(m.indices.empty());
    EXPECT_EQ(m.indices.size() % 3, 0u);
    EXPECT_EQ(m.normals.size(), m.positions.size());
    EXPECT_EQ(m.uvs.size(), m.positions.size());
    for (uint32_t i : m.indices) ASSERT_LT(i, m.positions.size());
    for (Vec3 n : m.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
    const Vec3 size = m.GetBounds().Size();
    EXPECT_NEAR(size.x, s.size.x, 1e-3f);
    EXPECT_NEAR(size.y, s.size.y, 1e-3f);
    EXPECT_NEAR(size.z, s.size.z, 1e-3f);
  }
}

TEST(MeshTest, TrianglesWindCounterClockwiseSeenFromTheirNormalSide) {
  // Back-face culling keeps triangles counter-clockwise from the viewer; in our left-handed frame
  // that makes (c - a) × (b - a) point along the surface normal.
  for (const Shape& s : Shapes()) {
    SCOPED_TRACE(s.name);
    const Mesh& m = *s.mesh;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
      const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                 c = m.positions[m.indices[i + 2]];
      const Vec3 face = glm::cross(c - a, b - a);
      if (glm::length(face) < 1e-8f) continue;  // degenerate at a pole
      const Vec3 n = m.normals[m.indices[i]] + m.normals[m.indices[i + 1]] + m.normals[m.indices[i + 2]];
      ASSERT_GT(glm::dot(face, n), 0.0f) << "triangle " << i / 3;
    }
  }
}

TEST(MeshTest, RecalculatedNormalsMatchTheGeneratedOnesOnAFlatPlane) {
  Mesh m(*Meshes::Plane({4, 4}, 3));
  m.RecalculateNormals();
  for (Vec3 n : m.normals) {
    EXPECT_NEAR(n.y, 1.0f, 1e-5f);
  }
}

TEST(MeshTest, AppendPlacesTheOtherMeshAndKeepsMirroredWindingOutward) {
  Mesh m;
  m.Append(*Meshes::Primitive(PrimitiveType::Cube), Math::TRS({5, 0, 0}, Math::Identity(), {1, 1, 1}));
  m.Append(*Meshes::Primitive(PrimitiveType::Cube), Math::TRS({-5, 0, 0}, Math::Identity(), {-1, 1, 1}));
  EXPECT_EQ(m.positions.size(), 48u);
  EXPECT_NEAR(m.GetBounds().Size().x, 11.0f, 1e-4f);
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
               c = m.positions[m.indices[i + 2]];
    ASSERT_GT(glm::dot(glm::cross(c - a, b - a), m.normals[m.indices[i]]), 0.0f);
  }
}

TEST(MeshTest, CopiesGetTheirOwnIdentityAndChangesBumpTheVersion) {
  Mesh a(*Meshes::Primitive(PrimitiveType::Cube));
  Mesh b(a);
  EXPECT_NE(a.Serial(), b.Serial());
  const uint32_t v = a.Version();
  a.positions[0].x = -3;
  a.Changed();
  EXPECT_GT(a.Version(), v);
  EXPECT_NEAR(a.GetBounds().Min().x, -3.0f, 1e-6f);
}

TEST(TextureGenTest, SurfacesAreCachedTileableAndNotFlat) {
  const SurfaceKind kinds[] = {SurfaceKind::Concrete, SurfaceKind::Dirt,    SurfaceKind::Grass,
                               SurfaceKind::Metal,    SurfaceKind::Wood,    SurfaceKind::Brick,
                               SurfaceKind::Asphalt,  SurfaceKind::Camo,    SurfaceKind::Sand,
                               SurfaceKind::Rock,     SurfaceKind::Plaster, SurfaceKind::Roof};
  for (SurfaceKind k : kinds) {
    SCOPED_TRACE(static_cast<int>(k));
    TexturePtr t = TextureGen::Surface(k, 64);
    EXPECT_EQ(t, TextureGen::Surface(k, 64));
    ASSERT_EQ(t->Width(), 64);
    // Some variation, and opposite edges close enough to tile without a seam.
    float lo = 1, hi = 0, seam = 0;
    for (int y = 0; y < 64; ++y) {
      const Color c = t->GetPixel(7, y);
      lo = std::min(lo, c.g);
      hi = std::max(hi, c.g);
      seam = std::max(seam, std::fabs(t->GetPixel(0, y).g - t->GetPixel(63, y).g));
    }
    EXPECT_GT(hi - lo, 0.02f);
    EXPECT_LT(seam, 0.35f);
  }
  EXPECT_NE(TextureGen::Surface(SurfaceKind::Dirt, 64, 1), TextureGen::Surface(SurfaceKind::Dirt, 64, 2));
}

TEST(TextureGenTest, TileNoiseWrapsAtItsPeriod) {
  for (float x : {0.1f, 0.37f, 0.8f}) {
    EXPECT_NEAR(TextureGen::TileNoise(x, 0.25f, 8, 3), TextureGen::TileNoise(x + 1.0f, 0.25f, 8, 3), 1e-5f);
    EXPECT_NEAR(TextureGen::TileFbm(0.3f, x, 4, 4, 9), TextureGen::TileFbm(0.3f, x + 1.0f, 4, 4, 9), 1e-5f);
  }
}

}  // namespace
