// Baking a walkable surface from a triangle soup with Recast: one mesh, or tiles built in parallel.
#include "platform/navigation/nav_mesh.h"

#include "platform/navigation/nav_mesh_internal.h"

#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace Engine {
namespace {

// Keeps the first error Recast reports so the bake can say why it failed.
class BakeContext : public rcContext {
 public:
  BakeContext() : rcContext(true) { enableTimer(false); }
  std::string error;

 protected:
  // Later errors of the same tile are dropped, so error must be cleared before a context is used
  // for the next tile.
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR && error.empty()) error.assign(msg, static_cast<size_t>(len));
  }
};

// Frees a Recast object when the scope ends, so each early return in BuildTile releases what was
// allocated up to then. Copying is deleted because two owners would free the same pointer twice.
template <class T, void (*Free)(T*)>
struct RcOwner {
  T* p;
  explicit RcOwner(T* ptr) : p(ptr) {}
  ~RcOwner() { Free(p); }
  RcOwner(const RcOwner&) = delete;
  RcOwner& operator=(const RcOwner&) = delete;
  T& operator*() const { return *p; }
};
using HeightfieldOwner = RcOwner<rcHeightfield, rcFreeHeightField>;
using CompactOwner = RcOwner<rcCompactHeightfield, rcFreeCompactHeightfield>;
using ContourOwner = RcOwner<rcContourSet, rcFreeContourSet>;
using PolyMeshOwner = RcOwner<rcPolyMesh, rcFreePolyMesh>;
using DetailOwner = RcOwner<rcPolyMeshDetail, rcFreePolyMeshDetail>;

struct Soup {
  const float* verts = nullptr;
  int nverts = 0;
  const int* tris = nullptr;
  std::vector<unsigned char> areas;  // per triangle: walkable or not
};

struct TileJob {
  int tx = 0, tz = 0;
  float bmin[3], bmax[3];  // the tile's own bounds, without the border
  std::vector<int> tris;   // indices into the soup's triangles
};

// The fields tell three outcomes apart: data set means a built tile, error set means a failed one,
// and neither means there was nothing to walk on.
struct TileResult {
  unsigned char* data = nullptr;  // dtAlloc'd; handed to the dtNavMesh or freed
  int size = 0;
  int polys = 0;
  std::string error;
};

rcConfig MakeConfig(const NavMeshBuildSettings& s) {
  rcConfig c{};
  c.cs = s.cellSize;
  c.ch = s.cellHeight;
  c.walkableSlopeAngle = s.agentMaxSlope;
  // World units become whole cells, rounded to the cautious side: height and radius up, climb
  // down. With cellHeight 0.2 and cellSize 0.3, a height of 1.9 gives ceil(9.5) = 10 cells, a
  // climb of 0.5 gives floor(2.5) = 2 and a radius of 0.5 gives ceil(1.67) = 2.
  c.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / c.ch));
  c.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / c.ch));
  c.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / c.cs));
  c.maxEdgeLen = static_cast<int>(s.edgeMaxLen / c.cs);
  c.maxSimplificationError = s.edgeMaxError;
  c.minRegionArea = s.regionMinSize * s.regionMinSize;
  c.mergeRegionArea = s.regionMergeSize * s.regionMergeSize;
  c.maxVertsPerPoly = std::clamp(s.vertsPerPoly, 3, DT_VERTS_PER_POLYGON);
  c.detailSampleDist = s.detailSampleDist < 0.9f ? 0 : c.cs * s.detailSampleDist;
  c.detailSampleMaxError = c.ch * s.detailSampleMaxError;
  return c;
}

// A face is floor when it is flat enough seen from either side.
void MarkWalkable(Soup& soup, int ntris, float maxSlope) {
  // The cosine falls as the angle grows, so the slope limit becomes a lower limit on the upward
  // part of the unit normal. For 45 degrees minUp is about 0.707: a 30 degree ramp (0.866) passes
  // and a 60 degree one (0.5) does not.
  const float minUp = std::cos(maxSlope * Math::Deg2Rad);
  soup.areas.assign(static_cast<size_t>(ntris), RC_NULL_AREA);
  for (int i = 0; i < ntris; ++i) {
    const float* v0 = &soup.verts[soup.tris[i * 3] * 3];
    const float* v1 = &soup.verts[soup.tris[i * 3 + 1] * 3];
    const float* v2 = &soup.verts[soup.tris[i * 3 + 2] * 3];
    float e0[3], e1[3], n[3];
    rcVsub(e0, v1, v0);
    rcVsub(e1, v2, v0);
    rcVcross(n, e0, e1);
    const float len = std::sqrt(rcVdot(n, n));
    // A triangle without area has a zero normal, so len is tested first to avoid dividing by zero.
    // fabs makes the winding order irrelevant.
    if (len > 0 && std::fabs(n[1]) / len >= minUp) soup.areas[static_cast<size_t>(i)] = RC_WALKABLE_AREA;
  }
}

