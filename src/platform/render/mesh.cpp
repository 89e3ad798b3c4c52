// Mesh data, bounds and normals, and the generators of the primitive shapes.
#include "platform/render/mesh.h"

#include "platform/render/render_internal.h"

#include <meshoptimizer.h>
#include <glm/gtc/matrix_inverse.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace Engine {

// Keeps triangle geometry in parallel arrays indexed by vertex number, and builds the primitive
// shapes and simplified copies out of it. Each mesh takes its own serial, the key of its uploaded
// copy in GpuCache, and edits raise a version that makes the cache upload again. Code that writes
// the arrays directly has to call Changed afterwards, or the bounds and the uploaded copy stay
// stale. The generators append through AddQuad, AddLathe and AddDisc or fill the arrays
// themselves, then pass through Finish, which makes that call.
Mesh::Mesh() : serial_(RenderInternal::NextSerial()) {}

// The copy takes a fresh serial, so the two meshes never share an entry in the GPU cache and
// either can change or die without touching the other's buffers.
Mesh::Mesh(const Mesh& other)
    : positions(other.positions),
      normals(other.normals),
      uvs(other.uvs),
      colors(other.colors),
      indices(other.indices),
      boneIndices(other.boneIndices),
      boneWeights(other.boneWeights),
      bindPoses(other.bindPoses),
      bounds_(other.bounds_),
      serial_(RenderInternal::NextSerial()) {}

// Erasing the cache entry deletes its GL objects, so while a GpuCache exists this must run with
// its context current; without a cache the call does nothing.
Mesh::~Mesh() {
  RenderInternal::ReleaseMeshGpu(serial_);
}

// The bounds are the box around all positions, stored as centre and half size: x from 1 to 5 gives
// centre 3 and extent 2. An empty mesh gets default bounds.
void Mesh::Changed() {
  if (positions.empty()) {
    bounds_ = {};
  } else {
    Vec3 lo = positions[0], hi = positions[0];
    for (const Vec3& p : positions) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    bounds_.center = (lo + hi) * 0.5f;
    bounds_.extents = (hi - lo) * 0.5f;
  }
  // GpuCache::Mesh compares this number with the one it uploaded, so raising it brings a new
  // upload the next time the mesh is requested.
  ++version_;
}

// Sums the face normals at each vertex, then normalises. Triangles sharing a vertex number are
// smoothed together, while vertices that merely share a position keep separate normals and so a
// hard edge. Every index must be below the position count, as none is checked here.
void Mesh::RecalculateNormals() {
  normals.assign(positions.size(), Vec3(0));
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    // Left-handed world, counter-clockwise from the front: (c - a) × (b - a) points outward.
    const Vec3 n = glm::cross(positions[c] - positions[a], positions[b] - positions[a]);
    // The cross product is left unnormalised: its length is twice the triangle's area, so large
    // faces weigh more than slivers.
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (Vec3& n : normals) {
    const float len = glm::length(n);
    // A vertex no triangle uses, or whose faces cancel out, has a sum near zero; it gets straight
    // up instead of a division by zero.
    n = len > 1e-12f ? n / len : Vec3(0, 1, 0);
  }
  ++version_;
}

