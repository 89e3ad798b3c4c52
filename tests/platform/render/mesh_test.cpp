// Generated meshes: unit normals, indices in range, outward-facing winding, bounds; simplified
// copies.
#include "platform/render/mesh.h"
#include "platform/render/texture.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

using namespace Engine;

namespace {

struct Shape {
  const char* name;
  MeshPtr mesh;
  Vec3 size;  // expected bounds size
};

std::vector<Shape> Shapes() {
  // Flat shapes expect a zero on their thin axis, and the box has three different sides so that
  // swapped axes would show.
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
    // A failed ASSERT leaves the whole test, so the shapes after the failing one go unchecked.
    ASSERT_FALSE(m.indices.empty());
    EXPECT_EQ(m.indices.size() % 3, 0u);
    // Normals and uvs are parallel to the positions: one index picks all three.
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
      // For a floor triangle a = (0,0,0), b = (1,0,0), c = (0,0,1) this is z × x = (0,1,0),
      // pointing up as the floor's normal does.
      const Vec3 face = glm::cross(c - a, b - a);
      // The cross product's length is twice the triangle's area; a collapsed triangle has no
      // direction and would fail the strict test below.
      if (glm::length(face) < 1e-8f) continue;  // degenerate at a pole
      // On curved shapes the corner normals differ, so their sum stands for the face. It needs no
      // normalising, as only the sign of the dot product counts.
      const Vec3 n = m.normals[m.indices[i]] + m.normals[m.indices[i + 1]] + m.normals[m.indices[i + 2]];
      ASSERT_GT(glm::dot(face, n), 0.0f) << "triangle " << i / 3;
    }
  }
}

TEST(MeshTest, RecalculatedNormalsMatchTheGeneratedOnesOnAFlatPlane) {
  // Works on a copy, so the mesh that Plane returned keeps its normals.
  Mesh m(*Meshes::Plane({4, 4}, 3));
  m.RecalculateNormals();
  for (Vec3 n : m.normals) {
    // Checking y alone also pins the sign: a normal computed for the wrong side would give -1.
    EXPECT_NEAR(n.y, 1.0f, 1e-5f);
  }
}

TEST(MeshTest, AppendPlacesTheOtherMeshAndKeepsMirroredWindingOutward) {
  Mesh m;
  m.Append(*Meshes::Primitive(PrimitiveType::Cube), Math::TRS({5, 0, 0}, Math::Identity(), {1, 1, 1}));
  // A negative x scale mirrors the cube, which reverses its winding; Append has to swap corners
  // back or these faces would be culled from outside.
  m.Append(*Meshes::Primitive(PrimitiveType::Cube), Math::TRS({-5, 0, 0}, Math::Identity(), {-1, 1, 1}));
  // Each cube has 24 vertices, four for each of six faces, because corners are not shared between
  // faces with different normals.
  EXPECT_EQ(m.positions.size(), 48u);
  // From -5.5 to 5.5: the centres at ±5 plus half a cube on either side.
  EXPECT_NEAR(m.GetBounds().Size().x, 11.0f, 1e-4f);
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
               c = m.positions[m.indices[i + 2]];
    // Cube faces are flat, so one corner's normal speaks for the triangle.
    ASSERT_GT(glm::dot(glm::cross(c - a, b - a), m.normals[m.indices[i]]), 0.0f);
  }
}

TEST(MeshTest, CopiesGetTheirOwnIdentityAndChangesBumpTheVersion) {
  Mesh a(*Meshes::Primitive(PrimitiveType::Cube));
  Mesh b(a);
  EXPECT_NE(a.Serial(), b.Serial());
  const uint32_t v = a.Version();
  // Writing into the array tells the mesh nothing, so Changed() follows before the version and
  // bounds are read. The cube's lowest x was -0.5.
  a.positions[0].x = -3;
  a.Changed();
  EXPECT_GT(a.Version(), v);
  EXPECT_NEAR(a.GetBounds().Min().x, -3.0f, 1e-6f);
}

