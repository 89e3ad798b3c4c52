// Four cars in the fight, each with someone at the wheel, driven at once through the keys (the
// forward key held, the steering keys taking turns so they weave across the yard; the player walks
// on the same keys), while the fight's soldiers and zombies fight the player: milliseconds per frame (mean
// and 95th percentile), heap allocations per frame, and how much of the frame the wheels' own sub-stepped
// simulation takes.
//
//   bench_cars [--frames N] [--warmup N] [--soldiers N] [--zombies N] [--parked]
#include "common/alloc_hooks.h"
#include "content/vehicles/car_templates.h"
#include "fight/fight_workload.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "vehicles/vehicle.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <CLI/CLI.hpp>

namespace {

struct Args {
  int frames = 600;
  int warmup = 120;
  int soldiers = 12;
  int zombies = 6;
  bool parked = false;  // the cars stand with nobody in them, the same keys pressed (the baseline)
};

void AddOptions(CLI::App& cli, Args& a) {
  cli.add_option("--frames", a.frames, "Frames to measure")->check(CLI::Range(2, 10000000));
  cli.add_option("--warmup", a.warmup, "Frames run before measuring")->check(CLI::NonNegativeNumber);
  cli.add_option("--soldiers", a.soldiers, "Soldiers in the fight")->check(CLI::Range(0, 1000));
  cli.add_option("--zombies", a.zombies, "Zombies in the fight")->check(CLI::Range(0, 1000));
  cli.add_flag("--parked", a.parked, "The cars stand with nobody in them (the baseline)");
}

struct StoreDir {
  std::filesystem::path path;
  StoreDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gunward-bench-cars-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~StoreDir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

void Collect(Engine::GameObject& g, std::vector<Gunward::Vehicle*>& out) {
  if (auto* v = g.GetComponent<Gunward::Vehicle>()) out.push_back(v);
  for (int i = 0; i < g.GetTransform().ChildCount(); ++i)
    Collect(g.GetTransform().Child(i)->GetGameObject(), out);
}

std::vector<Gunward::Vehicle*> Cars() {
  std::vector<Gunward::Vehicle*> cars;
  if (Engine::Scene* scene = Engine::SceneManager::GetActiveScene())
    for (Engine::GameObject* root : scene->Roots())
      if (root) Collect(*root, cars);
  return cars;
}

// The keys of one frame: forward held all along; right for a second and a half, then left.
void Keys(int frame) {
  const bool right = (frame / 90) % 2 == 0;
  Engine::Input::InjectKey('w', true);
  Engine::Input::InjectKey('d', right);
  Engine::Input::InjectKey('a', !right);
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  CLI::App cli{"Cars driven through a fight headless"};
  AddOptions(cli, args);
  CLI11_PARSE(cli, argc, argv);
  Engine::Log::SetEchoLevel(Engine::LogLevel::Warning);
  StoreDir store;
  if (store.path.empty()) {
    std::fprintf(stderr, "bench_cars: cannot create a temporary store directory\n");
    return 1;
  }
  FightWorkload::Setup setup;
  setup.soldiers = args.soldiers;
  setup.zombies = args.zombies;
  FightWorkload::Fight fight(setup, store.path);
  if (!fight.Load()) {
    std::fprintf(stderr, "bench_cars: the fight scene did not load\n");
    return 1;
  }
  // The fight's two cars and two more in the open corners of the yard.
  Content::PlaceCar(Content::CarNames::Pickup, {-38, 0, -24}, 90);
  Content::PlaceCar(Content::CarNames::Saloon, {38, 0, 26}, -90);
  fight.Step();
  std::vector<Gunward::Vehicle*> cars = Cars();
  if (cars.size() != 4) {
    std::fprintf(stderr, "bench_cars: %zu cars in the scene, expected 4\n", cars.size());
    return 1;
  }
  if (!args.parked)
    for (Gunward::Vehicle* v : cars) v->PlayerGetIn();
  int frame = 0;
  for (int i = 0; i < args.warmup; ++i, ++frame) {
    Keys(frame);
    fight.Step();
  }

  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(args.frames));
  uint64_t allocs = 0, newAllocs = 0;
  const Engine::VehicleStepStats wheelsBefore = Engine::Physics::Vehicles();
  double total = 0, speeds = 0;
  for (int i = 0; i < args.frames; ++i, ++frame) {
    Keys(frame);
    fight.GiveInput();
    const uint64_t before = Bench::Allocations(), newBefore = Bench::NewAllocations();
    const auto t0 = std::chrono::steady_clock::now();
    fight.Runtime().Step(FightWorkload::FrameTime);
    const double took =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ms.push_back(took);
    total += took;
    allocs += Bench::Allocations() - before;
    newAllocs += Bench::NewAllocations() - newBefore;
    for (Gunward::Vehicle* v : Cars()) speeds += v->Speed();
  }
  const Engine::VehicleStepStats wheelsAfter = Engine::Physics::Vehicles();

  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  const double frames = args.frames;
  const double wheelMs = (wheelsAfter.seconds - wheelsBefore.seconds) * 1000.0;
  std::printf(
      "cars cars=%zu driven=%s soldiers=%d zombies=%d mean_ms=%.3f p95_ms=%.3f allocs_per_frame=%.2f "
      "new_per_frame=%.2f\n",
      cars.size(), args.parked ? "no" : "yes", fight.Soldiers(), fight.Zombies(), total / frames,
      sorted[sorted.size() * 95 / 100], static_cast<double>(allocs) / frames,
      static_cast<double>(newAllocs) / frames);
  std::printf(
      "  wheels: %.4f ms per frame (%.1f%% of the frame), %.1f sub-steps per frame for the four cars\n",
      wheelMs / frames, total > 0 ? 100.0 * wheelMs / total : 0.0,
      static_cast<double>(wheelsAfter.substeps - wheelsBefore.substeps) / frames);
  std::printf("  mean speed of the cars %.1f m/s; living at end: soldiers=%d zombies=%d player_alive=%s\n",
              speeds / (frames * static_cast<double>(cars.size())), fight.LivingSoldiers(),
              fight.LivingZombies(), fight.PlayerAlive() ? "yes" : "no");
  return 0;
}
