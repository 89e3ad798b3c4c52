// The body of a humanoid look as one smooth skinned mesh: rounded shapes on the bones (tapered
// limbs, a torso of rounded blocks, head and jaw, hands, boots, and the clothes that hug the body)
// melted together by a smooth minimum of their distances, meshed from that distance field on a grid
// (one vertex per surface cell, pulled onto the exact surface), and bound to the bones whose shapes
// lie nearest, so joints bend smoothly. The mesh is made with the arms held forward and out and the
// legs a little apart, so limbs never melt into the body.
#include "content/rig/body_mesh.h"

#include "content/rig/rig_visuals.h"
#include "platform/animation/animation_clip.h"
#include "platform/core/log.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>

namespace Content {

using B = Engine::HumanBodyBones;
using Engine::Color;
using Engine::Mat4;
using Engine::Vec3;
using Engine::Vec4;

namespace {

constexpr size_t BoneCount = size_t(B::Count);
// How far the shapes melt into each other (metres): a small fillet at every meeting.
constexpr float Melt = 0.022f;
// How fast a bone's pull falls off with its shapes' distance from a vertex (metres).
constexpr float WeightFalloff = 0.012f;

enum class Kind { Ellipsoid, RoundBox, Cone };

struct Shape {
  Kind kind;
  int bone;
  Mat4 toLocal;  // from the mesh's space into the shape's own frame
  Vec3 a;        // ellipsoid radii, box half sizes, or the cone's start
  Vec3 b;        // the cone's end
  float r0, r1;  // box rounding; cone radii at start and end
  Color color;
  Vec3 lo, hi;  // box around the shape in the mesh's space
};

float Distance(const Shape& s, Vec3 p) {
  const Vec3 q = Vec3(s.toLocal * Vec4(p, 1.0f));
  switch (s.kind) {
    case Kind::Ellipsoid: {
      const float k0 = glm::length(q / s.a);
      const float k1 = glm::length(q / (s.a * s.a));
      return k1 > 1e-9f ? k0 * (k0 - 1.0f) / k1 : -std::min({s.a.x, s.a.y, s.a.z});
    }
    case Kind::RoundBox: {
      const Vec3 d = glm::abs(q) - (s.a - Vec3(s.r0));
      return glm::length(glm::max(d, Vec3(0))) + std::min(std::max({d.x, d.y, d.z}), 0.0f) - s.r0;
    }
    case Kind::Cone: {
      const Vec3 ab = s.b - s.a;
      const float t = std::clamp(glm::dot(q - s.a, ab) / std::max(glm::dot(ab, ab), 1e-12f), 0.0f, 1.0f);
      return glm::length(q - (s.a + ab * t)) - (s.r0 + (s.r1 - s.r0) * t);
    }
  }
  return 1.0f;
}

float SmoothMin(float a, float b) {
  const float h = std::max(Melt - std::fabs(a - b), 0.0f) / Melt;
  return std::min(a, b) - h * h * Melt * 0.25f;
}

Color Darker(Color c, float k) {
  return {c.r * k, c.g * k, c.b * k, 1};
}

// The shapes of a body in the spread pose the mesh is made in.
class Body {
 public:
  Body() {
    for (size_t i = 0; i < BoneCount; ++i) {
      const B bone = B(i);
      const B parent = BoneParent(bone);
      const Mat4 up = parent == B::Count ? Mat4(1.0f) : world_[size_t(parent)];
      world_[i] = glm::translate(up, BoneRestOffset(bone)) * glm::mat4_cast(Spread(bone));
    }
  }

  const Mat4& World(B bone) const { return world_[size_t(bone)]; }
  const std::vector<Shape>& Shapes() const { return shapes_; }

  void Ellipsoid(B bone, Vec3 centre, Vec3 size, Color color, Vec3 euler = {0, 0, 0}) {
    Add(Kind::Ellipsoid, bone, centre, euler, size * 0.5f, {}, 0, 0, color,
        std::max({size.x, size.y, size.z}) * 0.5f);
  }
  void Box(B bone, Vec3 centre, Vec3 size, float rounding, Color color, Vec3 euler = {0, 0, 0}) {
    const Vec3 half = size * 0.5f;
    Add(Kind::RoundBox, bone, centre, euler, half, {}, std::min({rounding, half.x, half.y, half.z}), 0, color,
        glm::length(half));
  }
  // A tapered limb from a to b (bone space) with radii ra and rb.
  void Limb(B bone, Vec3 a, Vec3 b, float ra, float rb, Color color) {
    Shape s{Kind::Cone, int(bone), glm::inverse(World(bone)), a, b, ra, rb, color, {}, {}};
    const Vec3 wa = Vec3(World(bone) * Vec4(a, 1.0f)), wb = Vec3(World(bone) * Vec4(b, 1.0f));
    const float r = std::max(ra, rb);
    s.lo = glm::min(wa, wb) - Vec3(r);
    s.hi = glm::max(wa, wb) + Vec3(r);
    shapes_.push_back(s);
  }

