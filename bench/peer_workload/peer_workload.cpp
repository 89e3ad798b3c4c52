// Runs the peer workload for N = 10, 30, 60 and 120 soldiers and prints, per N, milliseconds per
// frame (mean and 95th percentile), the ratio to the general-purpose engine's mean on the same
// work, the counts of rays, bullets and path queries, and heap allocations per frame after the
// first second; then the split of the frame by step, and the bake times of the surface.
//
//   build/<dir>/bench/peer_workload/peer_workload [--world FILE] [--frames 3600] [--n 10,30,60,120]
//                                                 [--repeat 3] [--cpu K] [--tiled-only]
//
// The bakes run first on every core; with --cpu the workload then runs pinned to that one core.
#include "common/alloc_hooks.h"
#include "peer_workload/workload.h"
#include "platform/core/log.h"
#include "platform/navigation/nav_mesh.h"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <thread>

namespace {

// What the general-purpose engine measured on this workload (mean and p95 ms per frame).
struct PeerFigures {
  // The key of a row: it must equal the number of soldiers a run really had for the ratio to be
  // printed.
  int soldiers;
  double meanMs, p95Ms;
  int rays, bullets, paths;
};
constexpr PeerFigures Peer[] = {
    {10, 0.364, 0.674, 36898, 55, 1347},
    {30, 0.974, 1.306, 120082, 487, 3959},
    {60, 1.915, 2.342, 241622, 1007, 7887},
    {120, 3.683, 4.295, 478254, 2000, 15617},
};
// Seconds for a one-tile bake, to be read against the single-threaded figure and not the tiled
// one.
constexpr double PeerBakeSeconds = 1.18;

// Matches exact counts only, with no interpolation. A count outside the table, such as 20, gives
// null, and the caller then prints "-" for the ratio.
const PeerFigures* PeerFor(int soldiers) {
  for (const PeerFigures& p : Peer)
    if (p.soldiers == soldiers) return &p;
  return nullptr;
}

// The surface settings of the workload.
Engine::NavMeshBuildSettings SurfaceSettings() {
  Engine::NavMeshBuildSettings s;
  s.cellSize = 0.3f;
  s.cellHeight = 0.2f;
  // Height and radius equal those of the capsules in workload.cpp. Change them together, or paths
  // may lead through gaps that the capsule cannot pass.
  s.agentHeight = 1.8f;
  s.agentRadius = 0.4f;
  s.agentMaxClimb = 0.9f;
  s.agentMaxSlope = 45;
  s.regionMinSize = 8;
  s.regionMergeSize = 20;
  s.edgeMaxLen = 12;
  s.edgeMaxError = 1.3f;
  s.vertsPerPoly = 6;
  s.detailSampleDist = 6;
  s.detailSampleMaxError = 1;
  s.partition = Engine::NavMeshPartition::Watershed;
  return s;
}

// Fills stats and returns the mesh, or reports the reason on standard error and returns null; the
// caller has only to stop with exit code 1.
std::unique_ptr<Engine::NavMesh> BakeOrExplain(const Engine::NavMeshGeometry& geometry,
                                               const Engine::NavMeshBuildSettings& settings,
                                               Engine::NavMeshBakeStats& stats) {
  std::string error;
  auto mesh = Engine::NavMesh::Bake(geometry, settings, &stats, &error);
  if (!mesh) std::fprintf(stderr, "peer_workload: the bake failed: %s\n", error.c_str());
  return mesh;
}

std::string AllocsPerFrame(const PeerBench::RunResult& r) {
  // Runs of 60 frames or fewer have no measured frames, as the first second is not counted, and
  // would divide by zero.
  if (r.measuredFrames == 0) return "0";
  const double per = static_cast<double>(r.allocations) / r.measuredFrames;
  // A bare "0" means not one allocation. A rare one still shows as a rate: 3 in 3540 frames prints
  // "0.00".
  return r.allocations == 0 ? std::string("0") : fmt::format("{:.2f}", per);
}

}  // namespace

