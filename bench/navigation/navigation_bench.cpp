// Prints navigation figures: seconds to bake a 400 m x 400 m map with a few hundred buildings as one
// mesh on one thread and tiled on every core, and milliseconds (and heap allocations) per crowd
// update of 60 agents walking between the buildings. --smoke runs a small map for a few frames.
#include "common/alloc_hooks.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/navigation/nav_mesh.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/navigation.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

namespace {

// A small seeded generator, so that the same seed gives the same map, queries and agents on each
// run and the figures can be compared. Each user in this program holds its own, so drawing more
// numbers in one part does not shift the values of another.
struct Lcg {
  uint32_t state;
  float Next() {
    // The state relies on unsigned 32-bit wraparound; the division by 2^32 then scales it to a
    // fraction from 0 to 1.
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state) / 4294967296.0f;
  }
  float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

// A building's footprint: its centre, its full side lengths (not half extents) and its height, in
// metres.
struct Box {
  float cx, cz, sx, sz, h;
};

// A square ground of side `size` and up to `count` buildings that do not touch one another.
std::vector<Box> MakeCity(float size, int count, uint32_t seed) {
  Lcg rng{seed};
  std::vector<Box> boxes;
  // Centres stay 12 m inside the edge. A side is at most 20 m, so a building reaches 10 m from its
  // centre and at least 2 m of ground is left: for 400 m, 188 + 10 = 198 of 200.
  const float half = size / 2 - 12;
  // Rejected candidates use up attempts, so a crowded map ends with fewer than count buildings
  // instead of looping on; 300 buildings get at most 1800 tries.
  for (int attempt = 0; attempt < count * 6 && static_cast<int>(boxes.size()) < count; ++attempt) {
    Box b{rng.Range(-half, half), rng.Range(-half, half), rng.Range(4, 20), rng.Range(4, 20),
          rng.Range(3, 15)};
    bool clear = std::abs(b.cx) > b.sx / 2 + 6 || std::abs(b.cz) > b.sz / 2 + 6;  // keep the centre open
    // Two buildings clash only when they are too near on both axes, with a 3 m lane kept between
    // them. Two 10 m wide ones need centres at least 13 m apart on one axis.
    for (const Box& o : boxes)
      if (std::abs(o.cx - b.cx) < (o.sx + b.sx) / 2 + 3 && std::abs(o.cz - b.cz) < (o.sz + b.sz) / 2 + 3)
        clear = false;
    if (clear) boxes.push_back(b);
  }
  return boxes;
}

Engine::NavMeshGeometry Geometry(float size, const std::vector<Box>& boxes) {
  Engine::NavMeshGeometry g;
  // The slab is 1 m thick and centred at -0.5, which puts the ground surface at y = 0, the height
  // the query points below use.
  g.AddBox({0, -0.5f, 0}, {size, 1, size});
  for (const Box& b : boxes) g.AddBox({b.cx, b.h / 2, b.cz}, {b.sx, b.h, b.sz});
  return g;
}

Engine::NavMeshBuildSettings Settings() {
  // Fields not set here keep their defaults; the callers change only the thread count or the tile
  // size.
  Engine::NavMeshBuildSettings s;
  s.cellSize = 0.3f;
  s.cellHeight = 0.2f;
  s.agentHeight = 1.8f;
  s.agentRadius = 0.4f;
  s.agentMaxClimb = 0.9f;
  s.agentMaxSlope = 45;
  return s;
}

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

}  // namespace

