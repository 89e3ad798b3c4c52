// What the running process holds, written as one line of figures (for bench_startup --memory).
#pragma once

#include <string>

namespace App {

// Writes "memory rss_mb=... heap_mb=... gpu_texture_mb=... ..." to path: the resident set by kind
// (the heap, anonymous mappings, the GL driver's libraries, other files, shared memory), the C
// allocator's arenas, what the game has handed the GPU and the sound clips' PCM. False (and a line
// on standard error) when the file cannot be written.
bool WriteMemoryReport(const std::string& path);

}  // namespace App
