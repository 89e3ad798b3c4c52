// Reads of integers and floats are cheap enough for every frame: hash lookups that allocate nothing.
// This binary counts heap allocations through a replaced global operator new.
#include "platform/store/store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
}

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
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

namespace {
namespace fs = std::filesystem;

TEST(StoreReads, IntFloatAndPresenceReadsAllocateNothing) {
  std::string pattern = (fs::temp_directory_path() / "gunward-reads-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  {
    auto s = Engine::KeyValueStore::Open(pattern);
    s->SetInt("a rather long key name that no small-string buffer holds", 3);
    s->SetFloat("TouchS", 0.5f);
    s->SetString("Weapon", "AK");
    long before = allocations.load();
    long sum = 0;
    for (int i = 0; i < 1000; ++i) {
      sum += s->GetInt("a rather long key name that no small-string buffer holds");
      sum += static_cast<long>(s->GetFloat("TouchS") * 2);
      sum += s->HasKey("missing key that is also rather long for the buffer") ? 1 : 0;
      sum += s->GetInt("Weapon", 1);  // wrong type: the default
    }
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_EQ(sum, 5000);
    // Updating an existing key reuses its cache entry.
    before = allocations.load();
    for (int i = 0; i < 10; ++i) s->SetInt("a rather long key name that no small-string buffer holds", i);
    EXPECT_EQ(allocations.load() - before, 0);
  }
  fs::remove_all(pattern);
}

}  // namespace
