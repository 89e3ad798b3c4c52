// Measures one call of an event with ten subscribers: nanoseconds per call and heap allocations per
// call (which must be 0). Usage: bench_events [--calls N]
#include "core/events.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
std::atomic<long long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

struct Listener {
  long long hits = 0;
  void OnCall() { ++hits; }
};

}  // namespace

int main(int argc, char** argv) {
  long long calls = 10'000'000;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--calls") == 0) calls = std::atoll(argv[i + 1]);
  if (calls <= 0) calls = 1;

  constexpr int Subscribers = 10;
  Listener listeners[Subscribers];
  for (Listener& l : listeners) Norvik::Events::PlayerFire.Subscribe(&l, &Listener::OnCall);

  Norvik::Events::PlayerFire.Call();  // warm-up
  long long before = g_allocations.load();
  auto start = std::chrono::steady_clock::now();
  for (long long i = 0; i < calls; ++i) Norvik::Events::PlayerFire.Call();
  auto end = std::chrono::steady_clock::now();
  long long allocations = g_allocations.load() - before;

  double ns = std::chrono::duration<double, std::nano>(end - start).count() / static_cast<double>(calls);
  long long expected = (calls + 1) * Subscribers;
  long long got = 0;
  for (const Listener& l : listeners) got += l.hits;

  std::printf("event call, %d subscribers: %.1f ns per call, %.1f ns per handler\n", Subscribers, ns,
              ns / Subscribers);
  std::printf("heap allocations per call: %.3f (%lld over %lld calls)\n",
              static_cast<double>(allocations) / static_cast<double>(calls), allocations, calls);
  if (got != expected) {
    std::printf("error: %lld handler runs, expected %lld\n", got, expected);
    return 1;
  }
  return allocations == 0 ? 0 : 1;
}
