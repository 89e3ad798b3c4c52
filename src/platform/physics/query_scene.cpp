// The query trees: building them, keeping entries in step with the Bullet world's objects.
#include "platform/physics/query_scene.h"

#include "platform/physics/world.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine::PhysicsDetail {

namespace {

// How far a moving leaf's box reaches past its collider, so that small moves change no node.
constexpr float MovingMargin = 0.25f;

Aabb Union(const Aabb& a, const Aabb& b) {
  return {glm::min(a.min, b.min), glm::max(a.max, b.max)};
}

bool Inside(const Aabb& inner, Vec3 lo, Vec3 hi) {
  return inner.min.x >= lo.x && inner.min.y >= lo.y && inner.min.z >= lo.z && inner.max.x <= hi.x &&
         inner.max.y <= hi.y && inner.max.z <= hi.z;
}

Aabb BoundsOf(const btCollisionShape& shape, const btTransform& at) {
  btVector3 lo, hi;
  shape.getAabb(at, lo, hi);
  return {ToVec(lo), ToVec(hi)};
}

// The local axis of a rotation that lies along world y, or -1.
int8_t UpAxis(const Mat3& rotation) {
  for (int8_t i = 0; i < 3; ++i)
    if (std::fabs(rotation[i].y) > 1.0f - 1e-6f) return i;
  return -1;
}

// A standalone collider's entry from its record's shape and placement; an entry made for the same
// record before is brought up to date in place.
void FillEntry(QueryEntry& e, ColliderRecord& rec) {
  e.collider = &rec;
  const btTransform& w = rec.world;
  e.position = ToVec(w.getOrigin());
  const btMatrix3x3& basis = w.getBasis();
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) e.rotation[c][r] = basis[r][c];
  e.identity = e.rotation == Mat3(1.0f);
  e.upAxis = UpAxis(e.rotation);
  switch (rec.kind) {
    case ShapeKind::Box:
      e.shape = EntryShape::Box;
      e.half = rec.halfExtents;
      break;
    case ShapeKind::Sphere:
      e.shape = EntryShape::Sphere;
      e.radius = rec.radius;
      break;
    case ShapeKind::Capsule:
    case ShapeKind::Character:
      e.shape = EntryShape::Capsule;
      e.radius = rec.radius;
      e.halfSegment = rec.halfSegment;
      e.axis = static_cast<int8_t>(rec.axis);
      break;
    case ShapeKind::Mesh:
      e.shape = EntryShape::Other;
      break;
  }
  if (e.shape == EntryShape::Box) {
    // Exact bounds of the box (Bullet's include its margin).
    const Mat3 a(glm::abs(e.rotation[0]), glm::abs(e.rotation[1]), glm::abs(e.rotation[2]));
    const Vec3 extent = a * e.half;
    e.bounds = {e.position - extent, e.position + extent};
  } else if (rec.shape) {
    e.bounds = BoundsOf(*rec.shape, w);
  } else {
    e.bounds = {e.position, e.position};
  }
}

QueryEntry EntryOf(ColliderRecord& rec) {
  QueryEntry e;
  FillEntry(e, rec);
  return e;
}

QueryEntry EntryOf(BodyRecord& rec) {
  QueryEntry e;
  e.body = &rec;
  e.shape = EntryShape::Other;
  const btRigidBody& b = *rec.body;
  e.position = ToVec(b.getWorldTransform().getOrigin());
  e.bounds = BoundsOf(*b.getCollisionShape(), b.getWorldTransform());
  return e;
}

}  // namespace

// ---- Bvh -------------------------------------------------------------------------------------------

void Bvh::Build(const std::vector<Aabb>& boxes, int leafSize, bool surfaceArea) {
  const int n = static_cast<int>(boxes.size());
  nodes_.clear();
  parent_.clear();
  items_.resize(static_cast<size_t>(n));
  leafOf_.assign(static_cast<size_t>(n), -1);
  centers_.resize(static_cast<size_t>(n));
  updates_ = 0;
  if (n == 0) return;
  nodes_.reserve(static_cast<size_t>(2 * n));
  parent_.reserve(static_cast<size_t>(2 * n));
  for (int i = 0; i < n; ++i) {
    items_[static_cast<size_t>(i)] = i;
    centers_[static_cast<size_t>(i)] =
        (boxes[static_cast<size_t>(i)].min + boxes[static_cast<size_t>(i)].max) * 0.5f;
  }
  nodes_.push_back({});
  parent_.push_back(-1);
  Split(0, 0, n, boxes, std::max(1, leafSize), 0, surfaceArea);
}

