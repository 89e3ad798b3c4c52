// Free lists by size class under Bullet's aligned allocator; large blocks go straight to malloc.
#include "platform/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstddef>
#include <cstdlib>

namespace Engine::PhysicsDetail {

namespace {

constexpr std::size_t Granule = 16;     // bytes per size class step
constexpr std::size_t ClassCount = 64;  // classes up to 1 KB; larger blocks are not kept
constexpr std::size_t HeaderSize = 16;  // holds the class and keeps the block 16-byte aligned

struct FreeBlock {
  FreeBlock* next;
};

// Per thread and plain data: no lock, and nothing to tear down while Bullet still frees at exit.
thread_local FreeBlock* freeLists[ClassCount];
thread_local std::size_t freeCounts[ClassCount];

void* Allocate(std::size_t size) {
  const std::size_t cls = size == 0 ? 1 : (size + Granule - 1) / Granule;
  if (cls <= ClassCount) {
    FreeBlock*& head = freeLists[cls - 1];
    if (FreeBlock* block = head) {
      head = block->next;
      --freeCounts[cls - 1];
      return block;
    }
  }
  const std::size_t bytes = cls <= ClassCount ? cls * Granule : size;
  auto* raw = static_cast<unsigned char*>(std::malloc(HeaderSize + bytes));
  if (!raw) return nullptr;
  *reinterpret_cast<std::size_t*>(raw) = cls <= ClassCount ? cls : 0;
  return raw + HeaderSize;
}

void Release(void* p) {
  if (!p) return;
  unsigned char* raw = static_cast<unsigned char*>(p) - HeaderSize;
  const std::size_t cls = *reinterpret_cast<std::size_t*>(raw);
  if (cls == 0) {
    std::free(raw);
    return;
  }
  auto* block = static_cast<FreeBlock*>(p);
  block->next = freeLists[cls - 1];
  freeLists[cls - 1] = block;
  ++freeCounts[cls - 1];
}

}  // namespace

void ReserveBulletMemory() {
  for (std::size_t cls = 1; cls <= ClassCount; ++cls) {
    const std::size_t wanted = cls <= 16 ? 64 : 16;  // 64 blocks up to 256 bytes, 16 up to 1 KB
    while (freeCounts[cls - 1] < wanted) {
      auto* raw = static_cast<unsigned char*>(std::malloc(HeaderSize + cls * Granule));
      if (!raw) return;
      *reinterpret_cast<std::size_t*>(raw) = cls;
      Release(raw + HeaderSize);
    }
  }
}

void InstallBulletMemory() {
  static const bool installed = [] {
    btAlignedAllocSetCustom(&Allocate, &Release);
    return true;
  }();
  (void)installed;
}

}  // namespace Engine::PhysicsDetail