TEST(MeshTest, SimplifiedKeepsTheShapeClosedAndEveryKeptVertexsAttributes) {
  // A fine ball whose top half is bound to bone 1 and coloured red, the rest to bone 0 in blue.
  // The sphere's seam and poles welded, so the surface is closed as a body mesh is.
  const MeshPtr sphere = Meshes::Sphere(0.5f, 48, 32);
  auto ball = std::make_shared<Mesh>();
  std::map<std::tuple<long, long, long>, uint32_t> welded;
  // Maps each sphere vertex to its welded vertex, to translate the triangles afterwards.
  std::vector<uint32_t> to(sphere->positions.size());
  for (size_t v = 0; v < sphere->positions.size(); ++v) {
    // Rounding after this scale puts positions on a grid of 0.0001, so x = 0.5 becomes 5000 and
    // seam vertices that differ by float noise share a key.
    const Vec3 p = sphere->positions[v] * 1e4f;
    const auto key = std::make_tuple(std::lround(p.x), std::lround(p.y), std::lround(p.z));
    // The current vertex count is the index the new vertex will get. If the key is already there,
    // emplace leaves it alone and returns the entry of the first vertex at that spot.
    const auto [it, added] = welded.emplace(key, static_cast<uint32_t>(ball->positions.size()));
    if (added) {
      ball->positions.push_back(sphere->positions[v]);
      ball->normals.push_back(sphere->normals[v]);
    }
    to[v] = it->second;
  }
  for (size_t t = 0; t + 2 < sphere->indices.size(); t += 3) {
    const uint32_t a = to[sphere->indices[t]], b = to[sphere->indices[t + 1]], c = to[sphere->indices[t + 2]];
    // Welding a pole leaves some triangles with two equal corners; they cover no area and would
    // upset the edge check at the end.
    if (a != b && b != c && c != a) ball->indices.insert(ball->indices.end(), {a, b, c});
  }
  for (const Vec3& p : ball->positions) {
    // Vertices on the equator, at y = 0, count as bottom.
    const bool top = p.y > 0;
    ball->colors.push_back(top ? Color{1, 0, 0} : Color{0, 0, 1});
    ball->boneIndices.push_back({static_cast<uint8_t>(top ? 1 : 0), 0, 0, 0});
    ball->boneWeights.emplace_back(1, 0, 0, 0);
  }
  // Two different matrices, so a lost or reordered bind pose would show in the comparison.
  ball->bindPoses = {Mat4(1.0f), Mat4(2.0f)};
  // Set only so that the test can see the simplified copy drop it.
  ball->simpler = Meshes::Sphere(0.5f, 8, 6);
  ball->simplerBeyond = 10;
  ball->Changed();

  const MeshPtr low = Meshes::Simplified(*ball, 300, 0.02f);
  ASSERT_TRUE(low->IsSkinned());
  // The target of 300 triangles may be overshot by a tenth; the lower bound below catches a
  // collapse that goes much too far.
  EXPECT_LE(low->TriangleCount(), 330u);
  EXPECT_GT(low->TriangleCount(), 100u);
  EXPECT_LT(low->positions.size(), ball->positions.size()) << "unused vertices are dropped";
  EXPECT_EQ(low->bindPoses, ball->bindPoses);
  EXPECT_EQ(low->simpler, nullptr);
  // These sizes must match before the loop reads all the arrays with one index.
  ASSERT_EQ(low->normals.size(), low->positions.size());
  ASSERT_EQ(low->colors.size(), low->positions.size());
  ASSERT_EQ(low->boneIndices.size(), low->positions.size());
  for (size_t v = 0; v < low->positions.size(); ++v) {
    const Vec3 p = low->positions[v];
    // A vertex averaged from two others would lie on a chord, inside the sphere, and its distance
    // would fall short of 0.5.
    EXPECT_NEAR(glm::length(p), 0.5f, 1e-4f) << "vertices are the ball's own";
    EXPECT_NEAR(glm::length(low->normals[v]), 1.0f, 1e-4f);
    // Near the equator the sign of y may be mere rounding, so it can't tell which half a vertex
    // came from.
    if (std::abs(p.y) > 1e-3f) {
      EXPECT_EQ(low->colors[v], p.y > 0 ? Color(1, 0, 0) : Color(0, 0, 1));
      EXPECT_EQ(low->boneIndices[v][0], p.y > 0 ? 1 : 0);
    }
  }
  // Still closed: every edge has its twin the other way round.
  std::map<std::pair<uint32_t, uint32_t>, int> edges;
  // Records the directed edges a→b, b→c and c→a of each triangle; % 3 leads the last corner back
  // to the first. Neighbours with matching winding cross their shared edge in opposite directions,
  // so a missing twin means a hole or a flipped triangle.
  for (size_t t = 0; t + 2 < low->indices.size(); t += 3)
    for (int e = 0; e < 3; ++e) ++edges[{low->indices[t + e], low->indices[t + (e + 1) % 3]}];
  for (const auto& [edge, count] : edges) EXPECT_EQ(edges.count({edge.second, edge.first}), 1u);
  EXPECT_NEAR(low->GetBounds().Size().y, 1.0f, 0.05f);

  // Already small enough, or with an index past its vertices: copied as it is.
  const MeshPtr same = Meshes::Simplified(*ball, ball->TriangleCount(), 0.02f);
  EXPECT_EQ(same->indices, ball->indices);
  EXPECT_NE(same->Serial(), ball->Serial());
  Mesh broken(*ball);
  // The vertex count is the first index out of range.
  broken.indices[4] = static_cast<uint32_t>(broken.positions.size());
  EXPECT_EQ(Meshes::Simplified(broken, 300, 0.02f)->indices, broken.indices);
}

