// The skinned renderer's palette, bounds and registration.
#include "platform/render/skinned_mesh_renderer.h"

#include "platform/render/registry.h"
#include "platform/render/render_internal.h"
#include "platform/window/window.h"

#include <glm/gtc/matrix_access.hpp>

#include <algorithm>

namespace Engine {

namespace RenderInternal {
// Turns bone placements into palette rows and repeats the weighted blend on the CPU for
// WorldPositions. GetMesh makes the mesh on demand, Palette writes three matrix rows per bone, and
// WorldPositions reads those rows back. WorldBounds needs the joints alone, so it makes no mesh.
// OnEnable enters the renderer in one shared registry; OnDisable and OnDestroy take it out through
// slot_.
Registry<SkinnedMeshRenderer>& SkinnedMeshRenderers() {
  static Registry<SkinnedMeshRenderer> r;
  return r;
}
}  // namespace RenderInternal

const MeshPtr& SkinnedMeshRenderer::GetMesh() const {
  if (!mesh && makeMesh) {
    mesh = makeMesh();
    ++RenderInternal::Tally().bodies;
  }
  return mesh;
}

bool SkinnedMeshRenderer::Palette(std::vector<Vec4>& rows) const {
  if (!GetMesh() || !mesh->IsSkinned()) return false;
  const size_t n = mesh->bindPoses.size();
  if (n == 0 || n > static_cast<size_t>(MaxBones) || bones.size() != n) return false;
  const size_t start = rows.size();
  rows.resize(start + n * VectorsPerBone);
  for (size_t b = 0; b < n; ++b) {
    GameObject* bone = bones[b].Get();
    if (!bone) {
      // Cuts back to the length on entry, so rows the caller already held survive a failure
      // midway.
      rows.resize(start);
      return false;
    }
    const Mat4 m = bone->GetTransform().LocalToWorld() * mesh->bindPoses[b];
    // The last row of an affine matrix is 0, 0, 0, 1 and is left out. Bone 2 fills rows 6 to 8
    // after start.
    for (int r = 0; r < 3; ++r) rows[start + b * VectorsPerBone + static_cast<size_t>(r)] = glm::row(m, r);
  }
  return true;
}

std::vector<Vec3> SkinnedMeshRenderer::WorldPositions() const {
  std::vector<Vec4> rows;
  std::vector<Vec3> out;
  if (!Palette(rows)) return out;
  const Mesh& m = *mesh;
  out.resize(m.positions.size());
  for (size_t v = 0; v < out.size(); ++v) {
    const Vec4 p(m.positions[v], 1.0f);
    const Vec4 w = m.boneWeights[v];
    const float sum = w.x + w.y + w.z + w.w;
    Vec3 at(0);
    for (int k = 0; k < 4; ++k) {
      // A vertex without indices follows bone 0. Multiplying by three finds the bone's first row:
      // bone 5 starts at row 15.
      const size_t b = (v < m.boneIndices.size() ? m.boneIndices[v][static_cast<size_t>(k)] : 0) * 3u;
      if (b + 2 >= rows.size()) continue;
      // Dividing by the sum lets weights 2, 2, 0, 0 count as halves; when they sum to zero the
      // first bone takes the whole vertex.
      at += (sum > 0 ? w[k] / sum : (k == 0 ? 1.0f : 0.0f)) *
            Vec3(glm::dot(rows[b], p), glm::dot(rows[b + 1], p), glm::dot(rows[b + 2], p));
    }
    out[v] = at;
  }
  return out;
}

Bounds SkinnedMeshRenderer::WorldBounds() const {
  Vec3 lo(0), hi(0);
  bool any = false;
  for (const Handle<GameObject>& h : bones) {
    GameObject* bone = h.Get();
    if (!bone) continue;
    const Vec3 p = bone->GetTransform().Position();
    lo = any ? glm::min(lo, p) : p;
    hi = any ? glm::max(hi, p) : p;
    any = true;
  }
  if (!any) return {GetTransform().Position(), Vec3(0)};
  // Joints at x 1 and 5 with padding 0.35 give centre 3 and half-size 2.35; negative padding
  // counts as zero.
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f + Vec3(std::max(boundsPadding, 0.0f))};
}

void SkinnedMeshRenderer::OnEnable() {
  if (Window::HasContext()) GetMesh();
  RenderInternal::SkinnedMeshRenderers().Add(this, &slot_);
}
void SkinnedMeshRenderer::OnDisable() {
  RenderInternal::SkinnedMeshRenderers().Remove(&slot_);
}
void SkinnedMeshRenderer::OnDestroy() {
  RenderInternal::SkinnedMeshRenderers().Remove(&slot_);
}

}  // namespace Engine
