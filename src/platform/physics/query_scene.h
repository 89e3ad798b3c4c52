// Private to the physics facility: the world's own structure for ray and sweep queries. Every
// collider and body in the Bullet world has an entry here with its bounds and, for boxes, spheres
// and capsules, the exact shape, so that a query walks a flat bounding volume hierarchy nearest
// node first and tests those shapes in closed form; meshes and bodies are handed to Bullet one
// object at a time. Static colliders live in one tree that is built once; capsules, bodies and
// anything that has moved live in a second tree whose leaves grow by a margin as they move.
#pragma once

#include "platform/core/math.h"
#include "platform/physics/query_shapes.h"

#include <cassert>
#include <cstdint>
#include <vector>

namespace Engine::PhysicsDetail {

struct ColliderRecord;
struct BodyRecord;

struct Aabb {
  Vec3 min{0, 0, 0};
  Vec3 max{0, 0, 0};
};

// A bounding volume hierarchy over items 0..n-1 in one flat array: an inner node's children sit
// side by side, a leaf lists up to a few items. Built balanced (median splits), so its depth stays
// near log2(n) and a fixed traversal stack suffices.
class Bvh {
 public:
  // surfaceArea: choose splits by surface area (better trees for long rays, slower to build);
  // otherwise medians.
  void Build(const std::vector<Aabb>& boxes, int leafSize, bool surfaceArea = true);
  // Makes the item's leaf hold box: a single-item leaf is reset to box grown by margin when box no
  // longer fits in it; the nodes above follow. Only for trees built with leaves of one item.
  void Update(int item, const Aabb& box, float margin);
  bool Empty() const { return nodes_.empty(); }
  // Room for a tree over this many items, so building one that size allocates nothing.
  void Reserve(size_t items) {
    nodes_.reserve(2 * items);
    parent_.reserve(2 * items);
    items_.reserve(items);
    leafOf_.reserve(items);
    centers_.reserve(items);
  }
  int Updates() const { return updates_; }

  // Calls visit(item) for the items of every leaf whose box, grown by `grow` on each side, the ray
  // meets before maxT, nearer nodes first; visit may lower maxT (a closer hit) and the walk prunes
  // with it. invDir is SafeInverse of the ray's direction.
  template <class Visit>
  void Ray(Vec3 origin, Vec3 invDir, Vec3 grow, float& maxT, Visit&& visit) const {
    // Plain rays (most queries) skip growing every node box.
    if (grow == Vec3(0))
      Walk<false>(origin, invDir, grow, maxT, visit);
    else
      Walk<true>(origin, invDir, grow, maxT, visit);
  }
  // Calls visit(item) for the items of every leaf whose box touches the box lo..hi.
  template <class Visit>
  void Overlap(Vec3 lo, Vec3 hi, Visit&& visit) const;

 private:
  struct Node {
    Vec3 min;
    int32_t first;  // leaf: first index into items_; inner: the left child (the right is next)
    Vec3 max;
    int32_t count;  // leaf: number of items (> 0); inner: 0
  };
  template <bool Grown>
  static bool Slab(Vec3 origin, Vec3 inv, const Node& n, Vec3 grow, float maxT, float& tNear) {
    if constexpr (Grown) return RaySlab(origin, inv, n.min - grow, n.max + grow, maxT, tNear);
    return RaySlab(origin, inv, n.min, n.max, maxT, tNear);
  }
  template <bool Grown, class Visit>
  void Walk(Vec3 origin, Vec3 invDir, Vec3 grow, float& maxT, Visit& visit) const;
  void Split(int node, int begin, int end, const std::vector<Aabb>& boxes, int leafSize, int depth,
             bool surfaceArea);
  // Orders items begin..end for a split by surface area (binned); returns the split index, or -1
  // when no split beats putting everything on one side.
  int SurfaceAreaSplit(int begin, int end, const std::vector<Aabb>& boxes, Vec3 cmin, Vec3 cmax);

  static constexpr int MaxDepth = 64;
  std::vector<Node> nodes_;
  std::vector<int32_t> parent_;
  std::vector<int32_t> items_;
  std::vector<int32_t> leafOf_;
  std::vector<Vec3> centers_;
  int updates_ = 0;
};

enum class EntryShape : uint8_t { Box, Sphere, Capsule, Other };

// What queries know of one collider or body.
struct QueryEntry {
  ColliderRecord* collider = nullptr;  // a standalone collider (or null for a body)
  BodyRecord* body = nullptr;          // a body: its compound is tested by Bullet
  EntryShape shape = EntryShape::Other;
  bool identity = true;  // the local axes are the world's
  int8_t upAxis = 1;     // the local axis that points along world y (either way), or -1
  Vec3 position{0, 0, 0};
  Mat3 rotation{1.0f};  // world from local
  Vec3 half{0, 0, 0};   // box half extents
  float radius = 0;     // sphere and capsule radius
  float halfSegment = 0;
  int8_t axis = 1;  // capsule axis (local)
  Aabb bounds;

  Vec3 ToLocal(Vec3 p) const { return identity ? p - position : glm::transpose(rotation) * (p - position); }
  Vec3 DirToLocal(Vec3 d) const { return identity ? d : glm::transpose(rotation) * d; }
  Vec3 DirToWorld(Vec3 d) const { return identity ? d : rotation * d; }
};

class QueryScene {
 public:
  QueryScene() { nearby_.reserve(64); }
  void Add(ColliderRecord& rec);
  void Add(BodyRecord& rec);
  void Remove(ColliderRecord& rec);
  void Remove(BodyRecord& rec);
  // The collider or body was placed anew (a node write, a move, a physics step).
  void Update(ColliderRecord& rec);
  void Update(BodyRecord& rec);