void Mesh::Append(const Mesh& other, const Mat4& placement, Color tint) {
  // Taken before anything is pushed: the other mesh's vertex 0 lands at this number, and its
  // indices are shifted by it.
  const auto base = static_cast<uint32_t>(positions.size());
  // Normals need the inverse transpose to stay perpendicular under uneven scale: with x scaled by
  // 2, a slope's normal (1, 1, 0) becomes (0.5, 1, 0) before normalising. The placement must
  // therefore be invertible.
  const Mat3 normalMat = glm::inverseTranspose(Mat3(placement));
  // Keep the optional arrays aligned with positions.
  if (normals.size() < positions.size()) normals.resize(positions.size(), Vec3(0, 1, 0));
  if (uvs.size() < positions.size()) uvs.resize(positions.size(), Vec2(0));
  if (colors.size() < positions.size()) colors.resize(positions.size(), Color::White());
  for (size_t i = 0; i < other.positions.size(); ++i) {
    positions.push_back(Vec3(placement * Vec4(other.positions[i], 1.0f)));
    const Vec3 n = i < other.normals.size() ? other.normals[i] : Vec3(0, 1, 0);
    normals.push_back(glm::normalize(normalMat * n));
    uvs.push_back(i < other.uvs.size() ? other.uvs[i] : Vec2(0));
    Color c = i < other.colors.size() ? other.colors[i] : Color::White();
    colors.push_back({c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a});
  }
  // A mirroring placement flips the winding; swap two corners to keep the fronts outward.
  const bool mirrored = glm::determinant(Mat3(placement)) < 0;
  for (size_t i = 0; i + 2 < other.indices.size(); i += 3) {
    indices.push_back(base + other.indices[i]);
    // With base 4, the triangle 0, 1, 2 becomes 4, 5, 6, or 4, 6, 5 when mirrored.
    indices.push_back(base + other.indices[mirrored ? i + 2 : i + 1]);
    indices.push_back(base + other.indices[mirrored ? i + 1 : i + 2]);
  }
  Changed();
}

void Mesh::ScaleUVs(Vec2 scale) {
  for (Vec2& uv : uvs) uv *= scale;
  ++version_;
}