int main(int argc, char** argv) {
  bool smoke = false;
  CLI::App cli{"Baking a navigation surface and walking a crowd over it"};
  cli.add_flag("--smoke", smoke, "A small field and a short run");
  CLI11_PARSE(cli, argc, argv);
  const float size = smoke ? 100.0f : 400.0f;
  const int buildings = smoke ? 20 : 300;
  const int frames = smoke ? 30 : 600;
  const int agentCount = 60;

  const auto boxes = MakeCity(size, buildings, 12345);
  const Engine::NavMeshGeometry geometry = Geometry(size, boxes);
  fmt::print("map {:.0f} m x {:.0f} m, {} buildings, {} triangles\n", size, size, boxes.size(),
             geometry.TriangleCount());

  Engine::NavMeshBuildSettings single = Settings();
  single.threads = 1;
  // Both bakes write to the same stats, so the figures of the first must be printed before the
  // second runs.
  Engine::NavMeshBakeStats st;
  std::string error;
  auto mesh = Engine::NavMesh::Bake(geometry, single, &st, &error);
  if (!mesh) {
    fmt::print("bake failed: {}\n", error);
    return 1;
  }
  fmt::print("bake, one mesh, 1 thread: {:.3f} s ({} polygons)\n", st.seconds, st.polygons);

  Engine::NavMeshBuildSettings tiled = Settings();
  // 64 cells of 0.3 m make a tile 19.2 m wide, so the 400 m map needs about 21 tiles a side.
  tiled.tileSize = 64;
  auto tiledMesh = Engine::NavMesh::Bake(geometry, tiled, &st, &error);
  if (!tiledMesh) {
    fmt::print("tiled bake failed: {}\n", error);
    return 1;
  }
  fmt::print("bake, tiled {}x{} cells, {} threads: {:.3f} s ({} tiles, {} polygons)\n", tiled.tileSize,
             tiled.tileSize, st.threads, st.seconds, st.tilesBuilt, st.polygons);

  // Path queries as the soldiers make them: between random open points, buffers reused.
  {
    Lcg rng{777};
    Engine::NavMeshPath path;
    Engine::NavMeshQuery& q = mesh->Query();
    const int queries = smoke ? 200 : 5000;
    int found = 0;
    const uint64_t before = Bench::NewAllocations();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < queries; ++i) {
      // Points are drawn over the whole square and may lie inside a building; a query without a
      // path still counts in the time per query.
      const Engine::Vec3 a(rng.Range(-size / 2, size / 2), 0, rng.Range(-size / 2, size / 2));
      const Engine::Vec3 b(rng.Range(-size / 2, size / 2), 0, rng.Range(-size / 2, size / 2));
      found += q.CalculatePath(a, b, path) ? 1 : 0;
    }
    fmt::print("path query: {:.1f} us each ({} of {} found), {} allocations\n", Seconds(t0) * 1e6 / queries,
               found, queries, Bench::NewAllocations() - before);
  }

  Engine::Log::SetEchoLevel(Engine::LogLevel::Error);
  Engine::Runtime runtime;
  Engine::Navigation& nav = Engine::Navigation::Install(runtime);
  // The crowd walks on the tiled surface, while the path queries above used the single mesh.
  // tiledMesh is empty after the move.
  nav.AddSurface(std::shared_ptr<const Engine::NavMesh>(std::move(tiledMesh)));
  Lcg rng{4242};
  std::vector<Engine::NavMeshAgent*> agents;
  auto randomPoint = [&] {
    Engine::NavMeshHit hit;
    // Draws again until a point has surface within 1 m and near y = 0. Roofs start at 3 m, so the
    // height test keeps agents on the ground; the loop needs a map with some open ground.
    for (;;) {
      const Engine::Vec3 p(rng.Range(-size / 2, size / 2), 0, rng.Range(-size / 2, size / 2));
      if (Engine::Navigation::SamplePosition(p, hit, 1.0f) && hit.position.y < 0.5f) return hit.position;
    }
  };
  for (int i = 0; i < agentCount; ++i) {
    Engine::GameObject* go = Engine::GameObject::Create("Agent");
    go->GetTransform().SetPosition(randomPoint());
    auto* a = go->AddComponent<Engine::NavMeshAgent>();
    a->SetRadius(0.4f);
    a->SetHeight(1.8f);
    a->SetSpeed(3.5f);
    a->SetAutoBraking(false);
    a->SetDestination(randomPoint());
    agents.push_back(a);
  }
  std::vector<double> ms;
  // Room for every sample up front: the push_back below lies inside the counted span, and a
  // growing vector would show up as crowd allocations.
  ms.reserve(static_cast<size_t>(frames));
  uint64_t allocations = 0;
  for (int f = 0; f < frames; ++f) {
    // Re-target an agent that got there, as patrols do.
    for (auto* a : agents)
      if (!a->PathPending() && a->RemainingDistance() < 1.0f) a->SetDestination(randomPoint());
    // Retargeting is done by now, so its path requests and random draws are in neither the time
    // nor the allocation count.
    const uint64_t before = Bench::NewAllocations();
    const auto t0 = std::chrono::steady_clock::now();
    nav.Tween(1.0f / 60, 1.0f / 60);
    ms.push_back(Seconds(t0) * 1e3);
    // The first 60 updates are left out of the allocation count but stay in the times. A smoke run
    // has only 30, so it prints 0 allocations.
    if (f >= 60) allocations += Bench::NewAllocations() - before;
  }
  // Sorted in a copy for the percentile: with 600 samples the index is 600 * 95 / 100 = 570, with
  // 30 it is 28.
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  double mean = 0;
  for (double v : ms) mean += v;
  mean /= static_cast<double>(ms.size());
  fmt::print(
      "crowd update, {} agents: {:.3f} ms mean, {:.3f} ms p95 over {} updates; {} allocations after the "
      "first second\n",
      agentCount, mean, sorted[static_cast<size_t>(sorted.size() * 95 / 100)], frames, allocations);
  return 0;
}