  // The bounds the scene holds for a collider (its last placement), or null when it has no entry.
  const Aabb* BoundsOf(const ColliderRecord& rec) const;
  // Room for room more entries in each set, and for a local gathering of every entry.
  void Reserve(size_t room);

  // Rebuilds the trees whose entries were added or removed since the last query.
  void Prepare() {
    if (dirty_) Rebuild();
  }

  // Calls visit(entry) for the entries whose bounds grown by `grow` the ray meets before maxT;
  // visit may lower maxT. Between BeginLocal and EndLocal only the entries gathered there are
  // walked (a mover's few neighbours, for the several sweeps of one move).
  template <class Visit>
  void Ray(Vec3 origin, Vec3 dir, Vec3 grow, float& maxT, Visit&& visit) {
    const Vec3 inv = SafeInverse(dir);
    auto test = [&](const QueryEntry& e) {
      float t = 0;
      if (RaySlab(origin, inv, e.bounds.min - grow, e.bounds.max + grow, maxT, t)) visit(e);
    };
    if (local_) {
      for (const QueryEntry* e : nearby_) test(*e);
      return;
    }
    for (SetData& set : sets_) {
      for (int32_t i : set.big) test(set.entries[static_cast<size_t>(i)]);
      set.bvh.Ray(origin, inv, grow, maxT, [&](int item) {
        test(set.entries[static_cast<size_t>(set.treeItems[static_cast<size_t>(item)])]);
      });
    }
  }

  // Gathers the entries whose bounds touch lo..hi; until EndLocal, rays walk only those. Nothing
  // may be added, removed or moved in between.
  void BeginLocal(Vec3 lo, Vec3 hi);
  void EndLocal() { local_ = false; }

 private:
  enum : int8_t { Static = 0, Moving = 1 };
  struct SetData {
    std::vector<QueryEntry> entries;
    std::vector<Aabb> boxes;         // build scratch
    std::vector<int32_t> treeItems;  // the entry of each tree item
    std::vector<int32_t> big;        // entries as large as the whole set (a ground): kept out of the tree
    Bvh bvh;
    bool dirty = true;
  };
  void Insert(int8_t set, QueryEntry entry, int8_t& recSet, int32_t& recIndex);
  void Erase(int8_t set, int32_t index);
  void Moved(int8_t& recSet, int32_t& recIndex, const QueryEntry& placed);
  void Refit(int32_t movingIndex);  // the moving tree's leaf for an entry whose bounds changed
  void Rebuild();

  SetData sets_[2];
  bool dirty_ = true;  // some set needs a rebuild
  std::vector<const QueryEntry*> nearby_;
  bool local_ = false;
};

// ---- Template bodies ----------------------------------------------------------------------------

template <bool Grown, class Visit>
void Bvh::Walk(Vec3 origin, Vec3 inv, Vec3 grow, float& maxT, Visit& visit) const {
  if (nodes_.empty()) return;
  // Nodes and their entry distances on separate stacks: each is then read back the way it was
  // written, which keeps the processor's store forwarding working.
  int32_t stackNode[MaxDepth * 2];
  float stackT[MaxDepth * 2];
  int top = 0;
  float t = 0;
  if (!Slab<Grown>(origin, inv, nodes_[0], grow, maxT, t)) return;
  stackNode[top] = 0;
  stackT[top++] = t;
  while (top > 0) {
    --top;
    if (stackT[top] > maxT) continue;
    const Node& n = nodes_[static_cast<size_t>(stackNode[top])];
    if (n.count > 0) {
      for (int32_t k = 0; k < n.count; ++k) visit(items_[static_cast<size_t>(n.first + k)]);
      continue;
    }
    const Node& a = nodes_[static_cast<size_t>(n.first)];
    const Node& b = nodes_[static_cast<size_t>(n.first + 1)];
    float ta = 0, tb = 0;
    const bool hitA = Slab<Grown>(origin, inv, a, grow, maxT, ta);
    const bool hitB = Slab<Grown>(origin, inv, b, grow, maxT, tb);
    assert(top + 2 <= MaxDepth * 2);
    // The nearer child goes on top so that it is walked first.
    const bool aFirst = ta <= tb;
    if (hitA && hitB) {
      stackNode[top] = aFirst ? n.first + 1 : n.first;
      stackT[top++] = aFirst ? tb : ta;
      stackNode[top] = aFirst ? n.first : n.first + 1;
      stackT[top++] = aFirst ? ta : tb;
    } else if (hitA) {
      stackNode[top] = n.first;
      stackT[top++] = ta;
    } else if (hitB) {
      stackNode[top] = n.first + 1;
      stackT[top++] = tb;
    }
  }
}

template <class Visit>
void Bvh::Overlap(Vec3 lo, Vec3 hi, Visit&& visit) const {
  if (nodes_.empty()) return;
  auto touches = [&](const Node& n) {
    return n.min.x <= hi.x && n.min.y <= hi.y && n.min.z <= hi.z && n.max.x >= lo.x && n.max.y >= lo.y &&
           n.max.z >= lo.z;
  };
  if (!touches(nodes_[0])) return;
  int32_t stack[MaxDepth * 2];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const Node& n = nodes_[static_cast<size_t>(stack[--top])];
    if (n.count > 0) {
      for (int32_t k = 0; k < n.count; ++k) visit(items_[static_cast<size_t>(n.first + k)]);
      continue;
    }
    assert(top + 2 <= MaxDepth * 2);
    if (touches(nodes_[static_cast<size_t>(n.first)])) stack[top++] = n.first;
    if (touches(nodes_[static_cast<size_t>(n.first + 1)])) stack[top++] = n.first + 1;
  }
}

}  // namespace Engine::PhysicsDetail
