// Replaces the C allocator's entry points with counting wrappers around glibc's own functions, and
// operator new with one that goes through them, so that an allocation is counted exactly once
// whichever way it is made. The executable's definitions win over the C library's for every shared
// library of the process (which also hides them from heaptrack's preloaded hooks: profile a build
// without this file).
#include "alloc_hooks.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<uint64_t> g_count{0};
std::atomic<uint64_t> g_newCount{0};
std::atomic<bool> g_trace{false};
thread_local bool t_tracing = false;

// The call stack of an allocation on standard error, one "module+offset" per frame
// (addr2line -f -C -e MODULE OFFSET names it). Neither backtrace() (once called once) nor dladdr()
// allocates.
void WriteText(const char* text) {
  size_t n = 0;
  while (text[n]) ++n;
  (void)!write(2, text, n);
}
void WriteHex(uintptr_t v) {
  char text[20];
  int d = 0;
  do {
    text[d++] = "0123456789abcdef"[v & 15];
    v >>= 4;
  } while (v);
  char out[24] = {'0', 'x'};
  int len = 2;
  while (d) out[len++] = text[--d];
  out[len] = 0;
  WriteText(out);
}
void Trace() {
  if (t_tracing) return;
  t_tracing = true;
  void* frames[24];
  const int n = backtrace(frames, 24);
  WriteText("allocation:\n");
  for (int i = 2; i < n; ++i) {
    Dl_info info{};
    WriteText("  ");
    if (dladdr(frames[i], &info) && info.dli_fname) {
      WriteText(info.dli_fname);
      WriteText(" ");
      WriteHex(reinterpret_cast<uintptr_t>(frames[i]) - reinterpret_cast<uintptr_t>(info.dli_fbase) - 1);
    } else {
      WriteHex(reinterpret_cast<uintptr_t>(frames[i]));
    }
    WriteText("\n");
  }
  t_tracing = false;
}

void Count() {
  g_count.fetch_add(1, std::memory_order_relaxed);
  if (g_trace.load(std::memory_order_relaxed)) Trace();
}
void CountNew() {
  g_newCount.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

namespace Bench {
uint64_t Allocations() {
  return g_count.load(std::memory_order_relaxed);
}
uint64_t NewAllocations() {
  return g_newCount.load(std::memory_order_relaxed);
}
void TraceAllocations(bool on) {
  if (on) {
    // The first backtrace loads the unwinder, which allocates: pay it before tracing starts.
    void* frame[1];
    backtrace(frame, 1);
  }
  g_trace.store(on, std::memory_order_relaxed);
}
}  // namespace Bench

#if defined(__SANITIZE_ADDRESS__)

namespace Bench {
bool CountsMalloc() {
  return false;
}
}  // namespace Bench

void* operator new(std::size_t n) {
  Count();
  CountNew();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  return ::operator new(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
  Count();
  CountNew();
  const std::size_t al = static_cast<std::size_t>(a);
  if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return ::operator new(n, a);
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
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}

#else

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t n) {
  Count();
  return __libc_malloc(n);
}
void* calloc(size_t count, size_t size) {
  Count();
  return __libc_calloc(count, size);
}
void* realloc(void* p, size_t n) {
  Count();
  return __libc_realloc(p, n);
}
void free(void* p) {
  __libc_free(p);
}
void* memalign(size_t alignment, size_t n) {
  Count();
  return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
  Count();
  return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  Count();
  void* p = __libc_memalign(alignment, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
}  // extern "C"

namespace Bench {
bool CountsMalloc() {
  return true;
}
}  // namespace Bench

// operator new goes through malloc above, which counts it among all allocations.
void* operator new(std::size_t n) {
  CountNew();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  return ::operator new(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
  CountNew();
  if (void* p = memalign(static_cast<std::size_t>(a), n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return ::operator new(n, a);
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
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}

#endif

// The no-throw forms (std::stable_sort's temporary buffer, for one) go through the counting ones, so
// what they hand out is released by the operator delete above, never by the sanitizer's own.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return ::operator new(n, std::nothrow);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(n, a);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return ::operator new(n, a, std::nothrow);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}