namespace Meshes {
namespace {

constexpr float kPi = 3.14159265358979f;

// Adds a quad a-b-c-d (counter-clockwise seen from the front) with one normal.
void AddQuad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n, Vec2 uvSize) {
  // Each quad brings four vertices of its own, so neighbouring faces share no normals or uvs and
  // their edges stay sharp.
  const auto base = static_cast<uint32_t>(m.positions.size());
  m.positions.insert(m.positions.end(), {a, b, c, d});
  m.normals.insert(m.normals.end(), {n, n, n, n});
  m.uvs.insert(m.uvs.end(), {Vec2(0, 0), Vec2(uvSize.x, 0), Vec2(uvSize.x, uvSize.y), Vec2(0, uvSize.y)});
  m.colors.insert(m.colors.end(), 4, Color::White());
  // Two triangles split along the diagonal a-c: base 8 gives 8, 9, 10 and 8, 10, 11.
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Surface of revolution around y: a profile of (radius, y, v) points, normals from the profile.
void AddLathe(Mesh& m, const std::vector<std::array<float, 5>>& profile, int segments) {
  // profile entries: radius, y, normal radial, normal y, v
  const auto base = static_cast<uint32_t>(m.positions.size());
  // One column more than segments: the last repeats the first one's position with u = 1, so the
  // texture ends at the seam instead of running backwards across the last segment.
  const int cols = segments + 1;
  for (const auto& p : profile) {
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / static_cast<float>(segments);
      const float a = u * 2.0f * kPi;
      const float cx = std::sin(a), cz = std::cos(a);
      m.positions.push_back({p[0] * cx, p[1], p[0] * cz});
      m.normals.push_back(glm::normalize(Vec3(p[2] * cx, p[3], p[2] * cz)));
      m.uvs.push_back({u, p[4]});
      m.colors.push_back(Color::White());
    }
  }
  // Joins each row to the next, so the profile must run from bottom to top for the fronts to face
  // outward. With 8 segments (9 columns) and base 0, row 1 and s = 2 give i0 = 11, i1 = 12, i2 =
  // 20, i3 = 21.
  for (size_t r = 0; r + 1 < profile.size(); ++r) {
    for (int s = 0; s < segments; ++s) {
      const uint32_t i0 = base + static_cast<uint32_t>(r * cols + s);
      const uint32_t i1 = i0 + 1;
      const uint32_t i2 = i0 + static_cast<uint32_t>(cols);
      const uint32_t i3 = i2 + 1;
      // Seen from outside the angle grows to the left, so i0, i2, i1 runs counter-clockwise.
      m.indices.insert(m.indices.end(), {i0, i2, i1, i1, i2, i3});
    }
  }
}

// A flat disc at height y facing up (or down).
void AddDisc(Mesh& m, float radius, float y, bool up, int segments) {
  // The centre vertex comes first and the rim follows from centre + 1, with segments + 1 points so
  // the last closes the circle. The disc shares no vertices with a lathe side, which keeps the rim
  // edge sharp.
  const auto centre = static_cast<uint32_t>(m.positions.size());
  const Vec3 n(0, up ? 1.0f : -1.0f, 0);
  m.positions.push_back({0, y, 0});
  m.normals.push_back(n);
  m.uvs.push_back({0.5f, 0.5f});
  m.colors.push_back(Color::White());
  for (int s = 0; s <= segments; ++s) {
    const float a = static_cast<float>(s) / static_cast<float>(segments) * 2.0f * kPi;
    m.positions.push_back({radius * std::sin(a), y, radius * std::cos(a)});
    m.normals.push_back(n);
    // Maps the rim to the circle inscribed in the texture: angle 0 lands at (0.5, 1).
    m.uvs.push_back({0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
    m.colors.push_back(Color::White());
  }
  for (int s = 0; s < segments; ++s) {
    const uint32_t a = centre + 1 + static_cast<uint32_t>(s), b = a + 1;
    // Seen from above the angle runs clockwise.
    if (up) {
      m.indices.insert(m.indices.end(), {centre, b, a});
    } else {
      m.indices.insert(m.indices.end(), {centre, a, b});
    }
  }
}

MeshPtr Finish(MeshPtr m) {
  m->Changed();
  return m;
}

}  // namespace

MeshPtr Box(Vec3 size, Vec2 uvPerMetre) {
  auto m = std::make_shared<Mesh>();
  const Vec3 h = size * 0.5f;
  auto uv = [&](float w, float hgt) {
    // Only the x density decides the mode: above zero, uvs tile by size, else each face shows the
    // texture once. At 0.5 per metre a 4 x 2 x 1 box gets 2 x 1 repeats on its front and 0.5 x 1
    // on its right side.
    return uvPerMetre.x > 0 ? Vec2(w * uvPerMetre.x, hgt * uvPerMetre.y) : Vec2(1, 1);
  };
  // Each face listed from its lower-left corner as seen from outside, going right then up.
  AddQuad(*m, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z}, {0, 0, -1},
          uv(size.x, size.y));  // back (-z), seen from -z: x goes right
  AddQuad(*m, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {0, 0, 1},
          uv(size.x, size.y));  // front (+z)
  AddQuad(*m, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, {1, 0, 0},
          uv(size.z, size.y));  // right (+x)
  AddQuad(*m, {-h.x, -h.y, h.z}, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {-h.x, h.y, h.z}, {-1, 0, 0},
          uv(size.z, size.y));  // left (-x)
  AddQuad(*m, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {0, 1, 0},
          uv(size.x, size.z));  // top
  AddQuad(*m, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z}, {0, -1, 0},
          uv(size.x, size.z));  // bottom
  return Finish(m);
}

MeshPtr Sphere(float radius, int segments, int rings) {
  auto m = std::make_shared<Mesh>();
  segments = std::max(3, segments);
  rings = std::max(2, rings);
  std::vector<std::array<float, 5>> profile;
  for (int r = 0; r <= rings; ++r) {
    const float t = static_cast<float>(r) / static_cast<float>(rings);
    const float phi = -kPi * 0.5f + t * kPi;  // bottom to top
    const float c = std::cos(phi), s = std::sin(phi);
    // The unit direction (c, s) doubles as the normal, so it does not depend on the radius.
    profile.push_back({radius * c, radius * s, c, s, t});
  }
  AddLathe(*m, profile, segments);
  return Finish(m);
}

