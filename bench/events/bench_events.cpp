// Measures one call of an event with ten subscribers: nanoseconds per call and heap allocations per
// call (which must be 0). Usage: bench_events [--calls N]
#include "common/alloc_hooks.h"
#include "core/events.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <CLI/CLI.hpp>

namespace {

// Each handler run leaves a trace here, so the total can show that every call reached all the
// subscribers.
struct Listener {
  long long hits = 0;
  void OnCall() { ++hits; }
};

}  // namespace

int main(int argc, char** argv) {
  long long calls = 10'000'000;
  CLI::App cli{"Raising an event with ten subscribers"};
  // The lower bound keeps the divisions by calls away from zero; the upper one keeps (calls + 1) *
  // 10 far inside a long long.
  cli.add_option("--calls", calls, "Events raised")->check(CLI::Range(1LL, 1'000'000'000'000LL));
  CLI11_PARSE(cli, argc, argv);

  constexpr int Subscribers = 10;
  Listener listeners[Subscribers];
  for (Listener& l : listeners) Norvik::Events::PlayerFire.Subscribe(&l, &Listener::OnCall);

  // Raised before both readings, so what only a first call costs stays out of the figures.
  Norvik::Events::PlayerFire.Call();  // warm-up
  long long before = Bench::NewAllocations();
  auto start = std::chrono::steady_clock::now();
  for (long long i = 0; i < calls; ++i) Norvik::Events::PlayerFire.Call();
  auto end = std::chrono::steady_clock::now();
  long long allocations = Bench::NewAllocations() - before;

  double ns = std::chrono::duration<double, std::nano>(end - start).count() / static_cast<double>(calls);
  // The extra one is the warm-up call, which the listeners counted too: 10,000,000 calls give
  // 100,000,010 runs.
  long long expected = (calls + 1) * Subscribers;
  long long got = 0;
  for (const Listener& l : listeners) got += l.hits;

  std::printf("event call, %d subscribers: %.1f ns per call, %.1f ns per handler\n", Subscribers, ns,
              ns / Subscribers);
  // The raw count is printed as well because a few allocations over millions of calls round to
  // 0.000.
  std::printf("heap allocations per call: %.3f (%lld over %lld calls)\n",
              static_cast<double>(allocations) / static_cast<double>(calls), allocations, calls);
  if (got != expected) {
    std::printf("error: %lld handler runs, expected %lld\n", got, expected);
    return 1;
  }
  // A single allocation fails the run, however small the average.
  return allocations == 0 ? 0 : 1;
}