int main(int argc, char** argv) {
  std::string worldPath = GUNWARD_PEER_WORLD;
  int frames = 3600;
  int repeat = 1;
  std::vector<int> counts{10, 30, 60, 120};
  bool tiledOnly = false;
  int cpu = -1;
  int tileSize = 128;
  CLI::App app{"The peer workload on the engine layer: soldiers that look, path-find, move and shoot."};
  app.add_option("--world", worldPath, "world file (default: the one beside the benchmark's sources)");
  app.add_option("--frames", frames, "frames per run (1/60 s each)")->check(CLI::PositiveNumber);
  app.add_option("--n", counts, "soldier counts to run")->delimiter(',')->check(CLI::PositiveNumber);
  app.add_option("--repeat", repeat, "runs per count; the run with the median mean is reported")
      ->check(CLI::PositiveNumber);
  app.add_option("--tile-size", tileSize, "cells per tile side of the tiled bake")
      ->check(CLI::Range(8, 4096));
  app.add_option("--cpu", cpu, "run the workload pinned to this core (after the bakes)")
      ->check(CLI::NonNegativeNumber);
  app.add_flag("--tiled-only", tiledOnly,
               "skip the single-threaded one-tile bake and run on the tiled surface (quick runs)");
  CLI11_PARSE(app, argc, argv);
  Engine::Log::SetEchoLevel(Engine::LogLevel::Error);

  PeerBench::WorldData world;
  // LoadWorld reports a missing file, broken JSON and bad fields alike by throwing, with the path
  // in the message.
  try {
    world = PeerBench::LoadWorld(worldPath);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "peer_workload: %s\n", e.what());
    return 1;
  }
  const Engine::NavMeshGeometry geometry = PeerBench::BakeGeometry(world);

  Engine::NavMeshBakeStats single, tiled;
  // Stays null with --tiled-only. That null later selects the tiled surface, the label in the
  // heading and whether the one-tile bake is printed.
  std::unique_ptr<Engine::NavMesh> singleMesh;
  if (!tiledOnly) {
    Engine::NavMeshBuildSettings s = SurfaceSettings();
    s.threads = 1;
    singleMesh = BakeOrExplain(geometry, s, single);
    if (!singleMesh) return 1;
  }
  Engine::NavMeshBuildSettings t = SurfaceSettings();
  t.tileSize = tileSize;
  // Zero leaves the number of threads to the bake; tiled.threads tells how many it used.
  t.threads = 0;
  std::unique_ptr<Engine::NavMesh> tiledMesh = BakeOrExplain(geometry, t, tiled);
  if (!tiledMesh) return 1;
  // Only a reference, so both meshes must stay alive until the last run is over. The tiled mesh is
  // known to exist here, which makes the fallback valid.
  const Engine::NavMesh& surface = singleMesh ? *singleMesh : *tiledMesh;

  fmt::print("world: {} boxes, {} soldiers, {} triangles; surface: {}; {} frames per run{}\n",
             world.boxes.size(), world.soldiers.size(), geometry.TriangleCount(),
             singleMesh ? "one tile" : "tiled", frames,
             Bench::CountsMalloc() ? "" : " (allocations: operator new only under the sanitizer)");

  // Pinning has to follow the bakes: threads started later inherit the mask, and a tiled bake
  // would then share one core. A refused pin only prints a warning, and the runs go on.
  if (cpu >= 0) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    if (sched_setaffinity(0, sizeof(set), &set) != 0)
      std::fprintf(stderr, "peer_workload: could not pin to core %d; running unpinned\n", cpu);
  }

  std::vector<PeerBench::RunResult> results;
  for (int n : counts) {
    std::vector<PeerBench::RunResult> runs;
    // Each call builds its own runtime and scene, so a repeat starts from the same state and
    // differs only in timing.
    for (int k = 0; k < repeat; ++k) runs.push_back(PeerBench::RunWorkload(world, surface, n, frames));
    std::sort(runs.begin(), runs.end(), [](const PeerBench::RunResult& a, const PeerBench::RunResult& b) {
      return a.Mean() < b.Mean();
    });
    // The median by mean time: index 1 of 3 runs. With an even number it is the slower of the
    // middle two, so index 1 of 2. All figures printed for this N come from that one run.
    PeerBench::RunResult& r = runs[runs.size() / 2];
    const PeerFigures* peer = PeerFor(r.soldiers);
    // Above 1 means less time than the peer: 3.683 ms against 0.500 ms gives 7.4.
    const std::string ratio = peer ? fmt::format("{:.1f}", peer->meanMs / r.Mean()) : std::string("-");
    fmt::print("N={} mean_ms={:.3f} p95_ms={:.3f} ratio={} rays={} bullets={} paths={} allocs_per_frame={}\n",
               r.soldiers, r.Mean(), r.Percentile(0.95), ratio, r.sightRays + r.bulletRays, r.bulletsFired,
               r.pathQueries, AllocsPerFrame(r));
    // Shows each line as soon as its count is done, even when the output goes to a pipe or a file.
    std::fflush(stdout);
    results.push_back(std::move(r));
  }

  fmt::print(
      "split by step, ms per frame (paths | sight rays and firing | moves | bullets | physics step):\n");
  for (const PeerBench::RunResult& r : results) {
    // The step times are sums over all frames, the first second included, so they are divided by
    // frames and not by measuredFrames.
    const double f = r.frames;
    fmt::print(
        "  N={} paths={:.3f} sight_fire={:.3f} moves={:.3f} bullets={:.3f} physics_step={:.3f} "
        "(sight rays {}, bullet rays {}, state {:016x})\n",
        r.soldiers, r.steps.paths / f, r.steps.sight / f, r.steps.moves / f, r.steps.bullets / f,
        r.steps.physics / f, r.sightRays, r.bulletRays, r.stateHash);
  }
  // Fixed figures for the peer at 120 soldiers, without a physics step; the four add up to 3.540
  // of its 3.683 ms mean.
  fmt::print("  peer N=120 paths=1.720 sight_fire=1.030 moves=0.760 bullets=0.030\n");

  if (singleMesh)
    fmt::print("bake one tile, 1 thread: {:.3f} s ({} polygons)\n", single.seconds, single.polygons);
  fmt::print("bake tiled {}x{} cells, {} threads: {:.3f} s ({} tiles, {} polygons)\n", tileSize, tileSize,
             tiled.threads, tiled.seconds, tiled.tilesBuilt, tiled.polygons);
  fmt::print("peer bake: {:.2f} s (one tile)\n", PeerBakeSeconds);
  return 0;
}