 private:
  // Arms forward and out, near where they hold a weapon (or reach for a victim) most of the
  // time, so the shoulders stretch least in the poses seen most; legs 4 degrees apart. Limbs stand
  // clear of the body, so they never melt into it.
  static Engine::Quat Spread(B bone) {
    switch (bone) {
      case B::LeftUpperArm:
        return Engine::AnimEuler({-45, 0, -30});
      case B::RightUpperArm:
        return Engine::AnimEuler({-45, 0, 30});
      case B::LeftUpperLeg:
        return Engine::AnimEuler({0, 0, -4});
      case B::RightUpperLeg:
        return Engine::AnimEuler({0, 0, 4});
      default:
        return {1, 0, 0, 0};
    }
  }

  void Add(Kind kind, B bone, Vec3 centre, Vec3 euler, Vec3 a, Vec3 b, float r0, float r1, Color color,
           float reach) {
    const Mat4 frame =
        World(bone) * glm::translate(Mat4(1.0f), centre) * glm::mat4_cast(Engine::AnimEuler(euler));
    Shape s{kind, int(bone), glm::inverse(frame), a, b, r0, r1, color, {}, {}};
    const Vec3 c = Vec3(frame * Vec4(0, 0, 0, 1));
    s.lo = c - Vec3(reach);
    s.hi = c + Vec3(reach);
    shapes_.push_back(s);
  }

