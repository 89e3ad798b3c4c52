// Economy: saturating counts and all-or-nothing deals over the store.
#include "menu/economy.h"

#include <algorithm>
#include <limits>

namespace Economy {

// Clamps sums to the 32-bit range and stages key changes in a transaction that Commit writes.
// Bounding b first keeps the 64-bit sum itself from overflowing; 2147483640 plus 100 then gives
// 2147483647.
int SaturatingAdd(int a, int64_t b) {
  constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  const int64_t sum = static_cast<int64_t>(a) + std::clamp<int64_t>(b, lo * 2, hi * 2);
  return static_cast<int>(std::clamp<int64_t>(sum, lo, hi));
}

Deal& Deal::Add(const StoredKeys::IntKey& key, int64_t amount) {
  key.Set(t_, SaturatingAdd(key.Get(t_), amount));
  return *this;
}

Deal& Deal::Set(const StoredKeys::IntKey& key, int value) {
  key.Set(t_, value);
  return *this;
}

Deal& Deal::Set(const StoredKeys::TextKey& key, std::string_view value) {
  key.Set(t_, value);
  return *this;
}

bool Deal::Commit() {
  return t_.Commit();
}

// Reads the stored balance, outside any Deal, so amounts staged but not yet committed do not
// count.
bool CanAfford(const StoredKeys::IntKey& currency, int price) {
  return currency.Get() >= price;
}

}  // namespace Economy