void Bvh::Split(int node, int begin, int end, const std::vector<Aabb>& boxes, int leafSize, int depth,
                bool surfaceArea) {
  Aabb b = boxes[static_cast<size_t>(items_[static_cast<size_t>(begin)])];
  Vec3 cmin = centers_[static_cast<size_t>(items_[static_cast<size_t>(begin)])], cmax = cmin;
  for (int k = begin + 1; k < end; ++k) {
    const int32_t item = items_[static_cast<size_t>(k)];
    b = Union(b, boxes[static_cast<size_t>(item)]);
    cmin = glm::min(cmin, centers_[static_cast<size_t>(item)]);
    cmax = glm::max(cmax, centers_[static_cast<size_t>(item)]);
  }
  nodes_[static_cast<size_t>(node)].min = b.min;
  nodes_[static_cast<size_t>(node)].max = b.max;
  if (end - begin <= leafSize) {
    nodes_[static_cast<size_t>(node)].first = begin;
    nodes_[static_cast<size_t>(node)].count = end - begin;
    for (int k = begin; k < end; ++k) leafOf_[static_cast<size_t>(items_[static_cast<size_t>(k)])] = node;
    return;
  }
  // Split where the children's surface areas, weighted by their item counts, are least: that is
  // what a ray crossing the node expects to pay. Deep down (or when no split helps) the median of
  // the widest axis keeps the tree balanced, so the traversal stack stays bounded.
  int mid = surfaceArea && depth < 24 ? SurfaceAreaSplit(begin, end, boxes, cmin, cmax) : -1;
  if (mid < 0) {
    const Vec3 spread = cmax - cmin;
    const int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : (spread.y >= spread.z ? 1 : 2);
    mid = (begin + end) / 2;
    std::nth_element(items_.begin() + begin, items_.begin() + mid, items_.begin() + end,
                     [&](int32_t x, int32_t y) {
                       return centers_[static_cast<size_t>(x)][axis] < centers_[static_cast<size_t>(y)][axis];
                     });
  }
  const int left = static_cast<int>(nodes_.size());
  nodes_.push_back({});
  nodes_.push_back({});
  parent_.push_back(node);
  parent_.push_back(node);
  nodes_[static_cast<size_t>(node)].first = left;
  nodes_[static_cast<size_t>(node)].count = 0;
  Split(left, begin, mid, boxes, leafSize, depth + 1, surfaceArea);
  Split(left + 1, mid, end, boxes, leafSize, depth + 1, surfaceArea);
}

namespace {
float HalfArea(const Aabb& b) {
  const Vec3 d = glm::max(b.max - b.min, Vec3(0));
  return d.x * d.y + d.y * d.z + d.z * d.x;
}
}  // namespace

int Bvh::SurfaceAreaSplit(int begin, int end, const std::vector<Aabb>& boxes, Vec3 cmin, Vec3 cmax) {
  constexpr int Bins = 12;
  struct Bin {
    Aabb box;
    int count = 0;
  };
  float bestCost = std::numeric_limits<float>::infinity();
  int bestAxis = -1, bestBin = -1;
  for (int axis = 0; axis < 3; ++axis) {
    const float lo = cmin[axis], extent = cmax[axis] - cmin[axis];
    if (!(extent > 1e-6f)) continue;
    Bin bins[Bins];
    for (int k = begin; k < end; ++k) {
      const int32_t item = items_[static_cast<size_t>(k)];
      const int b = std::min(
          Bins - 1, static_cast<int>((centers_[static_cast<size_t>(item)][axis] - lo) / extent * Bins));
      Bin& bin = bins[b];
      bin.box =
          bin.count ? Union(bin.box, boxes[static_cast<size_t>(item)]) : boxes[static_cast<size_t>(item)];
      ++bin.count;
    }
    // Sweep from the right to know each suffix, then from the left to price each split.
    float rightArea[Bins];
    int rightCount[Bins];
    Aabb acc{};
    int count = 0;
    for (int b = Bins - 1; b > 0; --b) {
      if (bins[b].count) acc = count ? Union(acc, bins[b].box) : bins[b].box;
      count += bins[b].count;
      rightArea[b] = count ? HalfArea(acc) : 0;
      rightCount[b] = count;
    }
    acc = {};
    count = 0;
    for (int b = 0; b < Bins - 1; ++b) {
      if (bins[b].count) acc = count ? Union(acc, bins[b].box) : bins[b].box;
      count += bins[b].count;
      if (count == 0 || rightCount[b + 1] == 0) continue;
      const float cost = HalfArea(acc) * static_cast<float>(count) +
                         rightArea[b + 1] * static_cast<float>(rightCount[b + 1]);
      if (cost < bestCost) {
        bestCost = cost;
        bestAxis = axis;
        bestBin = b;
      }
    }
  }
  if (bestAxis < 0) return -1;
  const float lo = cmin[bestAxis], extent = cmax[bestAxis] - cmin[bestAxis];
  auto* split = std::partition(items_.data() + begin, items_.data() + end, [&](int32_t item) {
    return std::min(Bins - 1, static_cast<int>((centers_[static_cast<size_t>(item)][bestAxis] - lo) / extent *
                                               Bins)) <= bestBin;
  });
  const int mid = static_cast<int>(split - items_.data());
  return mid > begin && mid < end ? mid : -1;
}

