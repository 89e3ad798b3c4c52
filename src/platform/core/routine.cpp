// The routine scheduler: slots with generations, resumed once per frame (or at the end of it).
#include "platform/core/routine.h"

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime_impl.h"
#include "platform/core/runtime_internal.h"

#include <algorithm>
#include <exception>
#include <new>

namespace Engine {

// ---- promise ----

namespace {

// Freed coroutine frames kept for the next routine of the same size class. Routines are started
// and ended every few frames (weapon cooldowns, delayed actions), so after the first second of a
// level every frame comes from here. The lists are plain per-thread data with no destructor, so a
// frame freed late in the program's exit still has somewhere to go; what they hold at exit is left
// to the process. A frame freed on another thread than the one that made it joins that thread's
// lists, which is harmless. Under AddressSanitizer frames go to the heap, so that a use after the
// end of a routine is still caught.
constexpr std::size_t FrameGranule = 64;  // bytes per size class step
constexpr std::size_t FrameClasses = 16;  // frames up to 1 KiB are pooled
constexpr std::size_t FramesPerBlock = 16;

struct FreeFrame {
  FreeFrame* next;
};
thread_local FreeFrame* t_freeFrames[FrameClasses] = {};

bool PooledFrame(std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
  (void)size;
  return false;
#else
  return size > 0 && size <= FrameGranule * FrameClasses;
#endif
}

std::size_t FrameClass(std::size_t size) {
  return (size - 1) / FrameGranule;
}

}  // namespace

void Internal::ReserveRoutineFrames(std::size_t perClass) {
  if (!PooledFrame(FrameGranule)) return;
  for (std::size_t c = 0; c < FrameClasses; ++c) {
    const std::size_t frameSize = (c + 1) * FrameGranule;
    // The common routines (delays, cooldowns) are small; larger frames get a quarter as many.
    const std::size_t wanted = frameSize <= 256 ? perClass : std::max<std::size_t>(8, perClass / 4);
    std::size_t have = 0;
    for (FreeFrame* f = t_freeFrames[c]; f && have < wanted; f = f->next) ++have;
    if (have >= wanted) continue;
    const std::size_t more = wanted - have;
    auto* block = static_cast<unsigned char*>(::operator new(frameSize* more));
    for (std::size_t i = more; i-- > 0;) {
      auto* f = reinterpret_cast<FreeFrame*>(block + i * frameSize);
      f->next = t_freeFrames[c];
      t_freeFrames[c] = f;
    }
  }
}

void* Routine::promise_type::operator new(std::size_t size) {
  if (!PooledFrame(size)) return ::operator new(size);
  const std::size_t c = FrameClass(size);
  if (!t_freeFrames[c]) {
    // A dry list takes frames sixteen at a time, so a fight whose number of routines alive at once
    // keeps climbing allocates once per sixteen more, not for each one.
    const std::size_t frameSize = (c + 1) * FrameGranule;
    auto* block = static_cast<unsigned char*>(::operator new(frameSize* FramesPerBlock));
    for (std::size_t i = FramesPerBlock; i-- > 0;) {
      auto* f = reinterpret_cast<FreeFrame*>(block + i * frameSize);
      f->next = t_freeFrames[c];
      t_freeFrames[c] = f;
    }
  }
  FreeFrame* f = t_freeFrames[c];
  t_freeFrames[c] = f->next;
  return f;
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  if (!PooledFrame(size)) {
    ::operator delete(frame, size);
    return;
  }
  const std::size_t c = FrameClass(size);
  auto* f = static_cast<FreeFrame*>(frame);
  f->next = t_freeFrames[c];
  t_freeFrames[c] = f;
}

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Exception(std::string("Routine ended by an exception: ") + e.what());
  } catch (...) {
    Log::Exception("Routine ended by an unknown exception");
  }
}

std::suspend_always Routine::promise_type::await_transform(WaitForSeconds w) {
  wait = WaitKind::GameSeconds;
  resumeAt = RT().gameTime + static_cast<double>(w.seconds);
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
  wait = WaitKind::RealSeconds;
  resumeAt = RT().unscaledTime + static_cast<double>(w.seconds);
  return {};
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
  wait = WaitKind::NextFrame;
  return {};
}

std::suspend_always Routine::promise_type::await_transform(EndOfFrame) {
  wait = WaitKind::EndOfFrame;
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
  wait = WaitKind::Condition;
  condition = std::move(w.condition);
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitWhile w) {
  wait = WaitKind::Condition;
  condition = [c = std::move(w.condition)] { return !c(); };
  return {};
}

