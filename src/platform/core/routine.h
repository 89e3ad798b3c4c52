// Timed routines: C++20 coroutines started on a component. A routine runs at once up to its first
// wait and is resumed by the frame loop; it stops when its handle is stopped or when the object that
// runs it is disabled or destroyed.
//
//   Engine::Routine Blink() {
//     co_await Engine::WaitForSeconds{0.5f};   // game time
//     co_await Engine::NextFrame{};
//     co_await Engine::WaitUntil{[this] { return ready; }};
//   }
//   RoutineHandle h = StartCoroutine(Blink());
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace Engine {

class Component;

enum class WaitKind : uint8_t { None, NextFrame, GameSeconds, RealSeconds, EndOfFrame, Condition, Child };

struct WaitForSeconds {
  float seconds;
};  // game time; frozen at time scale 0
struct WaitForSecondsRealtime {
  float seconds;
};  // unscaled time
struct NextFrame {};
struct EndOfFrame {};
struct WaitUntil {
  std::function<bool()> condition;
};  // checked once per frame
struct WaitWhile {
  std::function<bool()> condition;
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    WaitKind wait = WaitKind::None;
    double resumeAt = 0;                               // game or real time, by kind
    std::function<bool()> condition;                   // true when the routine may go on
    std::coroutine_handle<promise_type> pendingChild;  // a child to start, consumed by the scheduler

    // Coroutine frames come from per-thread free lists by size class (so a routine started every
    // shot allocates nothing once the level runs); frames past the largest class use the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    std::suspend_always await_transform(WaitForSeconds w);
    std::suspend_always await_transform(WaitForSecondsRealtime w);
    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(EndOfFrame);
    std::suspend_always await_transform(WaitUntil w);
    std::suspend_always await_transform(WaitWhile w);
    // Awaiting another routine runs it on the same component; this one goes on once it ends.
    std::suspend_always await_transform(Routine&& child);
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();

  // Hands the coroutine over to the scheduler.
  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }
  bool Valid() const { return static_cast<bool>(handle_); }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

// Refers to a started routine; stopping an ended routine does nothing.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(uint32_t id, uint32_t generation) : id_(id), generation_(generation) {}
  void Stop();
  bool IsRunning() const;
  explicit operator bool() const { return IsRunning(); }
  uint32_t Id() const { return id_; }
  uint32_t Generation() const { return generation_; }

 private:
  uint32_t id_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace Engine
