// SQLite's heap: free lists by size class, so that a write while playing (a counter on a kill)
// reuses memory instead of reaching the C allocator.
#include "platform/store/store_memory.h"

#include "platform/core/log.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Engine::StoreDetail {

namespace {

// Classes are powers of two from 16 bytes to 64 KB (SQLite's pages, records, statement registers);
// larger blocks go straight to malloc and back.
constexpr int ClassCount = 13;
constexpr std::size_t SmallestBlock = 16;
constexpr std::size_t LargestBlock = SmallestBlock << (ClassCount - 1);
constexpr std::size_t HeaderSize = 16;  // the block's size; keeps the block 16-byte aligned

struct FreeBlock {
  FreeBlock* next;
};

struct Heap {
  std::mutex mutex;  // the store may be used from a worker thread; never contended in a frame
  FreeBlock* lists[ClassCount] = {};
  int counts[ClassCount] = {};
};

Heap& TheHeap() {
  static Heap* heap = new Heap();  // outlives every connection, even those closed at exit
  return *heap;
}

int ClassOf(std::size_t size) {
  int cls = 0;
  std::size_t block = SmallestBlock;
  while (block < size) {
    block <<= 1;
    ++cls;
  }
  return cls;
}

std::size_t& SizeField(void* block) {
  return *reinterpret_cast<std::size_t*>(static_cast<unsigned char*>(block) - HeaderSize);
}

void* RawBlock(std::size_t bytes) {
  auto* raw = static_cast<unsigned char*>(std::malloc(HeaderSize + bytes));
  if (!raw) return nullptr;
  *reinterpret_cast<std::size_t*>(raw) = bytes;
  return raw + HeaderSize;
}

void* Malloc(int n) {
  if (n <= 0) return nullptr;
  const auto size = static_cast<std::size_t>(n);
  if (size > LargestBlock) return RawBlock(size);
  const int cls = ClassOf(size);
  Heap& heap = TheHeap();
  {
    std::lock_guard lock(heap.mutex);
    if (FreeBlock* block = heap.lists[cls]) {
      heap.lists[cls] = block->next;
      --heap.counts[cls];
      return block;
    }
  }
  return RawBlock(SmallestBlock << cls);
}

void Free(void* p) {
  if (!p) return;
  const std::size_t bytes = SizeField(p);
  if (bytes > LargestBlock) {
    std::free(static_cast<unsigned char*>(p) - HeaderSize);
    return;
  }
  const int cls = ClassOf(bytes);
  Heap& heap = TheHeap();
  std::lock_guard lock(heap.mutex);
  auto* block = static_cast<FreeBlock*>(p);
  block->next = heap.lists[cls];
  heap.lists[cls] = block;
  ++heap.counts[cls];
}

int Size(void* p) {
  return p ? static_cast<int>(SizeField(p)) : 0;
}

void* Realloc(void* p, int n) {
  if (!p) return Malloc(n);
  if (n <= 0) {
    Free(p);
    return nullptr;
  }
  const std::size_t have = SizeField(p);
  if (static_cast<std::size_t>(n) <= have) return p;
  void* grown = Malloc(n);
  if (!grown) return nullptr;
  std::memcpy(grown, p, have);
  Free(p);
  return grown;
}

int Roundup(int n) {
  if (n <= 0) return 0;
  const auto size = static_cast<std::size_t>(n);
  return size > LargestBlock ? n : static_cast<int>(SmallestBlock << ClassOf(size));
}

int Init(void*) {
  return SQLITE_OK;
}
void Shutdown(void*) {}

bool installed = false;

}  // namespace

void InstallStoreMemory() {
  static const bool once = [] {
    static const sqlite3_mem_methods methods = {Malloc,  Free, Realloc,  Size,
                                                Roundup, Init, Shutdown, nullptr};
    // Only possible before SQLite's first use; a process that used it earlier (a test's own file
    // system layer) keeps SQLite's own heap.
    installed = sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
    if (!installed) Log::Info("Store: SQLite was in use before the store opened; it keeps its own heap");
    return true;
  }();
  (void)once;
}

void ReserveStoreMemory() {
  if (!installed) return;
  Heap& heap = TheHeap();
  for (int cls = 0; cls < ClassCount; ++cls) {
    const std::size_t bytes = SmallestBlock << cls;
    // 32 blocks up to 1 KB, 8 up to 8 KB (pages), 2 above (the journal's index).
    const int wanted = bytes <= 1024 ? 32 : bytes <= 8192 ? 8 : 2;
    for (;;) {
      {
        std::lock_guard lock(heap.mutex);
        if (heap.counts[cls] >= wanted) break;
      }
      void* block = RawBlock(bytes);
      if (!block) return;
      Free(block);
    }
  }
}

}  // namespace Engine::StoreDetail
