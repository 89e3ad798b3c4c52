// Script: a pilot's plan written as a coroutine that runs one step per frame. `co_await NextFrame{}`
// hands the frame back; `co_await Other()` runs another script to its end first. The pilot resumes
// the script once per Think, so a long plan (the menu's round from the gift to the level list) reads
// top to bottom instead of as a state machine.
//
//   Script Buy() { if (!hands.Press(path, error)) co_return; co_await NextFrame{}; ... }
//   Script plan = Round();  plan.Resume();  // each frame, until plan.Done()
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace Gunward::Autopilot {

class Script {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    std::coroutine_handle<> parent;  // the script awaiting this one; resumed when it ends
    Handle* waiting = nullptr;       // the root's slot for the innermost script waiting a frame

    Script get_return_object() { return Script(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    auto final_suspend() noexcept {
      struct Back {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept {
          std::coroutine_handle<> p = h.promise().parent;
          return p ? p : std::noop_coroutine();
        }
        void await_resume() noexcept {}
      };
      return Back{};
    }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }  // game code throws nothing
  };

  // Waits for the next frame (the next Resume).
  struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle h) const noexcept {
      if (h.promise().waiting) *h.promise().waiting = h;
    }
    void await_resume() const noexcept {}
  };

  Script() = default;
  Script(Script&& o) noexcept
      : handle_(std::exchange(o.handle_, {})), waiting_(std::exchange(o.waiting_, {})) {}
  Script& operator=(Script&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
      waiting_ = std::exchange(o.waiting_, {});
    }
    return *this;
  }
  Script(const Script&) = delete;
  ~Script() {
    if (handle_) handle_.destroy();
  }

  // Runs the script (or the child it waits in) up to its next frame wait or its end.
  void Resume() {
    if (!handle_ || handle_.done()) return;
    Handle at = waiting_ ? waiting_ : handle_;
    waiting_ = {};
    handle_.promise().waiting = &waiting_;
    at.resume();
  }
  bool Done() const { return !handle_ || handle_.done(); }
  bool Valid() const { return static_cast<bool>(handle_); }

  // Awaiting a script runs it as a child: it shares the root's frame slot and hands control back to
  // the awaiting script when it ends.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
    handle_.promise().parent = parent;
    handle_.promise().waiting = parent.promise().waiting;
    return handle_;
  }
  void await_resume() const noexcept {}

 private:
  explicit Script(Handle h) : handle_(h) {}
  Handle handle_;
  Handle waiting_;  // the innermost script suspended on a frame wait (root only)
};

}  // namespace Gunward::Autopilot
