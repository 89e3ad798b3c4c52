// Economy: saturating counts and all-or-nothing deals over the store.
#include "menu/economy.h"

#include <algorithm>
#include <limits>

namespace Economy {

int SaturatingAdd(int a, int64_t b) {
  const int64_t sum =
      static_cast<int64_t>(a) + std::clamp<int64_t>(b, std::numeric_limits<int32_t>::min() * 2LL,
                                                    std::numeric_limits<int32_t>::max() * 2LL);
  return static_cast<int>(
      std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

Deal& Deal::Add(std::string_view key, int64_t amount) {
  t_.SetInt(key, SaturatingAdd(t_.GetInt(key), amount));
  return *this;
}

Deal& Deal::Set(std::string_view key, int value) {
  t_.SetInt(key, value);
  return *this;
}

Deal& Deal::SetText(std::string_view key, std::string_view value) {
  t_.SetString(key, value);
  return *this;
}

bool Deal::Commit() {
  return t_.Commit();
}

bool CanAfford(std::string_view currency, int price) {
  return Engine::Store::GetInt(currency) >= price;
}

}  // namespace Economy