bool Partition(rcContext& ctx, const NavMeshBuildSettings& s, const rcConfig& c, rcCompactHeightfield& chf) {
  switch (s.partition) {
    case NavMeshPartition::Watershed:
      // The watershed method reads the distance field, so that has to be built first; the other
      // two do without it.
      return rcBuildDistanceField(&ctx, chf) &&
             rcBuildRegions(&ctx, chf, c.borderSize, c.minRegionArea, c.mergeRegionArea);
    case NavMeshPartition::Monotone:
      return rcBuildRegionsMonotone(&ctx, chf, c.borderSize, c.minRegionArea, c.mergeRegionArea);
    case NavMeshPartition::Layers:
      return rcBuildLayerRegions(&ctx, chf, c.borderSize, c.minRegionArea);
  }
  return false;
}

// Builds one tile (or the single mesh) into Detour tile data. An empty result with no error means
// nothing walkable lies in the tile.
void BuildTile(const NavMeshBuildSettings& s, const rcConfig& base, const Soup& soup, const TileJob& job,
               float ymin, float ymax, bool tiled, BakeContext& ctx, TileResult& out) {
  rcConfig c = base;
  rcVcopy(c.bmin, job.bmin);
  rcVcopy(c.bmax, job.bmax);
  c.bmin[1] = ymin;
  c.bmax[1] = ymax;
  if (tiled) {
    // A border of cells around each tile lets the neighbouring tiles' edges line up.
    c.tileSize = s.tileSize;
    // With a radius of 2 cells the border is 5, so a 64-cell tile is built on a 74 by 74 grid.
    // Erosion eats walkableRadius cells inwards from the grid's outer edge, and the border keeps
    // that loss outside the tile proper.
    c.borderSize = c.walkableRadius + 3;
    c.width = c.height = c.tileSize + c.borderSize * 2;
    c.bmin[0] -= c.borderSize * c.cs;
    c.bmin[2] -= c.borderSize * c.cs;
    c.bmax[0] += c.borderSize * c.cs;
    c.bmax[2] += c.borderSize * c.cs;
  } else {
    rcCalcGridSize(c.bmin, c.bmax, c.cs, &c.width, &c.height);
  }
  auto fail = [&](const char* step) {
    out.error = fmt::format("{} failed{}{}", step, ctx.error.empty() ? "" : ": ", ctx.error);
  };

  // Recast takes index triples in one contiguous array, so the job's triangles are gathered here
  // while the vertices stay shared. Triangle 7, for instance, copies soup.tris[21] to
  // soup.tris[23].
  std::vector<int> tris(job.tris.size() * 3);
  std::vector<unsigned char> areas(job.tris.size());
  for (size_t i = 0; i < job.tris.size(); ++i) {
    const int t = job.tris[i];
    for (int k = 0; k < 3; ++k) tris[i * 3 + static_cast<size_t>(k)] = soup.tris[t * 3 + k];
    areas[i] = soup.areas[static_cast<size_t>(t)];
  }

  HeightfieldOwner solid(rcAllocHeightfield());
  if (!rcCreateHeightfield(&ctx, *solid, c.width, c.height, c.bmin, c.bmax, c.cs, c.ch))
    return fail("heightfield");
  if (!rcRasterizeTriangles(&ctx, soup.verts, soup.nverts, tris.data(), areas.data(),
                            static_cast<int>(job.tris.size()), *solid, c.walkableClimb))
    return fail("rasterizing");
  // The order matters: the first filter can make a span walkable again when it is a low step above
  // a walkable one, and the next two only take walkability away. Run later, it could undo what the
  // ledge filter removed.
  rcFilterLowHangingWalkableObstacles(&ctx, c.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, c.walkableHeight, c.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, c.walkableHeight, *solid);

  CompactOwner chf(rcAllocCompactHeightfield());
  if (!rcBuildCompactHeightfield(&ctx, c.walkableHeight, c.walkableClimb, *solid, *chf))
    return fail("compact heightfield");
  // Shrinks the walkable area by the agent's radius, so that a path for the agent's centre point
  // keeps its body clear of walls. Regions must be built afterwards, from the shrunken area.
  if (!rcErodeWalkableArea(&ctx, c.walkableRadius, *chf)) return fail("erosion");
  if (!Partition(ctx, s, c, *chf)) return fail("regions");

  ContourOwner cset(rcAllocContourSet());
  if (!rcBuildContours(&ctx, *chf, c.maxSimplificationError, c.maxEdgeLen, *cset)) return fail("contours");
  // Leaves out.data null and out.error empty, which Bake treats as an empty tile and not as a
  // failure.
  if (cset.p->nconts == 0) return;

  PolyMeshOwner pmesh(rcAllocPolyMesh());
  if (!rcBuildPolyMesh(&ctx, *cset, c.maxVertsPerPoly, *pmesh)) return fail("polygons");
  DetailOwner dmesh(rcAllocPolyMeshDetail());
  if (!rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, c.detailSampleDist, c.detailSampleMaxError, *dmesh))
    return fail("detail mesh");
  if (pmesh.p->npolys == 0) return;
  // Vertex indices are 16 bits wide and 0xffff marks an unused corner, so the count must stay
  // below it.
  if (pmesh.p->nverts >= 0xffff) {
    out.error = "too many vertices for one mesh: bake in tiles";
    return;
  }
  // rcBuildPolyMesh leaves the flags at zero, and a Detour query filter passes only polygons that
  // share a flag with it; without this step no polygon could be walked on.
  for (int i = 0; i < pmesh.p->npolys; ++i)
    pmesh.p->flags[i] = pmesh.p->areas[i] == RC_WALKABLE_AREA ? NavPolyFlagWalk : 0;

  dtNavMeshCreateParams p{};
  p.verts = pmesh.p->verts;
  p.vertCount = pmesh.p->nverts;
  p.polys = pmesh.p->polys;
  p.polyAreas = pmesh.p->areas;
  p.polyFlags = pmesh.p->flags;
  p.polyCount = pmesh.p->npolys;
  p.nvp = pmesh.p->nvp;
  p.detailMeshes = dmesh.p->meshes;
  p.detailVerts = dmesh.p->verts;
  p.detailVertsCount = dmesh.p->nverts;
  p.detailTris = dmesh.p->tris;
  p.detailTriCount = dmesh.p->ntris;
  p.walkableHeight = s.agentHeight;
  p.walkableRadius = s.agentRadius;
  p.walkableClimb = s.agentMaxClimb;
  p.tileX = job.tx;
  p.tileY = job.tz;
  p.tileLayer = 0;
  // The bounds come from the polygon mesh and not from c, because Recast has already taken the
  // border off them and the quantised vertices count from this corner.
  rcVcopy(p.bmin, pmesh.p->bmin);
  rcVcopy(p.bmax, pmesh.p->bmax);
  p.cs = c.cs;
  p.ch = c.ch;
  p.buildBvTree = true;
  if (!dtCreateNavMeshData(&p, &out.data, &out.size)) {
    out.error = "tile data could not be made";
    return;
  }
  out.polys = pmesh.p->npolys;
}

