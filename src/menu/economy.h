// Economy: changes of currencies, consumables and statistics that land whole. A purchase or a payout
// stages every key it touches in one store transaction and commits once, so whatever instant the
// process stops, the goods and the price are either both written or neither; counts saturate at the
// 32-bit range instead of wrapping.
#pragma once

#include "platform/store/store.h"
#include "progress/stored_keys.h"

#include <cstdint>
#include <string_view>

namespace Economy {

// a + b clamped to the 32-bit signed range.
int SaturatingAdd(int a, int64_t b);

// One change of several keys. Reads go through the staged values, so adding to a key twice counts
// both.
class Deal {
 public:
  Deal() = default;
  explicit Deal(Engine::KeyValueStore& store) : t_(store) {}
  int Get(const StoredKeys::IntKey& key) const { return key.Get(t_); }
  // key + amount, saturating.
  Deal& Add(const StoredKeys::IntKey& key, int64_t amount);
  // key - amount, saturating (the caller has checked the balance).
  Deal& Take(const StoredKeys::IntKey& key, int64_t amount) { return Add(key, -amount); }
  Deal& Set(const StoredKeys::IntKey& key, int value);
  Deal& Set(const StoredKeys::TextKey& key, std::string_view value);
  // Writes everything at once; false when the store refused (nothing changed, logged by the store).
  bool Commit();

 private:
  Engine::Store::Transaction t_;
};

// Whether the stored balance of a currency covers a price.
bool CanAfford(const StoredKeys::IntKey& currency, int price);

}  // namespace Economy
