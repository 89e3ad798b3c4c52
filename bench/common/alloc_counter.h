// Counts heap allocations of a benchmark program. Include in exactly one .cpp of the program and
// write GUNWARD_COUNT_ALLOCATIONS() at namespace scope there; then read Bench::Allocations().
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

// The replacements below pair malloc with free on purpose; GCC's check cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace Bench {
// An inline variable, so every source that includes the header shares one counter. Its constant
// initialisation means allocations made while other globals are constructed are counted too.
// Relaxed ordering is enough because the tally guards no other memory.
inline std::atomic<uint64_t> g_allocations{0};
// The total only grows, so a caller measures a stretch of code by subtracting a reading taken
// before it from one taken after.
inline uint64_t Allocations() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace Bench

// A macro, because replacements of the global operators may not be inline and need one definition
// in the program. The array forms forward to the single-object forms, so each allocation is
// counted once. A zero-byte request asks malloc for one byte, since malloc(0) may return null. The
// aligned form rounds the size up to a multiple of the alignment for aligned_alloc: 20 bytes at 16
// become 35 / 16 * 16 = 32. Memory from both is released by free.
#define GUNWARD_COUNT_ALLOCATIONS()                                                              \
  void* operator new(std::size_t n) {                                                             \
    Bench::g_allocations.fetch_add(1, std::memory_order_relaxed);                                 \
    if (void* p = std::malloc(n ? n : 1)) return p;                                               \
    throw std::bad_alloc();                                                                       \
  }                                                                                               \
  void* operator new[](std::size_t n) { return ::operator new(n); }                              \
  void* operator new(std::size_t n, std::align_val_t a) {                                         \
    Bench::g_allocations.fetch_add(1, std::memory_order_relaxed);                                 \
    std::size_t al = static_cast<std::size_t>(a);                                                 \
    if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;                       \
    throw std::bad_alloc();                                                                       \
  }                                                                                               \
  void* operator new[](std::size_t n, std::align_val_t a) { return ::operator new(n, a); }       \
  void operator delete(void* p) noexcept { std::free(p); }                                        \
  void operator delete[](void* p) noexcept { std::free(p); }                                      \
  void operator delete(void* p, std::size_t) noexcept { std::free(p); }                           \
  void operator delete[](void* p, std::size_t) noexcept { std::free(p); }                         \
  void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }                      \
  void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }                    \
  void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }         \
  void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