std::suspend_always Routine::promise_type::await_transform(Routine&& child) {
  wait = WaitKind::Child;
  pendingChild = child.Release();
  return {};
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

// ---- handles ----

void RoutineHandle::Stop() {
  if (!Runtime::Exists() || id_ == 0) return;
  auto& r = RT();
  if (id_ < r.routines.size() && r.routines[id_].active && r.routines[id_].generation == generation_)
    r.StopRoutine(id_);
}

bool RoutineHandle::IsRunning() const {
  if (!Runtime::Exists() || id_ == 0) return false;
  auto& r = RT();
  return id_ < r.routines.size() && r.routines[id_].active && r.routines[id_].generation == generation_ &&
         !r.routines[id_].stopRequested;
}

// ---- scheduler ----

namespace {
// Where in time a routine suspended: frame x 2, +1 in the end-of-frame pass; between frames it
// counts as the end of the previous frame, so the next frame resumes it.
int64_t Phase(const Runtime::Impl& r, bool endOfFrame) {
  int64_t f = static_cast<int64_t>(r.frameCount) * 2;
  if (!r.inFrame) return f - 1;
  return f + (endOfFrame ? 1 : 0);
}
bool g_inEndOfFrame = false;
}  // namespace

uint32_t Runtime::Impl::StartRoutine(Component& owner, Routine::Handle h, uint32_t parent) {
  uint32_t idx;
  if (!freeRoutines.empty()) {
    idx = freeRoutines.back();
    freeRoutines.pop_back();
  } else {
    idx = static_cast<uint32_t>(routines.size());
    routines.emplace_back();
  }
  RoutineSlot& s = routines[idx];
  uint32_t gen = s.generation + 1;
  s = RoutineSlot{};
  s.handle = h;
  s.owner = Handle<Component>(&owner);
  s.generation = gen == 0 ? 1 : gen;
  s.parent = parent;
  s.active = true;
  ++owner.routineCount_;
  routineOrder.push_back(idx);
  routineOrderGen.push_back(s.generation);
  ResumeSlot(idx);
  return idx;
}

void Runtime::Impl::ResumeSlot(uint32_t idx) {
  for (;;) {
    routines[idx].running = true;
    Routine::Handle h = routines[idx].handle;
    h.resume();
    RoutineSlot& s = routines[idx];  // re-read: child routines may have grown the table
    s.running = false;
    if (s.stopRequested || h.done()) {
      FinishSlot(idx);
      return;
    }
    auto& p = h.promise();
    s.suspendedPhase = Phase(*this, g_inEndOfFrame);
    if (p.wait != WaitKind::Child || !p.pendingChild) return;
    Routine::Handle childHandle = p.pendingChild;
    p.pendingChild = {};
    Component* owner = s.owner.Get();
    if (!owner) {
      childHandle.destroy();
      FinishSlot(idx);
      return;
    }
    routines[idx].child = 1u << 31;  // marks "child being started"
    uint32_t c = StartRoutine(*owner, childHandle, idx);
    if (!routines[idx].active) return;
    if (routines[idx].child == 0) continue;  // the child ended at once: go on now
    routines[idx].child = c;
    if (!routines[c].active || routines[c].parent != idx) {
      routines[idx].child = 0;
      continue;
    }
    return;
  }
}

void Runtime::Impl::FinishSlot(uint32_t idx) {
  RoutineSlot& s = routines[idx];
  if (!s.active) return;
  if (s.running) {
    s.stopRequested = true;
    return;
  }
  Routine::Handle h = s.handle;
  uint32_t parent = s.parent;
  uint32_t child = s.child;
  s.active = false;
  s.handle = {};
  ++s.generation;
  if (s.generation == 0) s.generation = 1;
  if (Component* owner = s.owner.Get()) --owner->routineCount_;
  s.owner.Reset();
  freeRoutines.push_back(idx);
  if (h) h.destroy();
  if (child && child != (1u << 31) && child < routines.size()) StopRoutine(child);
  if (parent && parent < routines.size() && routines[parent].active) {
    RoutineSlot& p = routines[parent];
    if (p.child == idx || p.child == (1u << 31)) p.child = 0;
  }
}

void Runtime::Impl::StopRoutine(uint32_t idx) {
  FinishSlot(idx);
}

void Runtime::Impl::ResumeRoutines(bool endOfFrame) {
  g_inEndOfFrame = endOfFrame;
  const int64_t now = Phase(*this, endOfFrame);
  size_t n = routineOrder.size();
  for (size_t i = 0; i < n; ++i) {
    uint32_t idx = routineOrder[i];
    RoutineSlot& s = routines[idx];
    if (!s.active || s.generation != routineOrderGen[i] || s.running) continue;
    if (endOfFrame ? s.suspendedPhase >= now : s.suspendedPhase >= now - (now & 1)) continue;
    Component* owner = s.owner.Get();
    if (!owner) {
      FinishSlot(idx);
      continue;
    }
    auto& p = s.handle.promise();
    bool go = false;
    switch (p.wait) {
      case WaitKind::EndOfFrame:
        go = endOfFrame;
        break;
      case WaitKind::None:
      case WaitKind::NextFrame:
        go = !endOfFrame;
        break;
      case WaitKind::GameSeconds:
        go = !endOfFrame && gameTime + 1e-6 >= p.resumeAt;
        break;
      case WaitKind::RealSeconds:
        go = !endOfFrame && unscaledTime + 1e-6 >= p.resumeAt;
        break;
      case WaitKind::Condition:
        go = !endOfFrame && (!p.condition || p.condition());
        break;
      case WaitKind::Child:
        go = !endOfFrame && s.child == 0;
        break;
    }
    if (!go) continue;
    if (!routines[idx].active) continue;  // a condition may have stopped it
    p.wait = WaitKind::None;
    ResumeSlot(idx);
  }
  // Drop ended entries from the order list.
  size_t w = 0;
  for (size_t i = 0; i < routineOrder.size(); ++i) {
    uint32_t idx = routineOrder[i];
    if (!routines[idx].active || routines[idx].generation != routineOrderGen[i]) continue;
    routineOrder[w] = idx;
    routineOrderGen[w] = routineOrderGen[i];
    ++w;
  }
  routineOrder.resize(w);
  routineOrderGen.resize(w);
  g_inEndOfFrame = false;
}

namespace Internal {

void StopRoutinesOf(Component& c) {
  if (c.routineCount_ == 0 || !Runtime::Exists()) return;
  auto& r = RT();
  for (uint32_t i = 1; i < r.routines.size() && c.routineCount_ > 0; ++i) {
    RoutineSlot& s = r.routines[i];
    if (s.active && s.owner.Get() == &c) r.StopRoutine(i);
  }
}

}  // namespace Internal
}  // namespace Engine