MeshPtr Capsule(float radius, float height, int segments, int rings) {
  auto m = std::make_shared<Mesh>();
  segments = std::max(3, segments);
  rings = std::max(2, rings);
  // The height includes both caps, so this is half of the straight part: height 2 and radius 0.5
  // give 0.5, with the poles at -1 and 1. A height below twice the radius leaves no straight part,
  // and the shape is a sphere of that radius.
  const float half = std::max(0.0f, height * 0.5f - radius);
  std::vector<std::array<float, 5>> profile;
  for (int r = 0; r <= rings; ++r) {  // lower cap
    const float phi = -kPi * 0.5f + static_cast<float>(r) / static_cast<float>(rings) * kPi * 0.5f;
    const float c = std::cos(phi), s = std::sin(phi);
    profile.push_back({radius * c, -half + radius * s, c, s, 0});
  }
  // The lower cap's last row and this cap's first both lie on the equator circle, at -half and
  // +half; AddLathe joins them into the straight side.
  for (int r = 0; r <= rings; ++r) {  // upper cap
    const float phi = static_cast<float>(r) / static_cast<float>(rings) * kPi * 0.5f;
    const float c = std::cos(phi), s = std::sin(phi);
    profile.push_back({radius * c, half + radius * s, c, s, 0});
  }
  const float total = height > 0 ? height : 1.0f;
  // Sets v by height rather than by row, so the texture is not stretched between caps and side: at
  // height 2, y = 0.5 gives v = 0.75.
  for (auto& p : profile) p[4] = (p[1] + height * 0.5f) / total;
  AddLathe(*m, profile, segments);
  return Finish(m);
}

MeshPtr Cylinder(float radius, float height, int segments) {
  auto m = std::make_shared<Mesh>();
  segments = std::max(3, segments);
  const float h = height * 0.5f;
  AddLathe(*m, {{radius, -h, 1, 0, 0}, {radius, h, 1, 0, 1}}, segments);
  AddDisc(*m, radius, h, true, segments);
  AddDisc(*m, radius, -h, false, segments);
  return Finish(m);
}

MeshPtr Cone(float radius, float height, int segments) {
  auto m = std::make_shared<Mesh>();
  segments = std::max(3, segments);
  const float h = height * 0.5f;
  // Perpendicular to the side, which runs by (-radius, height) from rim to tip: radius 3 and
  // height 4 give (0.8, 0.6).
  const Vec2 n = glm::normalize(Vec2(height, radius));  // side normal: radial, up
  AddLathe(*m, {{radius, -h, n.x, n.y, 0}, {0.0f, h, n.x, n.y, 1}}, segments);
  AddDisc(*m, radius, -h, false, segments);
  return Finish(m);
}

MeshPtr Plane(Vec2 size, int subdivisions, Vec2 uvTiles) {
  auto m = std::make_shared<Mesh>();
  // n cells a side give (n + 1)² vertices and 2n² triangles, so n = 2 makes 9 and 8.
  const int n = std::max(1, subdivisions);
  for (int z = 0; z <= n; ++z) {
    for (int x = 0; x <= n; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(n);
      const float v = static_cast<float>(z) / static_cast<float>(n);
      m->positions.push_back({(u - 0.5f) * size.x, 0, (v - 0.5f) * size.y});
      m->normals.push_back({0, 1, 0});
      m->uvs.push_back({u * uvTiles.x, v * uvTiles.y});
      m->colors.push_back(Color::White());
    }
  }
  const auto cols = static_cast<uint32_t>(n + 1);
  for (uint32_t z = 0; z < static_cast<uint32_t>(n); ++z) {
    for (uint32_t x = 0; x < static_cast<uint32_t>(n); ++x) {
      const uint32_t i0 = z * cols + x, i1 = i0 + 1, i2 = i0 + cols, i3 = i2 + 1;
      // Counter-clockwise seen from above. For n = 2, the cell at x = 0, z = 1 gives 3, 4, 6 and
      // 4, 7, 6.
      m->indices.insert(m->indices.end(), {i0, i1, i2, i1, i3, i2});
    }
  }
  return Finish(m);
}

MeshPtr Quad(Vec2 size) {
  auto m = std::make_shared<Mesh>();
  const Vec2 h = size * 0.5f;
  AddQuad(*m, {-h.x, -h.y, 0}, {h.x, -h.y, 0}, {h.x, h.y, 0}, {-h.x, h.y, 0}, {0, 0, -1}, {1, 1});
  return Finish(m);
}