  std::array<Mat4, BoneCount> world_;
  std::vector<Shape> shapes_;
};

// The look's body shapes: the same proportions as the rig's joints, clothes by the look.
void Describe(Body& body, RigLook look) {
  const RigPalette p = PaletteOf(look);
  const bool zombie = look == RigLook::Zombie;
  // Torso: pelvis, belly and chest as rounded blocks, the shoulders as a bar across the top.
  body.Box(B::Hips, {0, -0.01f, 0}, {0.33f, 0.2f, 0.21f}, 0.07f, p.trousers);
  body.Box(B::Spine, {0, 0.08f, 0}, {0.31f, 0.22f, 0.19f}, 0.07f, p.shirt);
  body.Box(B::Chest, {0, 0.11f, 0}, {0.38f, 0.3f, 0.22f}, 0.08f, p.shirt);
  body.Limb(B::Chest, {-0.15f, 0.2f, 0}, {0.15f, 0.2f, 0}, 0.066f, 0.066f, p.shirt);
  body.Box(B::Spine, {0, -0.02f, 0}, {0.34f, 0.05f, 0.22f}, 0.02f, p.belt);
  if (p.vest_) body.Box(B::Chest, {0, 0.08f, 0.004f}, {0.405f, 0.3f, 0.255f}, 0.05f, p.vest);
  // Neck, skull and jaw (the face's features sit on this surface as parts of their own).
  body.Limb(B::Neck, {0, -0.02f, 0}, {0, 0.08f, 0}, 0.052f, 0.047f, p.skin);
  body.Ellipsoid(B::Head, {0, 0.11f, 0}, {0.19f, 0.235f, 0.215f}, p.skin);
  body.Ellipsoid(B::Head, {0, 0.055f, 0.02f}, {0.15f, 0.1f, 0.13f}, p.skin);
  body.Ellipsoid(B::Head, {0, 0.035f, 0.06f}, {0.075f, 0.06f, 0.07f}, p.skin);
  for (int side = 0; side < 2; ++side) {
    const bool left = side == 0;
    const float s = left ? -1.0f : 1.0f;
    const B upperArm = left ? B::LeftUpperArm : B::RightUpperArm;
    const B lowerArm = left ? B::LeftLowerArm : B::RightLowerArm;
    const B hand = left ? B::LeftHand : B::RightHand;
    const B upperLeg = left ? B::LeftUpperLeg : B::RightUpperLeg;
    const B lowerLeg = left ? B::LeftLowerLeg : B::RightLowerLeg;
    const B foot = left ? B::LeftFoot : B::RightFoot;
    // A zombie's left sleeve is torn off above the elbow and both forearms are bare.
    const Color forearm = zombie ? p.skin : p.sleeve;
    body.Limb(upperArm, {0, 0, 0}, {0, -0.25f, 0}, 0.06f, 0.047f, p.shirt);
    body.Ellipsoid(upperArm, {0, -0.27f, 0}, {0.088f, 0.088f, 0.088f}, zombie && left ? p.skin : p.shirt);
    body.Limb(lowerArm, {0, 0, 0}, {0, -0.215f, 0}, 0.045f, 0.034f, forearm);
    if (!zombie) body.Limb(lowerArm, {0, -0.19f, 0}, {0, -0.225f, 0}, 0.04f, 0.039f, Darker(p.sleeve, 0.8f));
    // Hand: palm, fingers curled forward and a thumb toward the front.
    body.Box(hand, {0, -0.045f, 0.005f}, {0.05f, 0.09f, 0.085f}, 0.02f, p.skin);
    body.Box(hand, {0, -0.1f, 0.02f}, {0.045f, 0.05f, 0.075f}, 0.018f, Darker(p.skin, 0.95f), {25, 0, 0});
    body.Box(hand, {-s * 0.014f, -0.05f, 0.05f}, {0.024f, 0.06f, 0.024f}, 0.011f, p.skin, {-35, 0, 0});
    // Legs: thigh with a cargo pocket, knee, shin, boot shaft, foot and sole.
    body.Limb(upperLeg, {0, 0.02f, 0}, {0, -0.4f, 0}, 0.085f, 0.062f, p.trousers);
    if (!zombie)
      body.Box(upperLeg, {s * 0.075f, -0.2f, 0}, {0.04f, 0.12f, 0.1f}, 0.015f, Darker(p.trousers, 0.9f));
    body.Ellipsoid(upperLeg, {0, -0.42f, 0.01f}, {0.125f, 0.12f, 0.125f}, p.trousers);
    body.Limb(lowerLeg, {0, 0, 0}, {0, -0.33f, 0}, 0.062f, 0.05f, p.trousers);
    body.Limb(lowerLeg, {0, -0.29f, 0}, {0, -0.4f, 0}, 0.064f, 0.066f, p.boots);
    body.Box(foot, {0, -0.035f, 0.045f}, {0.11f, 0.085f, 0.25f}, 0.035f, p.boots);
    body.Box(foot, {0, -0.072f, 0.045f}, {0.118f, 0.026f, 0.262f}, 0.01f, Darker(p.boots, 0.6f));
  }
}

float Field(const std::vector<Shape>& shapes, Vec3 p) {
  float f = 1.0f;
  for (const Shape& s : shapes) f = SmoothMin(f, Distance(s, p));
  return f;
}

Vec3 Gradient(const std::vector<Shape>& shapes, Vec3 p) {
  constexpr float e = 0.0005f;
  return Vec3(Field(shapes, p + Vec3(e, 0, 0)) - Field(shapes, p - Vec3(e, 0, 0)),
              Field(shapes, p + Vec3(0, e, 0)) - Field(shapes, p - Vec3(0, e, 0)),
              Field(shapes, p + Vec3(0, 0, e)) - Field(shapes, p - Vec3(0, 0, e))) /
         (2.0f * e);
}

// The colour of the shapes whose surfaces are nearest (blended over a part of a cell, so a seam
// between two colours reads as a line, not as the grid's steps), and the four bones whose shapes
// are nearest with weights falling off by how much farther than the nearest they are.
void Bind(const std::vector<Shape>& shapes, Vec3 p, float cell, Color& color, std::array<uint8_t, 4>& bones,
          Vec4& weights) {
  std::array<float, BoneCount> nearest;
  nearest.fill(1e9f);
  float best = 1e9f;
  thread_local std::vector<float> away;
  away.resize(shapes.size());
  for (size_t i = 0; i < shapes.size(); ++i) {
    const Shape& s = shapes[i];
    const float d = std::fabs(Distance(s, p));
    away[i] = d;
    best = std::min(best, d);
    nearest[size_t(s.bone)] = std::min(nearest[size_t(s.bone)], d);
  }
  Vec3 mixed(0);
  float total = 0;
  for (size_t i = 0; i < shapes.size(); ++i) {
    const float w = std::exp(-(away[i] - best) / (0.25f * cell));
    if (w < 0.01f) continue;
    mixed += w * Vec3(shapes[i].color.r, shapes[i].color.g, shapes[i].color.b);
    total += w;
  }
  mixed /= total;
  color = {mixed.x, mixed.y, mixed.z, 1};
  std::array<std::pair<float, int>, BoneCount> order;
  for (size_t i = 0; i < BoneCount; ++i) order[i] = {nearest[i], int(i)};
  std::partial_sort(order.begin(), order.begin() + 4, order.end());
  float sum = 0;
  for (int k = 0; k < 4; ++k) {
    const float w = order[size_t(k)].first > 1e8f
                        ? 0.0f
                        : std::exp(-(order[size_t(k)].first - order[0].first) / WeightFalloff);
    weights[k] = w < 0.02f ? 0.0f : w;
    bones[size_t(k)] = static_cast<uint8_t>(order[size_t(k)].second);
    sum += weights[k];
  }
  weights = sum > 0 ? weights / sum : Vec4(1, 0, 0, 0);
}

}  // namespace

Engine::MeshPtr MakeBodyMesh(RigLook look, float cell) {
  auto mesh = std::make_shared<Engine::Mesh>();
  Body body;
  Describe(body, look);
  const std::vector<Shape>& shapes = body.Shapes();
  cell = std::clamp(cell, 0.005f, 0.2f);

  // The grid: around every shape with two cells to spare.
  Vec3 lo(1e9f), hi(-1e9f);
  for (const Shape& s : shapes) {
    lo = glm::min(lo, s.lo);
    hi = glm::max(hi, s.hi);
  }
  const Vec3 origin = lo - Vec3(2.0f * cell);
  const glm::ivec3 n = glm::ivec3(glm::ceil((hi - lo + Vec3(4.0f * cell)) / cell)) + glm::ivec3(1);
  auto at = [&](int i, int j, int k) {
    return (size_t(k) * size_t(n.y) + size_t(j)) * size_t(n.x) + size_t(i);
  };
  auto point = [&](int i, int j, int k) { return origin + Vec3(float(i), float(j), float(k)) * cell; };
  std::vector<float> field(size_t(n.x) * size_t(n.y) * size_t(n.z), 1.0f);
  // Each shape writes only near itself; far from every shape the field stays positive (outside).
  for (const Shape& s : shapes) {
    const glm::ivec3 a =
        glm::max(glm::ivec3(glm::floor((s.lo - origin) / cell)) - glm::ivec3(2), glm::ivec3(0));
    const glm::ivec3 b =
        glm::min(glm::ivec3(glm::ceil((s.hi - origin) / cell)) + glm::ivec3(2), n - glm::ivec3(1));
    for (int k = a.z; k <= b.z; ++k)
      for (int j = a.y; j <= b.y; ++j)
        for (int i = a.x; i <= b.x; ++i) {
          float& f = field[at(i, j, k)];
          f = SmoothMin(f, Distance(s, point(i, j, k)));
        }
  }

  // One vertex per cell the surface crosses, where its edges' crossings average.
  const glm::ivec3 cells = n - glm::ivec3(1);
  std::vector<int> cellVertex(size_t(cells.x) * size_t(cells.y) * size_t(cells.z), -1);
  auto cellAt = [&](int i, int j, int k) {
    return (size_t(k) * size_t(cells.y) + size_t(j)) * size_t(cells.x) + size_t(i);
  };
  static constexpr int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                       {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  static constexpr int edge[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                      {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (int k = 0; k < cells.z; ++k)
    for (int j = 0; j < cells.y; ++j)
      for (int i = 0; i < cells.x; ++i) {
        float v[8];
        int inside = 0;
        for (int c = 0; c < 8; ++c) {
          v[c] = field[at(i + corner[c][0], j + corner[c][1], k + corner[c][2])];
          inside += v[c] < 0 ? 1 : 0;
        }
        if (inside == 0 || inside == 8) continue;
        Vec3 sum(0);
        int count = 0;
        for (const auto& e : edge) {
          const float a = v[e[0]], b = v[e[1]];
          if ((a < 0) == (b < 0)) continue;
          const float t = a / (a - b);
          const Vec3 pa(float(corner[e[0]][0]), float(corner[e[0]][1]), float(corner[e[0]][2]));
          const Vec3 pb(float(corner[e[1]][0]), float(corner[e[1]][1]), float(corner[e[1]][2]));
          sum += pa + (pb - pa) * t;
          ++count;
        }
        cellVertex[cellAt(i, j, k)] = int(mesh->positions.size());
        mesh->positions.push_back(point(i, j, k) + sum / float(count) * cell);
      }

  // A quad across every grid edge the surface crosses, joining the four cells around it, turned
  // so its front faces out of the body.
  for (int k = 1; k < cells.z; ++k)
    for (int j = 1; j < cells.y; ++j)
      for (int i = 1; i < cells.x; ++i) {
        const bool in = field[at(i, j, k)] < 0;
        for (int axis = 0; axis < 3; ++axis) {
          glm::ivec3 next(i, j, k);
          next[axis] += 1;
          if ((field[at(next.x, next.y, next.z)] < 0) == in) continue;
          const int u = (axis + 1) % 3, w = (axis + 2) % 3;
          glm::ivec3 c[4] = {{i, j, k}, {i, j, k}, {i, j, k}, {i, j, k}};
          c[0][u] -= 1;
          c[0][w] -= 1;
          c[1][w] -= 1;
          c[3][u] -= 1;
          int q[4];
          bool ok = true;
          for (int m = 0; m < 4; ++m) {
            q[m] = cellVertex[cellAt(c[m].x, c[m].y, c[m].z)];
            ok = ok && q[m] >= 0;
          }
          if (!ok) continue;
          // The cells go round the edge counter-clockwise seen from its far end, so their front
          // faces the near end ((c - a) x (b - a) points along -axis): turned when the body is on
          // the near side.
          if (in) std::swap(q[1], q[3]);
          for (int m : {q[0], q[1], q[2], q[0], q[2], q[3]}) mesh->indices.push_back(uint32_t(m));
        }
      }

  // Onto the exact surface, then normals, colours and bones from it.
  const size_t count = mesh->positions.size();
  mesh->normals.resize(count);
  mesh->colors.resize(count);
  mesh->boneIndices.resize(count);
  mesh->boneWeights.resize(count);
  for (size_t v = 0; v < count; ++v) {
    Vec3 p = mesh->positions[v];
    for (int step = 0; step < 2; ++step) {
      const Vec3 g = Gradient(shapes, p);
      const float g2 = glm::dot(g, g);
      if (g2 < 1e-8f) break;
      const Vec3 move = g * (Field(shapes, p) / g2);
      if (glm::length(move) > cell) break;  // a crease: stay where the grid put it
      p -= move;
    }
    mesh->positions[v] = p;
    const Vec3 g = Gradient(shapes, p);
    mesh->normals[v] = glm::length(g) > 1e-6f ? glm::normalize(g) : Vec3(0, 1, 0);
    Bind(shapes, p, cell, mesh->colors[v], mesh->boneIndices[v], mesh->boneWeights[v]);
  }
  mesh->bindPoses.resize(BoneCount);
  for (size_t b = 0; b < BoneCount; ++b) mesh->bindPoses[b] = glm::inverse(body.World(B(b)));
  mesh->Changed();
  return mesh;
}

namespace {

// One look's body, made once by whichever thread asks first (the others wait for it).
struct MadeBody {
  std::once_flag once;
  Engine::MeshPtr mesh;
};
constexpr size_t LookCount = size_t(RigLook::Zombie) + 1;

MadeBody& BodyOf(RigLook look) {
  static std::array<MadeBody, LookCount> made;
  return made[std::min(size_t(look), LookCount - 1)];
}

Engine::MeshPtr MakeBodyWithVersions(RigLook look) {
  Engine::MeshPtr near = MakeBodyMesh(look, BodyCellNear);
  Engine::MeshPtr mid = MakeBodyMesh(look, BodyCellMid);
  Engine::MeshPtr far = MakeBodyMesh(look, BodyCellFar);
  // Simplified from the mid version, whose finer surface keeps the limbs round when cut down.
  far->simpler = Engine::Meshes::Simplified(*mid, BodyDistantTriangles, 0.03f);
  far->simplerBeyond = BodyDistantBeyond;
  mid->simpler = std::move(far);
  mid->simplerBeyond = BodyFarBeyond;
  near->simpler = std::move(mid);
  near->simplerBeyond = BodyMidBeyond;
  return near;
}

}  // namespace

Engine::MeshPtr BodyMesh(RigLook look) {
  MadeBody& body = BodyOf(look);
  std::call_once(body.once, [&] { body.mesh = MakeBodyWithVersions(look); });
  return body.mesh;
}

}  // namespace Content
