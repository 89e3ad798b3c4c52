// The walkable surface: bake settings, the triangle soup a bake reads, the baked NavMesh with its
// byte form, and NavMeshQuery, the reusable query object (nearest point, path, ray along the surface).
#pragma once

#include "platform/core/math.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Engine {

class NavMeshQuery;

// How regions are carved before polygons are built. Watershed gives the best polygons and is the
// slowest; Monotone is fastest but makes long thin polygons; Layers is in between.
enum class NavMeshPartition : uint8_t { Watershed, Monotone, Layers };

// Bake settings. Lengths in metres, angles in degrees unless noted.
struct NavMeshBuildSettings {
  float cellSize = 0.3f;           // horizontal voxel size
  float cellHeight = 0.2f;         // vertical voxel size
  float agentHeight = 2.0f;        // clearance an agent needs above the floor
  float agentRadius = 0.5f;        // the surface keeps this far from walls
  float agentMaxClimb = 0.4f;      // highest step an agent walks up
  float agentMaxSlope = 45;        // steepest walkable slope
  int regionMinSize = 8;           // cells along a side: smaller islands are dropped (area = size²)
  int regionMergeSize = 20;        // cells along a side: smaller regions merge into neighbours
  float edgeMaxLen = 12;           // longest polygon edge along walls (0: no limit)
  float edgeMaxError = 1.3f;       // how far (in cells) a simplified wall edge may stray from the voxels
  int vertsPerPoly = 6;            // 3..6
  float detailSampleDist = 6;      // in cells; below 0.9 no height detail is sampled
  float detailSampleMaxError = 1;  // in cell heights
  NavMeshPartition partition = NavMeshPartition::Watershed;
  int tileSize = 0;  // cells per tile side; 0 bakes one single mesh
  int threads = 0;   // worker threads for a tiled bake; 0 uses every core

  bool operator==(const NavMeshBuildSettings&) const = default;
};

// An axis-aligned box.
struct Bounds3 {
  Vec3 min{0, 0, 0};
  Vec3 max{0, 0, 0};
};

// A triangle soup in world space. Winding does not matter: a face counts as floor when it is flat
// enough from either side (physics meshes carry no winding convention).
struct NavMeshGeometry {
  std::vector<Vec3> vertices;
  std::vector<int> indices;  // three per triangle

  int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
  // Appends the 12 triangles of an axis-aligned box.
  void AddBox(Vec3 center, Vec3 size);
  // Appends a quad (two triangles) through four corners given in order around its edge.
  void AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d);
  void Append(const NavMeshGeometry& other);
  Bounds3 ComputeBounds() const;
};

// What a bake did (for logs and benchmarks).
struct NavMeshBakeStats {
  double seconds = 0;  // wall-clock time of the whole bake
  int tilesX = 0, tilesZ = 0;
  int tilesBuilt = 0;  // tiles that produced polygons
  int polygons = 0;
  int threads = 1;
  int inputTriangles = 0;
};

enum class NavMeshPathStatus : uint8_t {
  PathComplete,  // reaches the requested end
  PathPartial,   // ends at the reachable point nearest to the requested end
  PathInvalid,   // no path (a point is off the surface)
};

// The result of SamplePosition and Raycast.
struct NavMeshHit {
  Vec3 position{0, 0, 0};  // the point found on the surface
  Vec3 normal{0, 0, 0};    // Raycast: the normal of the edge that was hit (horizontal)
  float distance = 0;      // from the query's start, metres
  bool hit = false;
};

// A path kept by the caller and refilled by each query without allocating (up to Capacity corners).
class NavMeshPath {
 public:
  static constexpr int DefaultCapacity = 256;
  explicit NavMeshPath(int capacity = DefaultCapacity);

  // The corners from the (surface-snapped) start to the end, both included.
  std::span<const Vec3> Corners() const { return {corners_.data(), static_cast<size_t>(count_)}; }
  int CornerCount() const { return count_; }
  NavMeshPathStatus Status() const { return status_; }
  int Capacity() const { return static_cast<int>(corners_.size()); }
  // Length along the corners, metres.
  float Length() const;
  void Clear() {
    count_ = 0;
    status_ = NavMeshPathStatus::PathInvalid;
  }

 private:
  friend class NavMeshQuery;
  std::vector<Vec3> corners_;
  int count_ = 0;
  NavMeshPathStatus status_ = NavMeshPathStatus::PathInvalid;
};

// A baked walkable surface. Queries on it from the main thread go through Query(); other threads
// make their own NavMeshQuery. The mesh never changes after the bake, so concurrent queries are safe.
class NavMesh {
 public:
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // Bakes a surface from triangles; null when nothing walkable came out or the bake failed (error
  // says why). Safe to call from a worker thread; it touches no scene object and does not log.
  static std::unique_ptr<NavMesh> Bake(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings,
                                       NavMeshBakeStats* stats = nullptr, std::string* error = nullptr);

  // The baked data as bytes (settings, tiles, checksum), with a key the loader checks.
  std::vector<uint8_t> Serialize(uint64_t key = 0) const;
  // Rebuilds a surface from Serialize()'s bytes; null for damaged or foreign bytes (error says why).
  // With expectedKey non-zero, bytes saved under another key are rejected too.
  static std::unique_ptr<NavMesh> Deserialize(std::span<const uint8_t> bytes, uint64_t expectedKey = 0,
                                              std::string* error = nullptr);

  // The settings it was baked with (the thread count, not part of the surface, reads 0).
  const NavMeshBuildSettings& Settings() const;
  Bounds3 BoundsOfSurface() const;
  int TileCount() const;  // tiles holding polygons
  int PolygonCount() const;

  // The main thread's query object (not for other threads).
  NavMeshQuery& Query() const;

  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  NavMesh();
  std::unique_ptr<Impl> impl_;
};

// Queries on one surface with their own search state and buffers: nothing is allocated per query.
// One object per thread.
class NavMeshQuery {
 public:
  // maxNodes bounds the A* search; maxPathPolys the polygons of one path corridor.
  explicit NavMeshQuery(const NavMesh& mesh, int maxNodes = 2048, int maxPathPolys = 512);
  ~NavMeshQuery();
  NavMeshQuery(const NavMeshQuery&) = delete;
  NavMeshQuery& operator=(const NavMeshQuery&) = delete;

  // The nearest point of the surface within maxDistance (metres) of source.
  bool SamplePosition(Vec3 source, NavMeshHit& hit, float maxDistance);
  // Path from start to end; both are first snapped to the surface within the search extents.
  // Returns true for a complete or partial path. Fills path.Corners() (start and end included).
  bool CalculatePath(Vec3 start, Vec3 end, NavMeshPath& path);
  // The same into a caller's buffer; cornerCount gets the number of corners written.
  NavMeshPathStatus FindPath(Vec3 start, Vec3 end, std::span<Vec3> corners, int& cornerCount);
  // Walks along the surface from start toward end; true when an edge of the surface blocks the way
  // (hit.position is where), false when end is reached (hit.position = end projected on the surface).
  bool Raycast(Vec3 start, Vec3 end, NavMeshHit& hit);

  // Half size of the box searched around query points that must lie on the surface (metres).
  Vec3 SearchExtents() const { return extents_; }
  void SetSearchExtents(Vec3 halfExtents) { extents_ = halfExtents; }

  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
  Vec3 extents_{2, 4, 2};
};

}  // namespace Engine