// Builds each shape on first request and hands out the same mesh from then on. Editing the result
// changes it for every holder, so copy it first. The enum value is the array index and must stay
// below the array's size.
MeshPtr Primitive(PrimitiveType type) {
  static MeshPtr cache[7];
  MeshPtr& slot = cache[static_cast<int>(type)];
  if (!slot) {
    switch (type) {
      case PrimitiveType::Cube:
        slot = Box({1, 1, 1});
        break;
      case PrimitiveType::Sphere:
        slot = Sphere(0.5f);
        break;
      case PrimitiveType::Capsule:
        slot = Capsule(0.5f, 2.0f);
        break;
      case PrimitiveType::Cylinder:
        slot = Cylinder(0.5f, 2.0f);
        break;
      case PrimitiveType::Plane:
        slot = Plane({10, 10});
        break;
      case PrimitiveType::Quad:
        slot = Quad({1, 1});
        break;
      case PrimitiveType::Cone:
        slot = Cone(0.5f, 1.0f);
        break;
    }
  }
  return slot;
}

// Works on a copy and leaves the source alone. The triangle target is a goal, not a promise: the
// error limit can stop the reduction earlier. When there is nothing to cut, the plain copy comes
// back.
MeshPtr Simplified(const Mesh& mesh, size_t targetTriangles, float maxError) {
  auto out = std::make_shared<Mesh>(mesh);
  out->simpler.reset();
  out->simplerBeyond = 0;
  const size_t vertexCount = mesh.positions.size();
  if (mesh.indices.size() < 3 || mesh.TriangleCount() <= targetTriangles || vertexCount == 0) return out;
  for (uint32_t i : mesh.indices)
    if (i >= vertexCount) return out;  // a broken index list is drawn as it is, not cut

  const float* positions = &mesh.positions[0].x;
  const float scale = meshopt_simplifyScale(positions, vertexCount, sizeof(Vec3));
  // meshoptimizer takes the error as a fraction of the mesh's extent, while maxError is in mesh
  // units: 0.02 on an extent of 4 becomes 0.005. A mesh collapsed to one point has extent 0 and
  // gets 0.
  const float relative = scale > 0 ? std::max(maxError, 0.0f) / scale : 0.0f;
  // The simplifier may need room for as many indices as it was given; the vector shrinks
  // afterwards to the count it returns.
  std::vector<uint32_t> kept(mesh.indices.size());
  kept.resize(meshopt_simplify(kept.data(), mesh.indices.data(), mesh.indices.size(), positions, vertexCount,
                               sizeof(Vec3), std::max<size_t>(targetTriangles, 1) * 3, relative));
  meshopt_optimizeVertexCache(kept.data(), kept.data(), kept.size(), vertexCount);

  // Only the vertices the kept triangles use, in the order they are first drawn.
  std::vector<uint32_t> remap(vertexCount, UINT32_MAX);
  std::vector<uint32_t> order;
  // Runs after the cache reordering so that the numbering follows the final draw order. Kept
  // indices 7, 2, 9, 9, 2, 4 become 0, 1, 2, 2, 1, 3, and order holds 7, 2, 9, 4.
  for (uint32_t& i : kept) {
    if (remap[i] == UINT32_MAX) {
      remap[i] = static_cast<uint32_t>(order.size());
      order.push_back(i);
    }
    i = remap[i];
  }
  auto pick = [&order](auto& values) {
    using Values = std::remove_reference_t<decltype(values)>;
    // An absent optional array stays absent; one that is merely short is filled with default
    // values, so it lines up with the new positions.
    if (values.empty()) return;
    Values picked;
    picked.reserve(order.size());
    for (uint32_t i : order) picked.push_back(i < values.size() ? values[i] : typename Values::value_type{});
    values = std::move(picked);
  };
  pick(out->positions);
  pick(out->normals);
  pick(out->uvs);
  pick(out->colors);
  pick(out->boneIndices);
  pick(out->boneWeights);
  out->indices = std::move(kept);
  // Dropped vertices may have been the outermost ones, so the bounds copied from the source are
  // computed again.
  out->Changed();
  return out;
}

}  // namespace Meshes
}  // namespace Engine
