// The peer workload: N soldiers in a 400 m world of 300 static boxes that each frame look at a
// moving aim point, shoot when they see it, find paths between their two patrol points, follow them
// and move their capsules, all through the engine layer. Deterministic on a fixed frame time.
#pragma once

#include "platform/core/math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class NavMesh;
struct NavMeshGeometry;
}  // namespace Engine

namespace PeerBench {

// A static box standing on the ground: footprint centre and size, height (it spans y 0..h).
struct BoxData {
  float cx = 0, cz = 0, sx = 0, sz = 0, h = 0;
};

// A soldier's two patrol points on the ground (x, z); it starts at a and heads for b first.
struct SoldierData {
  float ax = 0, az = 0, bx = 0, bz = 0;
};

struct WorldData {
  float groundMinX = -200, groundMinZ = -200, groundMaxX = 200, groundMaxZ = 200;
  float groundTop = 0, groundThickness = 1;
  std::vector<BoxData> boxes;
  std::vector<SoldierData> soldiers;
};

// Reads the world file; throws std::runtime_error naming the file and what is wrong.
WorldData LoadWorld(const std::string& path);

// The triangles of the ground and every box, as the navigation bake reads them.
Engine::NavMeshGeometry BakeGeometry(const WorldData& world);

// Milliseconds spent in each step of the frame, summed over a run.
struct StepTimes {
  double paths = 0;    // re-paths and path following
  double sight = 0;    // sight rays and firing
  double moves = 0;    // capsule moves
  double bullets = 0;  // bullet flight
  double physics = 0;  // the engine frame with its physics step
};

struct RunResult {
  int soldiers = 0;
  int frames = 0;
  std::vector<double> frameMs;  // the whole frame, one entry per frame
  StepTimes steps;
  uint64_t sightRays = 0;
  uint64_t bulletRays = 0;
  uint64_t bulletsFired = 0;
  uint64_t pathQueries = 0;  // without the untimed first path of each soldier
  uint64_t allocations = 0;  // heap allocations in the frames after the first second
  int measuredFrames = 0;    // frames after the first second
  uint64_t stateHash = 0;    // where the soldiers ended up, for determinism checks
  double Mean() const;
  double Percentile(double p) const;
};

// Runs the workload with the first `soldiers` soldiers for `frames` frames on a fresh runtime with
// the physics world and the given baked surface.
RunResult RunWorkload(const WorldData& world, const Engine::NavMesh& surface, int soldiers, int frames);

}  // namespace PeerBench
