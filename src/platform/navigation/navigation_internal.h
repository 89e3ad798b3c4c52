// Private to the navigation facility: the per-agent and per-surface state of the subsystem and the
// DetourCrowd objects behind them.
#pragma once

#include "platform/core/object.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/nav_mesh_internal.h"
#include "platform/navigation/navigation.h"

#include <DetourCrowd.h>
#include <DetourPathCorridor.h>

#include <limits>
#include <memory>
#include <vector>

namespace Engine {

struct DtCrowdDeleter {
  void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

inline constexpr float Unknown = std::numeric_limits<float>::infinity();

// One agent as the subsystem sees it. The path corridor is the agent's own (the crowd only moves,
// avoids and separates), so paths survive crowd rebuilds and node moves.
struct NavAgentState {
  Handle<NavMeshAgent> agent;
  bool used = false;
  int surface = -1;  // index into Impl::surfaces; -1 while not on any surface
  int crowdIndex = -1;
  std::unique_ptr<dtPathCorridor> corridor;
  Vec3 position{0, 0, 0};  // on the surface
  Vec3 written{0, 0, 0};   // the node position last written
  Vec3 velocity{0, 0, 0};
  Vec3 desiredVelocity{0, 0, 0};
  Vec3 destination{0, 0, 0};
  dtPolyRef destinationRef = 0;
  bool hasDestination = false;
  bool pathPending = false;
  bool hasPath = false;
  NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
  bool arrived = false;
  float arrivedRemaining = 0;
  Vec3 steeringTarget{0, 0, 0};
  float remaining = Unknown;
  bool endInSight = false;  // the last corner found is the end of the path
  // The corners were found where the agent still stands, on the corridor it still has: an agent
  // the crowd left where it was keeps them (and its corridor) instead of looking them up again.
  bool cornersFresh = false;
  uint64_t nodeVersion = 0;
  bool hasWritten = false;
  bool warnedOffSurface = false;
  bool warnedDestination = false;
};

struct NavSurfaceState {
  int id = 0;
  std::shared_ptr<const NavMesh> mesh;
  std::unique_ptr<NavMeshQuery> query;
  std::unique_ptr<dtCrowd, DtCrowdDeleter> crowd;
  int capacity = 0;
  std::vector<int> crowdToAgent;  // crowd index → agent slot, -1 when free
};

struct Navigation::Impl {
  static constexpr int MaxCorners = 8;
  static constexpr int MaxCorridor = 512;

  uint32_t serial = 0;
  std::vector<NavAgentState> agents;  // by slot
  std::vector<int> freeSlots;
  std::vector<std::unique_ptr<NavSurfaceState>> surfaces;
  int nextSurfaceId = 1;
  int maxSearches = 32;
  size_t planCursor = 0;
  int agentCount = 0;
  float cornerVerts[MaxCorners * 3];
  unsigned char cornerFlags[MaxCorners];
  dtPolyRef cornerPolys[MaxCorners];

  int Register(NavMeshAgent& agent);
  void Unregister(int slot);
  NavAgentState* StateOf(const NavMeshAgent& agent);

  // Placing agents on surfaces and taking them off.
  // extents: the box searched round position (half sizes); zero for the agent's own reach.
  bool Place(int slot, Vec3 position, Vec3 extents = Vec3(0));
  void Detach(int slot);
  int AddToCrowd(NavSurfaceState& surface, int slot);
  void GrowCrowd(NavSurfaceState& surface);
  // Puts the agent at a surface point: Teleport also drops its path corridor, MoveCrowdAgent keeps it.
  void Teleport(NavAgentState& st, dtPolyRef ref, Vec3 position, bool keepVelocity);
  void MoveCrowdAgent(NavAgentState& st, dtPolyRef ref, Vec3 position, bool keepVelocity);
  // The nearest surface point within the extents: surface index, or -1.
  int Nearest(Vec3 p, Vec3 extents, dtPolyRef& ref, Vec3& point);

  // The frame.
  void Update(float dt);
  void FollowNode(int slot);
  void PlanPaths();
  void Plan(int slot);
  void UpdateCorners(NavAgentState& st);
  void Steer(int slot, float dt);
  void ReadBack(int slot, float dt);
  bool SettledByNeighbour(const NavAgentState& st, const NavMeshAgent& agent);

  // Agent operations.
  bool SetDestination(int slot, Vec3 target);
  bool Warp(int slot, Vec3 position);
  void ResetPath(int slot);
  void SetVelocity(int slot, Vec3 velocity);
};

}  // namespace Engine