void Bvh::Update(int item, const Aabb& box, float margin) {
  if (item < 0 || item >= static_cast<int>(leafOf_.size())) return;
  const int leaf = leafOf_[static_cast<size_t>(item)];
  Node& n = nodes_[static_cast<size_t>(leaf)];
  assert(n.count == 1);
  if (Inside(box, n.min, n.max)) return;
  n.min = box.min - Vec3(margin);
  n.max = box.max + Vec3(margin);
  ++updates_;
  for (int p = parent_[static_cast<size_t>(leaf)]; p >= 0; p = parent_[static_cast<size_t>(p)]) {
    Node& up = nodes_[static_cast<size_t>(p)];
    const Node& a = nodes_[static_cast<size_t>(up.first)];
    const Node& b = nodes_[static_cast<size_t>(up.first + 1)];
    const Vec3 lo = glm::min(a.min, b.min), hi = glm::max(a.max, b.max);
    if (lo == up.min && hi == up.max) break;
    up.min = lo;
    up.max = hi;
  }
}

// ---- QueryScene ------------------------------------------------------------------------------------

void QueryScene::Insert(int8_t set, QueryEntry entry, int8_t& recSet, int32_t& recIndex) {
  SetData& s = sets_[set];
  recSet = set;
  recIndex = static_cast<int32_t>(s.entries.size());
  s.entries.push_back(entry);
  s.dirty = true;
  dirty_ = true;
}

void QueryScene::Erase(int8_t set, int32_t index) {
  SetData& s = sets_[set];
  QueryEntry& slot = s.entries[static_cast<size_t>(index)];
  slot = s.entries.back();
  if (slot.collider) slot.collider->queryIndex = index;
  if (slot.body) slot.body->queryIndex = index;
  s.entries.pop_back();
  s.dirty = true;
  dirty_ = true;
}

void QueryScene::Add(ColliderRecord& rec) {
  if (rec.querySet >= 0) Remove(rec);
  // Capsule movers move every frame; other standalone colliders stay put until shown otherwise.
  Insert(rec.character ? Moving : Static, EntryOf(rec), rec.querySet, rec.queryIndex);
}

void QueryScene::Add(BodyRecord& rec) {
  if (rec.querySet >= 0) Remove(rec);
  if (!rec.body) return;
  Insert(Moving, EntryOf(rec), rec.querySet, rec.queryIndex);
}

void QueryScene::Remove(ColliderRecord& rec) {
  if (rec.querySet < 0) return;
  Erase(rec.querySet, rec.queryIndex);
  rec.querySet = -1;
  rec.queryIndex = -1;
}

void QueryScene::Remove(BodyRecord& rec) {
  if (rec.querySet < 0) return;
  Erase(rec.querySet, rec.queryIndex);
  rec.querySet = -1;
  rec.queryIndex = -1;
}

void QueryScene::Moved(int8_t& recSet, int32_t& recIndex, const QueryEntry& placed) {
  if (recSet == Static) {
    // A static collider that moves joins the moving tree for good.
    Erase(Static, recIndex);
    Insert(Moving, placed, recSet, recIndex);
    return;
  }
  sets_[Moving].entries[static_cast<size_t>(recIndex)] = placed;
  Refit(recIndex);
}

void QueryScene::Refit(int32_t movingIndex) {
  SetData& s = sets_[Moving];
  if (s.dirty) return;
  s.bvh.Update(movingIndex, s.entries[static_cast<size_t>(movingIndex)].bounds, MovingMargin);
  // Moving leaves only ever grow: rebuild once they have been regrown twice as often as there are.
  if (s.bvh.Updates() > std::max(64, 2 * static_cast<int>(s.entries.size()))) {
    s.dirty = true;
    dirty_ = true;
  }
}

