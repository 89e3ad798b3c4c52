// The whole frame of the engine core with 10,000 components (updates, late updates, routines),
// printing milliseconds and heap allocations per frame in the steady state.
#include "common/alloc_hooks.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace {

// The wrap subtracts a whole turn, not a reset to zero: 360 steps to 361 and becomes 1, so after
// its first update the angle stays within 1 to 360.
struct Spinner : Engine::Component {
  float angle = 0;
  void Update() override {
    angle += 1.0f;
    if (angle > 360) angle -= 360;
  }
};

struct Follower : Engine::Component {
  float sum = 0;
  void LateUpdate() override { sum += GetTransform().Position().x; }
};

struct Idle : Engine::Component {};  // no per-frame hooks: the frame never visits it

// Start launches one endless routine. At 1/60 s a frame, a 0.1 s wait spans about six frames, so
// the waiters do their work in bursts, not on each frame.
struct Waiter : Engine::Component {
  int ticks = 0;
  void Start() override { StartCoroutine(Loop()); }
  Engine::Routine Loop() {
    for (;;) {
      co_await Engine::WaitForSeconds{0.1f};
      ++ticks;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  int frames = 600;
  CLI::App cli{"The runtime's frame over 2,500 objects"};
  cli.add_option("--frames", frames, "Frames to measure")->check(CLI::Range(2, 10000000));
  CLI11_PARSE(cli, argc, argv);
  Engine::Runtime runtime;
  const int objects = 2500;
  for (int i = 0; i < objects; ++i) {
    auto* g = Engine::GameObject::Create("obj" + std::to_string(i));
    g->AddComponent<Spinner>();
    g->AddComponent<Follower>();
    g->AddComponent<Idle>();
    // Every tenth object gets a Waiter in place of its second Idle, so each object carries four
    // components: 10,000 in all, 250 of them waiters. The printed count, objects * 4, relies on
    // both branches adding exactly one.
    if (i % 10 == 0)
      g->AddComponent<Waiter>();
    else
      g->AddComponent<Idle>();
  }
  const float dt = 1.0f / 60.0f;
  // At most 60 frames, or half of a short run: --frames 10 warms up for 5.
  int warm = std::min(60, frames / 2);
  for (int i = 0; i < warm; ++i) runtime.Step(dt);
  std::vector<double> ms;
  // Reserved before the allocation counter is read, so that push_back never grows the vector
  // inside the measured loop.
  ms.reserve(static_cast<size_t>(frames));
  uint64_t allocBefore = Bench::Allocations();
  for (int i = 0; i < frames; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    runtime.Step(dt);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  uint64_t allocs = Bench::Allocations() - allocBefore;
  std::sort(ms.begin(), ms.end());
  double mean = 0;
  for (double m : ms) mean += m;
  mean /= static_cast<double>(ms.size());
  // The 95th percentile is read by index from the sorted times: 600 frames give entry 570. The
  // index stays below the size for any count.
  std::printf("frame components=%d mean_ms=%.4f p95_ms=%.4f allocs_per_frame=%.3f\n", objects * 4, mean,
              ms[ms.size() * 95 / 100], static_cast<double>(allocs) / frames);
  return 0;
}