TEST(TextureGenTest, SurfacesAreCachedTileableAndNotFlat) {
  const SurfaceKind kinds[] = {SurfaceKind::Concrete, SurfaceKind::Dirt,    SurfaceKind::Grass,
                               SurfaceKind::Metal,    SurfaceKind::Wood,    SurfaceKind::Brick,
                               SurfaceKind::Asphalt,  SurfaceKind::Camo,    SurfaceKind::Sand,
                               SurfaceKind::Rock,     SurfaceKind::Plaster, SurfaceKind::Roof};
  for (SurfaceKind k : kinds) {
    SCOPED_TRACE(static_cast<int>(k));
    TexturePtr t = TextureGen::Surface(k, 64);
    // Compares pointers: the second request has to return the very same texture.
    EXPECT_EQ(t, TextureGen::Surface(k, 64));
    // The loop reads column 63, so the width has to be right first.
    ASSERT_EQ(t->Width(), 64);
    // Some variation, and opposite edges close enough to tile without a seam.
    float lo = 1, hi = 0, seam = 0;
    for (int y = 0; y < 64; ++y) {
      // One column of green values is enough to show variation; the seam check compares the first
      // and last columns row by row.
      const Color c = t->GetPixel(7, y);
      lo = std::min(lo, c.g);
      hi = std::max(hi, c.g);
      seam = std::max(seam, std::fabs(t->GetPixel(0, y).g - t->GetPixel(63, y).g));
    }
    EXPECT_GT(hi - lo, 0.02f);
    EXPECT_LT(seam, 0.35f);
  }
  // The third argument has to be part of what the cache looks up, or both calls would return one
  // texture.
  EXPECT_NE(TextureGen::Surface(SurfaceKind::Dirt, 64, 1), TextureGen::Surface(SurfaceKind::Dirt, 64, 2));
}

TEST(TextureGenTest, TileNoiseWrapsAtItsPeriod) {
  for (float x : {0.1f, 0.37f, 0.8f}) {
    // Shifts the first coordinate by one whole tile, for example 0.1 to 1.1, while the next line
    // shifts the second, so each function is checked along one axis.
    EXPECT_NEAR(TextureGen::TileNoise(x, 0.25f, 8, 3), TextureGen::TileNoise(x + 1.0f, 0.25f, 8, 3), 1e-5f);
    EXPECT_NEAR(TextureGen::TileFbm(0.3f, x, 4, 4, 9), TextureGen::TileFbm(0.3f, x + 1.0f, 4, 4, 9), 1e-5f);
  }
}

}  // namespace