void QueryScene::Update(ColliderRecord& rec) {
  if (rec.querySet < 0) return;
  if (rec.character && rec.querySet == Moving) {
    // The mover's capsule only ever translates: its entry needs a new centre and bounds.
    QueryEntry placed = sets_[Moving].entries[static_cast<size_t>(rec.queryIndex)];
    placed.position = ToVec(rec.world.getOrigin());
    const Vec3 extent(rec.radius, rec.radius + rec.halfSegment, rec.radius);
    placed.bounds = {placed.position - extent, placed.position + extent};
    Moved(rec.querySet, rec.queryIndex, placed);
    return;
  }
  if (rec.querySet == Moving) {
    // A hit box on an animated bone, every frame: its entry is rewritten where it lies.
    FillEntry(sets_[Moving].entries[static_cast<size_t>(rec.queryIndex)], rec);
    Refit(rec.queryIndex);
    return;
  }
  const QueryEntry placed = EntryOf(rec);
  if (rec.querySet == Static) {
    const QueryEntry& was = sets_[Static].entries[static_cast<size_t>(rec.queryIndex)];
    if (was.position == placed.position && was.rotation == placed.rotation) return;
  }
  Moved(rec.querySet, rec.queryIndex, placed);
}

const Aabb* QueryScene::BoundsOf(const ColliderRecord& rec) const {
  if (rec.querySet < 0) return nullptr;
  const SetData& s = sets_[rec.querySet];
  if (rec.queryIndex < 0 || static_cast<size_t>(rec.queryIndex) >= s.entries.size()) return nullptr;
  return &s.entries[static_cast<size_t>(rec.queryIndex)].bounds;
}

void QueryScene::Update(BodyRecord& rec) {
  if (rec.querySet < 0 || !rec.body) return;
  Moved(rec.querySet, rec.queryIndex, EntryOf(rec));
}

void QueryScene::Reserve(size_t room) {
  size_t all = 0;
  for (SetData& s : sets_) {
    const size_t wanted = s.entries.size() + room;
    s.entries.reserve(wanted);
    s.boxes.reserve(wanted);
    s.treeItems.reserve(wanted);
    s.big.reserve(wanted);
    s.bvh.Reserve(wanted);
    all += wanted;
  }
  nearby_.reserve(all);
}

void QueryScene::Rebuild() {
  dirty_ = false;
  for (int set = 0; set < 2; ++set) {
    SetData& s = sets_[set];
    if (!s.dirty) continue;
    s.boxes.clear();
    s.treeItems.clear();
    s.big.clear();
    // A static collider spanning half the set or more (the ground) would sit on every path down
    // the tree; it is tested on its own instead. Moving leaves must stay one per entry.
    Aabb all = s.entries.empty() ? Aabb{} : s.entries.front().bounds;
    for (const QueryEntry& e : s.entries) all = Union(all, e.bounds);
    const Vec3 span = all.max - all.min;
    for (size_t i = 0; i < s.entries.size(); ++i) {
      const Aabb& b = s.entries[i].bounds;
      const bool big = set == Static && s.entries.size() > 8 &&
                       (b.max.x - b.min.x) * (b.max.z - b.min.z) >= 0.25f * span.x * span.z;
      if (big) {
        s.big.push_back(static_cast<int32_t>(i));
        continue;
      }
      s.treeItems.push_back(static_cast<int32_t>(i));
      s.boxes.push_back(b);
    }
    // The static tree is built once and walked by every long ray; the moving one is rebuilt often.
    s.bvh.Build(s.boxes, set == Static ? 4 : 1, set == Static);
    s.dirty = false;
  }
}

void QueryScene::BeginLocal(Vec3 lo, Vec3 hi) {
  Prepare();
  nearby_.clear();
  auto gather = [&](const QueryEntry& e) {
    if (e.bounds.min.x > hi.x || e.bounds.min.y > hi.y || e.bounds.min.z > hi.z || e.bounds.max.x < lo.x ||
        e.bounds.max.y < lo.y || e.bounds.max.z < lo.z)
      return;
    nearby_.push_back(&e);
  };
  for (SetData& s : sets_) {
    for (int32_t i : s.big) gather(s.entries[static_cast<size_t>(i)]);
    s.bvh.Overlap(lo, hi, [&](int item) {
      gather(s.entries[static_cast<size_t>(s.treeItems[static_cast<size_t>(item)])]);
    });
  }
  local_ = true;
}

}  // namespace Engine::PhysicsDetail
