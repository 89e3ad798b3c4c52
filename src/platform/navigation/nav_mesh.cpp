// The baked surface, its byte form, geometry helpers and the query object.
#include "platform/navigation/nav_mesh.h"

#include "platform/navigation/nav_mesh_internal.h"

#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Engine {

// ---- Geometry -------------------------------------------------------------------------------------

void NavMeshGeometry::AddBox(Vec3 center, Vec3 size) {
  const Vec3 h = size * 0.5f;
  // Indices are stored relative to the whole soup, so the old vertex count is taken before the
  // corners go in. Example: center (0,1,0) and size (2,2,2) make corner 5 (bits 0 and 2 set) the
  // point (1,0,1).
  const int base = static_cast<int>(vertices.size());
  for (int i = 0; i < 8; ++i)
    vertices.push_back(center + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
  // Corner i has bit 0 = +x, bit 1 = +y, bit 2 = +z. Each face as a quad around its edge.
  static constexpr int Faces[6][4] = {{2, 6, 7, 3}, {0, 1, 5, 4}, {0, 4, 6, 2},
                                      {1, 3, 7, 5}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  // Splits every quad along its first diagonal: {2, 6, 7, 3} becomes triangles 2,6,7 and 2,7,3.
  // Six faces give 36 indices, each shifted by base.
  for (const auto& f : Faces) {
    const int q[6] = {f[0], f[1], f[2], f[0], f[2], f[3]};
    for (int k : q) indices.push_back(base + k);
  }
}

void NavMeshGeometry::AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
  const int base = static_cast<int>(vertices.size());
  vertices.insert(vertices.end(), {a, b, c, d});
  // Both triangles share the diagonal from a to c, so the corners must follow the edge; swapping
  // two neighbours would fold the quad over itself.
  for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
}

void NavMeshGeometry::Append(const NavMeshGeometry& other) {
  const int base = static_cast<int>(vertices.size());
  vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
  // The other soup's indices count from its own first vertex. With 4 vertices already here, its
  // index 2 becomes 6.
  for (int i : other.indices) indices.push_back(base + i);
}

Bounds3 NavMeshGeometry::ComputeBounds() const {
  if (vertices.empty()) return {};
  // Seeding from a real vertex rather than a zero box keeps the origin out of the result; the
  // empty soup has returned a zero box already.
  Bounds3 b{vertices[0], vertices[0]};
  for (const Vec3& v : vertices) {
    b.min = glm::min(b.min, v);
    b.max = glm::max(b.max, v);
  }
  return b;
}

// ---- Path -----------------------------------------------------------------------------------------

NavMeshPath::NavMeshPath(int capacity) : corners_(static_cast<size_t>(std::max(2, capacity))) {}

float NavMeshPath::Length() const {
  // Starts at the second corner, so an empty or one-corner path measures 0. Corners (0,0,0),
  // (3,0,0), (3,0,4) give 3 + 4 = 7.
  float len = 0;
  for (int i = 1; i < count_; ++i)
    len += glm::distance(corners_[static_cast<size_t>(i - 1)], corners_[static_cast<size_t>(i)]);
  return len;
}

// ---- NavMesh --------------------------------------------------------------------------------------

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() {
  // The query refers to the mesh: it goes first.
  impl_->mainQuery.reset();
}

const NavMeshBuildSettings& NavMesh::Settings() const {
  return impl_->settings;
}
Bounds3 NavMesh::BoundsOfSurface() const {
  return impl_->bounds;
}
int NavMesh::TileCount() const {
  return impl_->tileCount;
}
int NavMesh::PolygonCount() const {
  return impl_->polygonCount;
}

// Builds the query on the first call. Its constructor keeps a raw pointer to the Detour mesh, so
// the mesh must be in place by then and must not be replaced afterwards.
NavMeshQuery& NavMesh::Query() const {
  if (!impl_->mainQuery) impl_->mainQuery = std::make_unique<NavMeshQuery>(*this);
  return *impl_->mainQuery;
}

// Recomputes the totals and bounds from the tiles the mesh holds. Slots without a header or
// without polygons are skipped; if no tile qualifies, the counts are 0 and the bounds keep their
// earlier value.
void CountNavMesh(NavMesh::Impl& impl) {
  impl.tileCount = 0;
  impl.polygonCount = 0;
  bool first = true;
  const dtNavMesh& m = *impl.mesh;
  for (int i = 0; i < m.getMaxTiles(); ++i) {
    const dtMeshTile* t = m.getTile(i);
    if (!t || !t->header || t->header->polyCount == 0) continue;
    ++impl.tileCount;
    impl.polygonCount += t->header->polyCount;
    const Vec3 lo = ToVec3(t->header->bmin), hi = ToVec3(t->header->bmax);
    // The first tile overwrites the bounds instead of merging with them. Otherwise a lone tile
    // from (10,0,10) to (20,2,20) would be stretched to include whatever box was there before.
    impl.bounds.min = first ? lo : glm::min(impl.bounds.min, lo);
    impl.bounds.max = first ? hi : glm::max(impl.bounds.max, hi);
    first = false;
  }
}

// ---- Byte form ------------------------------------------------------------------------------------
// Layout (little-endian, this machine's float format): magic, version, key, settings, mesh params,
// tile count, then each tile as size + Detour tile bytes, and an FNV-1a checksum of all before it.
// Detour trusts the counts inside a tile completely, so every tile is checked against its own
// header before Detour sees it.

namespace {

constexpr uint32_t Magic = 0x564E5747;  // "GWNV"
// Deserialize accepts only an equal number, so raise this whenever the fields, their order or
// their sizes change.
constexpr uint32_t FormatVersion = 1;

// Serialize and Deserialize must hash identically: changing the seed or the multiplier makes
// previously saved data fail its checksum.
uint64_t Fnv1a(const uint8_t* data, size_t size, uint64_t h = 1469598103934665603ull) {
  for (size_t i = 0; i < size; ++i) {
    h ^= data[i];
    h *= 1099511628211ull;
  }
  return h;
}

class Writer {
 public:
  explicit Writer(std::vector<uint8_t>& out) : out_(out) {}
  // Copies the object's raw bytes, so T must be trivially copyable and hold no pointers. Its size
  // and byte order become part of the format.
  template <class T>
  void Put(const T& v) {
    Bytes(reinterpret_cast<const uint8_t*>(&v), sizeof(T));
  }
  // resize + memcpy rather than a range insert: GCC 12 at -O3 warns falsely about the latter.
  void Bytes(const uint8_t* p, size_t n) {
    const size_t at = out_.size();
    out_.resize(at + n);
    std::memcpy(out_.data() + at, p, n);
  }

 private:
  std::vector<uint8_t>& out_;
};

// A bounds-checked cursor over borrowed bytes. pos_ never passes the end, which keeps the unsigned
// subtraction in the checks from wrapping; a failed read moves nothing.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> in) : in_(in) {}
  template <class T>
  bool Get(T& v) {
    if (in_.size() - pos_ < sizeof(T)) return false;
    // Copies instead of casting the pointer, because a field can start at an address that is not
    // aligned for T.
    std::memcpy(&v, in_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return true;
  }
  // Hands out a view into the input without copying, valid only as long as the caller's bytes are;
  // null when fewer than n remain.
  const uint8_t* Take(size_t n) {
    if (in_.size() - pos_ < n) return nullptr;
    const uint8_t* p = in_.data() + pos_;
    pos_ += n;
    return p;
  }
  size_t Remaining() const { return in_.size() - pos_; }

 private:
  std::span<const uint8_t> in_;
  size_t pos_ = 0;
};

// One list of fields serves both writing and reading, so the two orders cannot drift apart. Going
// field by field also keeps struct padding out of the bytes. After a failed read the remaining
// fields are left as they were, and the result is false.
template <class Io, class S>
bool VisitSettings(Io& io, S& s) {
  bool ok = true;
  auto f = [&](auto& v) {
    if constexpr (std::is_same_v<Io, Writer>)
      io.Put(v);
    else
      ok = ok && io.Get(v);
  };
  f(s.cellSize);
  f(s.cellHeight);
  f(s.agentHeight);
  f(s.agentRadius);
  f(s.agentMaxClimb);
  f(s.agentMaxSlope);
  f(s.regionMinSize);
  f(s.regionMergeSize);
  f(s.edgeMaxLen);
  f(s.edgeMaxError);
  f(s.vertsPerPoly);
  f(s.detailSampleDist);
  f(s.detailSampleMaxError);
  f(s.partition);
  f(s.tileSize);
  f(s.threads);
  return ok;
}

// Rounds up to a multiple of 4, as Detour does for each section of a tile: 5 becomes 8, 8 stays 8.
constexpr int Align4(int x) {
  return (x + 3) & ~3;
}

// The size a tile's data must have for the counts its header declares (the layout of
// dtCreateNavMeshData); -1 when the counts are impossible.
int64_t ExpectedTileSize(const dtMeshHeader& h) {
  const int counts[] = {h.polyCount,       h.vertCount,      h.maxLinkCount, h.detailMeshCount,
                        h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
  // The cap of 2^24 does more than reject nonsense: it keeps each count times record size below
  // within int, since the records are all smaller than 128 bytes. The sum is 64-bit because
  // several large sections together could exceed int.
  for (int c : counts)
    if (c < 0 || c > (1 << 24)) return -1;
  int64_t size = Align4(sizeof(dtMeshHeader));
  size += Align4(static_cast<int>(sizeof(float)) * 3 * h.vertCount);
  size += Align4(static_cast<int>(sizeof(dtPoly)) * h.polyCount);
  size += Align4(static_cast<int>(sizeof(dtLink)) * h.maxLinkCount);
  size += Align4(static_cast<int>(sizeof(dtPolyDetail)) * h.detailMeshCount);
  size += Align4(static_cast<int>(sizeof(float)) * 3 * h.detailVertCount);
  size += Align4(static_cast<int>(sizeof(unsigned char)) * 4 * h.detailTriCount);
  size += Align4(static_cast<int>(sizeof(dtBVNode)) * h.bvNodeCount);
  size += Align4(static_cast<int>(sizeof(dtOffMeshConnection)) * h.offMeshConCount);
  return size;
}

std::unique_ptr<NavMesh> Reject(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return nullptr;
}

}  // namespace

std::vector<uint8_t> NavMesh::Serialize(uint64_t key) const {
  std::vector<uint8_t> out;
  Writer w(out);
  w.Put(Magic);
  w.Put(FormatVersion);
  w.Put(key);
  // From here the order must match the reads in Deserialize exactly; nothing in the bytes names a
  // field.
  VisitSettings(w, impl_->settings);
  const dtNavMeshParams& p = impl_->params;
  for (float v : p.orig) w.Put(v);
  w.Put(p.tileWidth);
  w.Put(p.tileHeight);
  w.Put(p.maxTiles);
  w.Put(p.maxPolys);
  const dtNavMesh& m = *impl_->mesh;
  // The tile count precedes the tiles, so the slots are walked twice. Both loops must use the same
  // condition, or the count would disagree with the tiles that follow.
  uint32_t count = 0;
  for (int i = 0; i < m.getMaxTiles(); ++i)
    if (const dtMeshTile* t = m.getTile(i); t && t->header && t->dataSize > 0) ++count;
  w.Put(count);
  for (int i = 0; i < m.getMaxTiles(); ++i) {
    const dtMeshTile* t = m.getTile(i);
    if (!t || !t->header || t->dataSize <= 0) continue;
    w.Put(static_cast<uint32_t>(t->dataSize));
    w.Bytes(t->data, static_cast<size_t>(t->dataSize));
  }
  // The hash is computed before Put grows the buffer, so it covers everything except itself.
  w.Put(Fnv1a(out.data(), out.size()));
  return out;
}

std::unique_ptr<NavMesh> NavMesh::Deserialize(std::span<const uint8_t> bytes, uint64_t expectedKey,
                                              std::string* error) {
  Reader r(bytes);
  uint32_t magic = 0, version = 0;
  uint64_t key = 0;
  if (!r.Get(magic) || magic != Magic) return Reject(error, "not navigation data");
  if (!r.Get(version) || version != FormatVersion)
    return Reject(error, fmt::format("format version {} (expected {})", version, FormatVersion));
  // 16 bytes is the least that holds magic, version and the trailing checksum, so the subtractions
  // below cannot wrap.
  if (bytes.size() < 8 + sizeof(uint64_t)) return Reject(error, "truncated");
  uint64_t stored = 0;
  std::memcpy(&stored, bytes.data() + bytes.size() - sizeof(uint64_t), sizeof(uint64_t));
  if (stored != Fnv1a(bytes.data(), bytes.size() - sizeof(uint64_t)))
    return Reject(error, "checksum mismatch (truncated or damaged)");
  if (!r.Get(key)) return Reject(error, "truncated");
  // An expectedKey of 0 skips this test, so data saved under any key loads.
  if (expectedKey != 0 && key != expectedKey) return Reject(error, "made from other geometry or settings");

  auto nav = std::unique_ptr<NavMesh>(new NavMesh());
  Impl& impl = *nav->impl_;
  dtNavMeshParams& p = impl.params;
  uint32_t count = 0;
  bool ok = VisitSettings(r, impl.settings);
  for (float& v : p.orig) ok = ok && r.Get(v);
  ok = ok && r.Get(p.tileWidth) && r.Get(p.tileHeight) && r.Get(p.maxTiles) && r.Get(p.maxPolys) &&
       r.Get(count);
  if (!ok) return Reject(error, "truncated header");
  // Each tile needs its own slot in the mesh, so more tiles than maxTiles can never be valid. This
  // also bounds the loop below.
  if (p.maxTiles <= 0 || p.maxTiles > (1 << 22) || count > static_cast<uint32_t>(p.maxTiles))
    return Reject(error, "bad tile counts");

  impl.mesh.reset(dtAllocNavMesh());
  if (!impl.mesh || dtStatusFailed(impl.mesh->init(&p))) return Reject(error, "bad mesh parameters");
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t size = 0;
    // Tiles must leave the last 8 bytes for the checksum. Remaining() is compared with 8 before
    // the subtraction, which would otherwise wrap to a huge limit. With 108 bytes left, a tile may
    // take at most 100.
    if (!r.Get(size) || size < sizeof(dtMeshHeader) || r.Remaining() < sizeof(uint64_t) ||
        size > r.Remaining() - sizeof(uint64_t))
      return Reject(error, fmt::format("tile {} truncated", i));
    const uint8_t* src = r.Take(size);
    // The header is copied out because src can lie at an unaligned address inside the byte stream.
    dtMeshHeader header;
    std::memcpy(&header, src, sizeof(header));
    if (header.magic != DT_NAVMESH_MAGIC || header.version != DT_NAVMESH_VERSION ||
        ExpectedTileSize(header) != static_cast<int64_t>(size))
      return Reject(error, fmt::format("tile {} is damaged", i));
    auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
    std::memcpy(data, src, size);
    // DT_TILE_FREE_DATA gives the buffer to the mesh once the tile is accepted. On failure it
    // still belongs to this function, hence the dtFree. The mesh needs its own copy, as src points
    // into the caller's bytes.
    if (dtStatusFailed(impl.mesh->addTile(data, static_cast<int>(size), DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(data);
      return Reject(error, fmt::format("tile {} was refused", i));
    }
  }
  // Only the checksum may be left; anything more means the count and the tiles disagree.
  if (r.Remaining() != sizeof(uint64_t)) return Reject(error, "unexpected trailing bytes");
  CountNavMesh(impl);
  return nav;
}

// ---- Queries --------------------------------------------------------------------------------------

NavMeshQuery::NavMeshQuery(const NavMesh& mesh, int maxNodes, int maxPathPolys)
    : impl_(std::make_unique<Impl>()) {
  // Borrowed, not owned: the NavMesh must outlive every query made on it.
  impl_->mesh = mesh.impl().mesh.get();
  impl_->query.reset(dtAllocNavMeshQuery());
  impl_->query->init(impl_->mesh, maxNodes);
  impl_->filter.setIncludeFlags(NavPolyFlagWalk);
  impl_->filter.setExcludeFlags(0);
  // One limit sizes all buffers: n polygons in a corridor and n corners, with three floats for
  // each corner. The default of 512 gives 1536 floats.
  const size_t n = static_cast<size_t>(std::max(8, maxPathPolys));
  impl_->polys.resize(n);
  impl_->straight.resize(n * 3);
  impl_->straightFlags.resize(n);
  impl_->straightRefs.resize(n);
}

NavMeshQuery::~NavMeshQuery() = default;

// Returns 0 both when the search fails and when no polygon lies in the box. Callers must test the
// result before reading nearest, which is not filled in when nothing is found.
dtPolyRef NavMeshQuery::Impl::Nearest(Vec3 p, Vec3 extents, float* nearest) {
  dtPolyRef ref = 0;
  if (dtStatusFailed(query->findNearestPoly(DtPtr(p), DtPtr(extents), &filter, &ref, nearest))) return 0;
  return ref;
}

bool NavMeshQuery::SamplePosition(Vec3 source, NavMeshHit& hit, float maxDistance) {
  hit = {};
  // Written as a negation so that NaN is turned away along with zero and negative distances.
  if (!(maxDistance > 0)) return false;
  float nearest[3];
  const dtPolyRef ref = impl_->Nearest(source, Vec3(maxDistance), nearest);
  if (!ref) return false;
  const Vec3 point = ToVec3(nearest);
  const float d = glm::distance(point, source);
  // The search covers a box, so a hit toward its corner can be too far. With maxDistance 4, a
  // point offset by (3,0,3) is about 4.24 away and is rejected.
  if (d > maxDistance) return false;
  hit.position = point;
  hit.distance = d;
  hit.normal = Vec3s::Up;
  hit.hit = true;
  return true;
}

NavMeshPathStatus NavMeshQuery::FindPath(Vec3 start, Vec3 end, std::span<Vec3> corners, int& cornerCount) {
  cornerCount = 0;
  Impl& q = *impl_;
  float s[3], e[3];
  const dtPolyRef startRef = q.Nearest(start, extents_, s);
  const dtPolyRef endRef = q.Nearest(end, extents_, e);
  // A path needs room for both its start and its end, so a span of fewer than two corners counts
  // as invalid.
  if (!startRef || !endRef || corners.size() < 2) return NavMeshPathStatus::PathInvalid;
  int npolys = 0;
  const dtStatus status = q.query->findPath(startRef, endRef, s, e, &q.filter, q.polys.data(), &npolys,
                                            static_cast<int>(q.polys.size()));
  if (dtStatusFailed(status) || npolys == 0) return NavMeshPathStatus::PathInvalid;
  // The corridor can stop short in two ways: the search never reached the end polygon, or the
  // polygon buffer filled up first. Comparing the last polygon with endRef catches the second.
  const bool partial =
      dtStatusDetail(status, DT_PARTIAL_RESULT) || q.polys[static_cast<size_t>(npolys - 1)] != endRef;
  if (partial) {
    // Aim at the point of the last reachable polygon nearest to the requested end.
    q.query->closestPointOnPoly(q.polys[static_cast<size_t>(npolys - 1)], e, e, nullptr);
  }
  // Corners are limited by the caller's span and by the internal buffers: a span of 256 against
  // 512 slots allows 256, a span of 1000 allows 512.
  const int maxStraight =
      std::min(static_cast<int>(corners.size()), static_cast<int>(q.straightFlags.size()));
  int n = 0;
  q.query->findStraightPath(s, e, q.polys.data(), npolys, q.straight.data(), q.straightFlags.data(),
                            q.straightRefs.data(), &n, maxStraight);
  for (int i = 0; i < n; ++i)
    corners[static_cast<size_t>(i)] = ToVec3(&q.straight[static_cast<size_t>(i) * 3]);
  cornerCount = n;
  if (n == 0) return NavMeshPathStatus::PathInvalid;
  return partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
}

bool NavMeshQuery::CalculatePath(Vec3 start, Vec3 end, NavMeshPath& path) {
  // Passes the full storage as the buffer; it is never resized here, and count_ alone marks how
  // many corners are valid. A partial path counts as success.
  path.status_ = FindPath(start, end, path.corners_, path.count_);
  return path.status_ != NavMeshPathStatus::PathInvalid;
}

bool NavMeshQuery::Raycast(Vec3 start, Vec3 end, NavMeshHit& hit) {
  hit = {};
  Impl& q = *impl_;
  float s[3];
  const dtPolyRef startRef = q.Nearest(start, extents_, s);
  // A start off the surface also returns false, with hit left cleared.
  if (!startRef) return false;
  float t = 0, normal[3] = {0, 0, 0};
  int npolys = 0;
  if (dtStatusFailed(q.query->raycast(startRef, s, DtPtr(end), &q.filter, &t, normal, q.polys.data(), &npolys,
                                      static_cast<int>(q.polys.size()))))
    return false;
  const Vec3 from = ToVec3(s);
  const bool blocked = t <= 1.0f;  // FLT_MAX when the end was reached
  // t is the fraction of the way from the snapped start to the end: from (0,0,0) toward (10,0,0),
  // t = 0.4 stops at (4,0,0).
  Vec3 point = blocked ? from + (end - from) * t : end;
  // The ray walks in the plane; put the point back on the surface where it stopped.
  const dtPolyRef last = npolys > 0 ? q.polys[static_cast<size_t>(npolys - 1)] : startRef;
  float h = point.y;
  // If the height lookup fails, the point keeps the height taken from the straight line.
  if (dtStatusSucceed(q.query->getPolyHeight(last, DtPtr(point), &h))) point.y = h;
  hit.position = point;
  hit.normal = ToVec3(normal);
  hit.distance = glm::distance(from, point);
  hit.hit = blocked;
  return blocked;
}

}  // namespace Engine
