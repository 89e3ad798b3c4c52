// Static batching: gathering the renderers of a still part of the world by material and cell and
// merging each group into one world-space mesh.
#include "platform/render/static_batching.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace Engine::StaticBatching {
namespace {

// How a material shades apart from its colour: materials alike in this merge into one, their
// colours going into the vertices.
using Shading =
    std::tuple<const Texture*, float, float, float, float, bool, bool, float, float, float, float, float>;

Shading ShadingOf(const Material* m) {
  static const Material kDefault;
  if (!m) m = &kDefault;
  return {m->texture.get(), m->textureScale.x, m->textureScale.y, m->textureOffset.x, m->textureOffset.y,
          m->lit,           m->doubleSided,    m->emission.r,     m->emission.g,      m->emission.b,
          m->specular,      m->smoothness};
}

// A merged mesh's identity: shading (none for shadow-only), layer, shadow settings and cell.
using GroupKey = std::tuple<Shading, int, bool, bool, int, int>;

struct Group {
  MaterialPtr material;
  MeshPtr mesh;
  int layer = 0;
  bool receiveShadows = true;
  bool shadowOnly = false;
};

struct Gatherer {
  const std::vector<GameObject*>& keep;
  float cell;
  std::map<GroupKey, Group> groups;
  std::vector<MeshRenderer*> found;
  std::vector<MeshRenderer*> taken;
  int merged = 0;

  void Walk(GameObject& g, bool isRoot) {
    if (!isRoot && !g.ActiveSelf()) return;
    if (std::find(keep.begin(), keep.end(), &g) != keep.end()) return;
    found.clear();
    g.GetComponents(found);
    for (MeshRenderer* r : found)
      if (Mergeable(*r)) taken.push_back(r);
    Transform& t = g.GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i) Walk(t.Child(i)->GetGameObject(), false);
  }

  static bool Mergeable(const MeshRenderer& r) {
    if (!r.Enabled() || r.shadowOnly || !r.mesh || r.mesh->indices.empty() || r.mesh->simpler) return false;
    if (r.fade < 1.0f) return false;
    const Material* m = r.material.get();
    return !m || (!m->transparent && m->color.a >= 1.0f);
  }

  // Cells count from the corner of everything taken, so a small group is not split by the origin.
  void Merge() {
    Vec2 corner{1e30f, 1e30f};
    for (const MeshRenderer* r : taken) {
      const Vec3 c = r->WorldBounds().center;
      corner = glm::min(corner, Vec2(c.x, c.z));
    }
    for (MeshRenderer* r : taken) Take(*r, corner);
  }

  void Take(MeshRenderer& r, Vec2 corner) {
    const Material* m = r.material.get();
    const Mat4 placement = r.GetTransform().LocalToWorld();
    const Vec3 centre = r.WorldBounds().center;
    auto cellOf = [&](float size) {
      return std::pair{static_cast<int>(std::floor((centre.x - corner.x) / size)),
                       static_cast<int>(std::floor((centre.z - corner.y) / size))};
    };
    const auto [cx, cz] = cellOf(cell);
    const int layer = r.GetGameObject().Layer();
    Group& drawn = At({ShadingOf(m), layer, r.receiveShadows, false, cx, cz});
    if (!drawn.material) {
      // The first material of the kind stands for all, in white: the colours are in the vertices.
      drawn.material = m ? std::make_shared<Material>(*m) : std::make_shared<Material>();
      drawn.material->color = Color::White();
      drawn.layer = layer;
      drawn.receiveShadows = r.receiveShadows;
    }
    const Color c = m ? m->color : Color::White();
    drawn.mesh->Append(*r.mesh, placement, {c.r * r.tint.r, c.g * r.tint.g, c.b * r.tint.b, 1.0f});
    if (r.castShadows) {
      // Depth alone needs no material: shadows merge over cells twice as wide.
      const auto [sx, sz] = cellOf(2.0f * cell);
      Group& shadow = At({Shading{}, layer, false, true, sx, sz});
      shadow.layer = layer;
      shadow.shadowOnly = true;
      shadow.mesh->Append(*r.mesh, placement);
    }
    r.SetEnabled(false);
    ++merged;
  }

  Group& At(const GroupKey& key) {
    Group& g = groups[key];
    if (!g.mesh) g.mesh = std::make_shared<Mesh>();
    return g;
  }
};

}  // namespace

Result Combine(GameObject& root, const std::vector<GameObject*>& keep, float cell) {
  Result result;
  if (!(cell > 0.5f)) {
    Log::Errorf("StaticBatching: a cell of {} m is too small; using 160 m", cell);
    cell = 160.0f;
  }
  Gatherer gather{keep, cell, {}, {}, {}};
  gather.Walk(root, true);
  gather.Merge();
  result.merged = gather.merged;
  for (auto& [key, group] : gather.groups) {
    GameObject* g = GameObject::Create(group.shadowOnly ? "StaticShadows" : "StaticBatch");
    g->SetLayer(group.layer);
    g->GetTransform().SetParent(&root.GetTransform(), true);
    auto* r = g->AddComponent<MeshRenderer>(group.mesh, group.material);
    r->receiveShadows = group.receiveShadows;
    r->castShadows = group.shadowOnly;
    r->shadowOnly = group.shadowOnly;
    ++result.batches;
  }
  return result;
}

}  // namespace Engine::StaticBatching
