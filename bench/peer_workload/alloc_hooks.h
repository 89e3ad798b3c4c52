// Counts every heap allocation of the benchmark program: operator new and the C allocator alike
// (Bullet and Detour allocate through malloc). Under AddressSanitizer only operator new is counted,
// because the sanitizer owns malloc there.
#pragma once

#include <cstdint>

namespace PeerBench {

// Allocations made so far by any thread.
uint64_t Allocations();
// Whether malloc, calloc, realloc and the aligned allocators are counted too.
bool CountsMalloc();

}  // namespace PeerBench