// Returns an empty string when the settings pass. Cell sizes must be positive because MakeConfig
// divides by them, and the negated comparisons turn away NaN as well.
std::string CheckSettings(const NavMeshBuildSettings& s) {
  if (!(s.cellSize > 0) || !(s.cellHeight > 0)) return "cell size and height must be positive";
  if (!(s.agentHeight > 0) || s.agentRadius < 0 || s.agentMaxClimb < 0) return "bad agent dimensions";
  if (s.tileSize < 0 || (s.tileSize > 0 && s.tileSize < 8)) return "tile size must be 0 or at least 8 cells";
  return {};
}

}  // namespace

// Runs in four stages: check the input, sort triangles into tile jobs, build the jobs on workers,
// then add the results to one dtNavMesh on the calling thread. Each failure it detects leaves
// through reject and returns null; stats and error may both be null.
std::unique_ptr<NavMesh> NavMesh::Bake(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings,
                                       NavMeshBakeStats* stats, std::string* error) {
  const auto started = std::chrono::steady_clock::now();
  NavMeshBakeStats local;
  NavMeshBakeStats& st = stats ? *stats : local;
  st = {};
  auto reject = [&](std::string why) -> std::unique_ptr<NavMesh> {
    if (error) *error = std::move(why);
    st.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return nullptr;
  };
  if (std::string bad = CheckSettings(settings); !bad.empty()) return reject(bad);
  const int ntris = geometry.TriangleCount();
  st.inputTriangles = ntris;
  if (ntris == 0) return reject("no triangles to bake");
  const int nverts = static_cast<int>(geometry.vertices.size());
  for (int i : geometry.indices)
    if (i < 0 || i >= nverts) return reject(fmt::format("triangle index {} is out of range", i));

  Soup soup;
  soup.verts = &geometry.vertices[0].x;
  soup.nverts = nverts;
  soup.tris = geometry.indices.data();
  MarkWalkable(soup, ntris, settings.agentMaxSlope);
  if (std::find(soup.areas.begin(), soup.areas.end(), RC_WALKABLE_AREA) == soup.areas.end())
    return reject("nothing walkable in the geometry");

  // A cell of margin keeps degenerate (flat or single-line) bounds from making an empty grid.
  Bounds3 b = geometry.ComputeBounds();
  b.min -= Vec3(settings.cellSize, 0, settings.cellSize);
  b.max += Vec3(settings.cellSize, 0, settings.cellSize);
  const rcConfig base = MakeConfig(settings);
  const bool tiled = settings.tileSize > 0;
  int gw = 0, gh = 0;
  rcCalcGridSize(&b.min.x, &b.max.x, base.cs, &gw, &gh);

  auto nav = std::unique_ptr<NavMesh>(new NavMesh());
  Impl& impl = *nav->impl_;
  impl.settings = settings;
  impl.settings.threads = 0;  // how it was baked is not part of the surface
  dtNavMeshParams& params = impl.params;
  rcVcopy(params.orig, &b.min.x);

  std::vector<TileJob> jobs;
  if (tiled) {
    const int ts = settings.tileSize;
    // Rounded up so that a partly filled tile counts: 100 cells with tiles of 64 give (100 + 63) /
    // 64 = 2.
    st.tilesX = (gw + ts - 1) / ts;
    st.tilesZ = (gh + ts - 1) / ts;
    // Tile and polygon numbers share a 32-bit polygon reference in which Detour wants at least 10
    // bits left for its salt, so the two get 22 bits together. For 5 by 3 tiles, 15 rounds up to
    // 16, or 4 bits, leaving 18 bits: 262144 polygons per tile.
    const int tileBits = static_cast<int>(dtIlog2(dtNextPow2(static_cast<unsigned>(st.tilesX * st.tilesZ))));
    if (tileBits > 14) return reject("too many tiles: raise the tile size");
    params.tileWidth = params.tileHeight = ts * base.cs;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << (22 - tileBits);
    const float tcs = params.tileWidth;
    jobs.resize(static_cast<size_t>(st.tilesX * st.tilesZ));
    for (int z = 0; z < st.tilesZ; ++z)
      for (int x = 0; x < st.tilesX; ++x) {
        TileJob& j = jobs[static_cast<size_t>(z * st.tilesX + x)];
        j.tx = x;
        j.tz = z;
        j.bmin[0] = b.min.x + x * tcs;
        j.bmin[1] = b.min.y;
        j.bmin[2] = b.min.z + z * tcs;
        j.bmax[0] = b.min.x + (x + 1) * tcs;
        j.bmax[1] = b.max.y;
        j.bmax[2] = b.min.z + (z + 1) * tcs;
      }
    // Each triangle goes to every tile its footprint (widened by the tile border) overlaps.
    const float border = (base.walkableRadius + 3) * base.cs;
    for (int t = 0; t < ntris; ++t) {
      Vec3 lo = geometry.vertices[static_cast<size_t>(soup.tris[t * 3])], hi = lo;
      for (int k = 1; k < 3; ++k) {
        lo = glm::min(lo, geometry.vertices[static_cast<size_t>(soup.tris[t * 3 + k])]);
        hi = glm::max(hi, geometry.vertices[static_cast<size_t>(soup.tris[t * 3 + k])]);
      }
      // With tcs 19.2, a border of 1.5 and the origin at 0, a triangle from x 18 to 19 spans
      // floor(16.5 / 19.2) = 0 to floor(20.5 / 19.2) = 1 and goes to both tiles. The clamps are
      // needed because the border can reach past the outermost tiles.
      const int x0 = std::max(0, static_cast<int>(std::floor((lo.x - border - b.min.x) / tcs)));
      const int x1 = std::min(st.tilesX - 1, static_cast<int>(std::floor((hi.x + border - b.min.x) / tcs)));
      const int z0 = std::max(0, static_cast<int>(std::floor((lo.z - border - b.min.z) / tcs)));
      const int z1 = std::min(st.tilesZ - 1, static_cast<int>(std::floor((hi.z + border - b.min.z) / tcs)));
      for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) jobs[static_cast<size_t>(z * st.tilesX + x)].tris.push_back(t);
    }
  } else {
    st.tilesX = st.tilesZ = 1;
    params.tileWidth = b.max.x - b.min.x;
    params.tileHeight = b.max.z - b.min.z;
    params.maxTiles = 1;
    params.maxPolys = 1 << 22;
    TileJob& j = jobs.emplace_back();
    rcVcopy(j.bmin, &b.min.x);
    rcVcopy(j.bmax, &b.max.x);
    j.tris.resize(static_cast<size_t>(ntris));
    for (int t = 0; t < ntris; ++t) j.tris[static_cast<size_t>(t)] = t;
  }

  // Tiles are independent: workers take the next one until none is left. Results are added to the
  // mesh in tile order afterwards, so the outcome does not depend on the thread count.
  std::vector<TileResult> results(jobs.size());
  const int hw = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int wanted = settings.threads > 0 ? settings.threads : hw;
  st.threads = std::max(1, std::min<int>(wanted, static_cast<int>(jobs.size())));
  // Recast rounds span tops up to the next cell; a floor lying a whole number of cells above the
  // heightfield's base would land one cell high through float error alone. Lifting the base a hair
  // keeps such floors (the usual flat ground and round-number roofs) exactly where they are.
  const float ymin = b.min.y + base.ch * 1e-3f;
  // fetch_add hands each index to exactly one worker, so each results slot has a single writer and
  // needs no lock. results must not be resized while workers run.
  std::atomic<size_t> next{0};
  auto work = [&] {
    BakeContext ctx;
    for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
      if (jobs[i].tris.empty()) continue;
      ctx.error.clear();
      BuildTile(settings, base, soup, jobs[i], ymin, b.max.y, tiled, ctx, results[i]);
    }
  };
  if (st.threads == 1) {
    work();
  } else {
    std::vector<std::thread> pool;
    for (int i = 0; i < st.threads; ++i) pool.emplace_back(work);
    for (auto& t : pool) t.join();
  }

  std::string failure;
  impl.mesh.reset(dtAllocNavMesh());
  if (!impl.mesh || dtStatusFailed(impl.mesh->init(&params))) failure = "navigation mesh could not be set up";
  // The loop goes on after a failure, because the data of the remaining tiles still has to be
  // freed. The first error in tile order is the one reported, whichever worker finished first.
  for (size_t i = 0; i < results.size(); ++i) {
    TileResult& r = results[i];
    if (failure.empty() && !r.error.empty())
      failure = tiled ? fmt::format("tile {},{}: {}", jobs[i].tx, jobs[i].tz, r.error) : r.error;
    if (!r.data) continue;
    // DT_TILE_FREE_DATA makes the mesh free the block, but only once addTile has succeeded;
    // otherwise it still belongs to this loop.
    if (failure.empty() &&
        dtStatusSucceed(impl.mesh->addTile(r.data, r.size, DT_TILE_FREE_DATA, 0, nullptr))) {
      ++st.tilesBuilt;
      st.polygons += r.polys;
    } else {
      dtFree(r.data);
    }
  }
  if (!failure.empty()) return reject(failure);
  if (st.polygons == 0) return reject("nothing walkable in the geometry");
  CountNavMesh(impl);
  st.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return nav;
}

}  // namespace Engine
