// The level's interface in a fight of 30 soldiers and 20 zombies, headless: the time and heap
// allocations of one frame of the interface's own work (every active component of the HUD and
// panel canvases: radar placement, crosshair, counters and their texts, key shortcuts), and of the
// event system's pointer pass over the canvases, both measured between the fight's frames.
//
//   bench_hud [--frames N] [--warmup N] [--repeat N]
#include "common/alloc_hooks.h"
#include "content/hud/level_interface.h"
#include "fight/fight_workload.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/ui/event_system.h"
#include "ui/radar.h"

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
  int frames = 300;
  int warmup = 120;
  int repeat = 20;  // interface passes timed per fight frame
};

// The lower limit of 1 on --frames and --repeat keeps their product above zero, which main divides
// by. Warmup may be zero.
void AddOptions(CLI::App& cli, Args& a) {
  cli.add_option("--frames", a.frames, "Fight frames to measure")->check(CLI::Range(1, 10000000));
  cli.add_option("--warmup", a.warmup, "Frames run before measuring")->check(CLI::NonNegativeNumber);
  cli.add_option("--repeat", a.repeat, "Interface passes timed per fight frame")
      ->check(CLI::Range(1, 100000));
}

// Owns a fresh temporary directory for the fight's store. mkdtemp fills in the XXXXXX in place; if
// it fails, path stays empty, which main tests before going on and the destructor tests before
// removing anything.
struct StoreDir {
  std::filesystem::path path;
  StoreDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gunward-bench-hud-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~StoreDir() {
    // With an error code, remove_all reports a filesystem failure there instead of throwing out of
    // the destructor.
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

// Every active, enabled component below an object.
void Collect(Engine::Transform& t, std::vector<Engine::Component*>& out) {
  Engine::GameObject& g = t.GetGameObject();
  // An inactive object ends the walk for its whole subtree, so a closed panel adds nothing to the
  // list.
  if (!g.ActiveInHierarchy()) return;
  std::vector<Engine::Component*> here;
  g.GetComponents<Engine::Component>(here);
  for (Engine::Component* c : here)
    if (c->Enabled()) out.push_back(c);
  for (int i = 0; i < t.ChildCount(); ++i) Collect(*t.Child(i), out);
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  CLI::App cli{"The level interface drawn over the fight"};
  AddOptions(cli, args);
  CLI11_PARSE(cli, argc, argv);
  Engine::Log::SetEchoLevel(Engine::LogLevel::Warning);
  // Declared before the fight, so it is destroyed after it: the fight's destructor closes the
  // store first, and only then is the directory removed.
  StoreDir store;
  if (store.path.empty()) return 1;
  FightWorkload::Setup setup;
  FightWorkload::Fight fight(setup, store.path);
  if (!fight.Load()) {
    std::fprintf(stderr, "bench_hud: the fight did not load\n");
    return 1;
  }
  for (int i = 0; i < args.warmup; ++i) fight.Step();
  std::vector<Engine::Component*> components;
  components.reserve(512);
  double uiSeconds = 0, eventSeconds = 0;
  uint64_t uiAllocations = 0, eventAllocations = 0;
  size_t componentCount = 0, markers = 0;
  for (int f = 0; f < args.frames; ++f) {
    fight.Step();
    // The list is gathered anew after each step, because a step may switch objects on or off or
    // destroy them, which would leave old pointers dangling. clear keeps the capacity, and the
    // gathering comes before the first counter is read, so its cost is not measured.
    components.clear();
    for (const char* root : {Content::InterfaceNames::Hud, Content::InterfaceNames::Panels})
      if (Engine::GameObject* g = Engine::GameObject::Find(root)) Collect(g->GetTransform(), components);
    componentCount = components.size();
    if (auto* radar = Gunward::UI::Radar::GetInstance()) markers = radar->RadarableObjects().size();
    const uint64_t a0 = Bench::Allocations();
    const auto t0 = std::chrono::steady_clock::now();
    // The fight does not step between these repeats: they run on the state one frame left behind,
    // and lengthen the timed span well beyond a single short pass.
    for (int r = 0; r < args.repeat; ++r)
      for (Engine::Component* c : components) {
        c->Update();
        c->LateUpdate();
      }
    const auto t1 = std::chrono::steady_clock::now();
    // This reading closes the interface's count and opens the event system's, just as t1 does for
    // the times.
    const uint64_t a1 = Bench::Allocations();
    if (Engine::EventSystem* events = Engine::EventSystem::Current())
      for (int r = 0; r < args.repeat; ++r) events->Process();
    const auto t2 = std::chrono::steady_clock::now();
    uiAllocations += a1 - a0;
    eventAllocations += Bench::Allocations() - a1;
    uiSeconds += std::chrono::duration<double>(t1 - t0).count();
    eventSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  // The printed "per frame" figures are per pass: 300 frames of 20 repeats give 6000 passes, so 3
  // s in total prints as 0.5 ms. The cast comes before the multiplication because the largest
  // allowed options would overflow an int.
  const double passes = static_cast<double>(args.frames) * args.repeat;
  // Both counts are those of the last measured frame, not averages.
  std::printf("interface components per frame: %zu (radar markers %zu)\n", componentCount, markers);
  std::printf("interface work: %.4f ms per frame, %.2f allocations per frame\n", uiSeconds / passes * 1000,
              static_cast<double>(uiAllocations) / passes);
  std::printf("event system pass: %.4f ms per frame, %.2f allocations per frame\n",
              eventSeconds / passes * 1000, static_cast<double>(eventAllocations) / passes);
  std::printf("fight: %d soldiers, %d zombies present, player %s\n", fight.Soldiers(), fight.Zombies(),
              fight.PlayerAlive() ? "alive" : "dead");
  return 0;
}
