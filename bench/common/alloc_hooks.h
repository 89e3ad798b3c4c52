// Counts every heap allocation of a benchmark program: operator new and the C allocator alike
// (Bullet, Detour and OpenAL allocate through malloc). Link alloc_hooks.cpp into the executable
// itself; under AddressSanitizer only operator new is counted, because the sanitizer owns malloc.
#pragma once

#include <cstdint>

namespace Bench {

// Allocations made so far by any thread, whichever way they were made; each is counted once.
uint64_t Allocations();
// Of those, the ones made through operator new.
uint64_t NewAllocations();
// While on, every counted allocation writes its call stack (raw addresses) to standard error.
void TraceAllocations(bool on);
// Whether malloc, calloc, realloc and the aligned allocators are counted too.
bool CountsMalloc();

}  // namespace Bench
