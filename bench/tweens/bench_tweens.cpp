// Tween phase benchmark: 400 lone tweens (moves, rotations, scales, values) and 50 looping
// sequences of two steps each, 500 tweens running at once on 450 objects. Prints milliseconds and
// heap allocations per frame, counted by the replaced global operator new of this program.
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/tween/tween.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
// Both allocating forms of operator new add to this. The benchmark uses only differences between
// two readings, so whatever start-up allocated does not count.
std::atomic<long long> allocations{0};
}

// The replacements pair new with malloc and delete with free; optimised builds inline them and GCC
// then reports the pairing it can no longer see as a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  // A request for zero bytes asks malloc for one, because malloc(0) may return null, and that
  // would be thrown here as bad_alloc.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  // Forwards to the single form, which does the counting, so an array allocation is counted once.
  return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept {
  return operator new(size, t);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

int main(int argc, char** argv) {
  CLI::App app{"Tween phase benchmark"};
  int frames = 2000;
  app.add_option("--frames", frames, "frames to measure")->check(CLI::PositiveNumber);
  CLI11_PARSE(app, argc, argv);

  using namespace Engine;
  const float dt = 1.0f / 60.0f;
  Runtime runtime;
  Tweens::Init();

  // Sized once and never resized: the value tweens below keep raw pointers to its elements, and a
  // reallocation would leave them dangling.
  std::vector<float> values(100, 0.f);
  int lone = 0;
  for (int i = 0; i < 300; ++i) {
    GameObject* go = GameObject::Create("Tweened");
    Transform& t = go->GetTransform();
    Tween tw;
    // Splits the 300 objects evenly, 100 of each kind. For example i = 4 gives 4 % 3 = 1, a
    // rotation to (0, 4, 10).
    switch (i % 3) {
      case 0:
        // Durations run from 0.5 s (i % 7 = 0) to 1.1 s (i % 7 = 6), so the moves do not all reach
        // their ends in the same frame.
        tw = Tweens::Move(t, {float(i % 17), 1, float(i % 5)}, 0.5f + (i % 7) * 0.1f);
        break;
      case 1:
        tw = Tweens::Rotate(t, Vec3(0, float(i % 360), 10), 0.7f);
        break;
      default:
        tw = Tweens::Scale(t, 1.5f, 0.4f);
        break;
    }
    // Steps through the ease values 0 to 30, so the measured cost is a mix of curves and not that
    // of a single one.
    tw.SetLoops(-1, LoopType::Yoyo).SetEase(static_cast<Ease>(i % 31));
    ++lone;
  }
  for (size_t i = 0; i < values.size(); ++i) {
    float* v = &values[i];
    // The lambdas copy the pointer v, not a reference to it, since v itself ends with each pass of
    // the loop.
    Tweens::To([v] { return *v; }, [v](float x) { *v = x; }, 10.f, 0.3f).SetLoops(-1, LoopType::Restart);
    ++lone;
  }
  int callbacks = 0;
  for (int i = 0; i < 50; ++i) {
    GameObject* go = GameObject::Create("Sequenced", i % 2 == 0);
    Transform& t = go->GetTransform();
    Sequence s = Tweens::CreateSequence();
    // One pass lasts 0.25 + 0.25 = 0.5 s, with the callback appended after both steps. The
    // callback refers to the local counter, which must outlive the sequences.
    s.Append(Tweens::MoveLocal(t, {1, 2, 3}, 0.25f))
        .Append(Tweens::ScaleX(t, 2, 0.25f))
        .AppendCallback([&callbacks] { ++callbacks; });
    s.SetLoops(-1, LoopType::Yoyo);
  }

  // Warm up: every tween has started and the lists have settled.
  for (int i = 0; i < 60; ++i) {
    // Uses the same order and step as the measured loop; 60 steps of 1/60 s make about one
    // simulated second.
    runtime.Step(dt);
    Tweens::Update(dt, dt);
  }

  using Clock = std::chrono::steady_clock;
  Clock::duration tweenTime{}, frameTime{};
  long long tweenAllocs = 0, frameAllocs = 0;
  for (int f = 0; f < frames; ++f) {
    // Clock and counter are read at the same three points: 0 to 2 spans the whole frame, 1 to 2
    // the tween update alone.
    long long a0 = allocations.load();
    auto t0 = Clock::now();
    runtime.Step(dt);
    auto t1 = Clock::now();
    long long a1 = allocations.load();
    Tweens::Update(dt, dt);
    auto t2 = Clock::now();
    long long a2 = allocations.load();
    frameTime += t2 - t0;
    tweenTime += t2 - t1;
    frameAllocs += a2 - a0;
    tweenAllocs += a2 - a1;
  }
  // Averages over all measured frames; the option's PositiveNumber check keeps the divisor above
  // zero.
  auto ms = [&](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count() / frames; };
  std::printf("tweens running: %d lone + 100 in 50 sequences, %d active roots\n", lone,
              Tweens::ActiveCount());
  std::printf("frames measured: %d\n", frames);
  std::printf("tween phase: %.4f ms/frame, %.2f allocations/frame\n", ms(tweenTime),
              double(tweenAllocs) / frames);
  std::printf("whole frame (core runtime + tweens): %.4f ms/frame, %.2f allocations/frame\n", ms(frameTime),
              double(frameAllocs) / frames);
  std::printf("sequence loop callbacks: %d\n", callbacks);
  // Must run before main returns, while values and callbacks, which the tweens' lambdas point
  // into, still exist.
  Tweens::Reset();
  // The exit code checks allocations only: a single one in the tween phase over all measured
  // frames makes the run fail, while the times are just printed.
  return tweenAllocs == 0 ? 0 : 1;
}
