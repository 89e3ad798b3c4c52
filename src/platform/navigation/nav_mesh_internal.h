// Private to the navigation facility: the Detour objects behind NavMesh and NavMeshQuery, the owners
// of Detour allocations, and the conversions between the engine's vectors and Detour's float arrays.
#pragma once

#include "platform/navigation/nav_mesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <memory>
#include <vector>

namespace Engine {

struct DtNavMeshDeleter {
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct DtQueryDeleter {
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};
using DtNavMeshPtr = std::unique_ptr<dtNavMesh, DtNavMeshDeleter>;
using DtQueryPtr = std::unique_ptr<dtNavMeshQuery, DtQueryDeleter>;

// Polygon flags written by the bake; the default filter walks on these.
inline constexpr unsigned short NavPolyFlagWalk = 1;

struct NavMesh::Impl {
  NavMeshBuildSettings settings;
  dtNavMeshParams params{};
  DtNavMeshPtr mesh;
  std::unique_ptr<NavMeshQuery> mainQuery;  // made on first use
  int tileCount = 0;
  int polygonCount = 0;
  Bounds3 bounds;
};

struct NavMeshQuery::Impl {
  const dtNavMesh* mesh = nullptr;
  DtQueryPtr query;
  dtQueryFilter filter;
  std::vector<dtPolyRef> polys;
  std::vector<float> straight;  // xyz per corner
  std::vector<unsigned char> straightFlags;
  std::vector<dtPolyRef> straightRefs;

  // The nearest polygon to p within the extents, with the nearest point on it; 0 when none.
  dtPolyRef Nearest(Vec3 p, Vec3 extents, float* nearest);
};

inline const float* DtPtr(const Vec3& v) {
  return &v.x;
}
inline float* DtPtr(Vec3& v) {
  return &v.x;
}
inline Vec3 ToVec3(const float* p) {
  return {p[0], p[1], p[2]};
}

// Fills the statistics of a freshly built or loaded mesh.
void CountNavMesh(NavMesh::Impl& impl);

}  // namespace Engine
