// The shop's view of the nine weapons, in catalogue order: tag, price, the keys of ownership, scope
// and skin, and the skin's price. Index 0 (MP5) is owned from the start and has no scope choice;
// M416 (3) has none either.
#pragma once

#include "platform/store/store.h"

#include <array>

namespace Shop {

struct WeaponEntry {
  const char* tag;       // the weapon's object tag ("AK47")
  const char* ownedKey;  // "buyak"; null for the starting weapon
  int price;             // cash; 0 for the starting weapon
  const char* scopeKey;  // "akscope"; null without a scope choice
  const char* scope0;    // what scope choice 0 and 1 are ("Red dot", "4x", "6x")
  const char* scope1;
  const char* skinOwnedKey;    // "AKSkin1"
  const char* skinAppliedKey;  // "weaponskinsAk47"
  int skinPrice;               // cash
};

inline constexpr int WeaponCount = 9;

inline constexpr std::array<WeaponEntry, WeaponCount> Weapons{{
    {"MP5", nullptr, 0, nullptr, nullptr, nullptr, "MP5Skin1", "weaponskinsMP5", 1000},
    {"AK47", "buyak", 5000, "akscope", "Red dot", "4x", "AKSkin1", "weaponskinsAk47", 1500},
    {"ScarL", "buyscarl", 8000, "scarscope", "Red dot", "4x", "ScarlSkin1", "weaponskinsScarl", 2000},
    {"M416", "buym4", 10000, nullptr, nullptr, nullptr, "M4Skin1", "weaponskinsM416", 2500},
    {"CS805", "buycs805", 12000, "cs805scope", "Red dot", "4x", "Cs805Skin1", "weaponskinsCs805", 3000},
    {"AS50", "buyas50", 15000, "as50scope", "4x", "6x", "As50Skin1", "weaponskinsAs50", 3200},
    {"MSR", "buymsr", 16000, "msrscope", "4x", "6x", "MSRSkin1", "weaponskinsMSR", 3500},
    {"M24", "buym24", 18000, "m24scope", "4x", "6x", "M24Skin1", "weaponskinsM24", 3500},
    {"AWM", "buyawm", 20000, "awmscope", "4x", "6x", "AWMSkin1", "weaponskinsAWM", 4000},
}};

// Catalogue index of a tag; -1 when unknown.
inline int IndexOf(std::string_view tag) {
  for (int i = 0; i < WeaponCount; ++i)
    if (tag == Weapons[static_cast<size_t>(i)].tag) return i;
  return -1;
}

// Whether the player owns the weapon (the starting weapon always).
inline bool IsOwned(int index) {
  if (index < 0 || index >= WeaponCount) return false;
  const WeaponEntry& w = Weapons[static_cast<size_t>(index)];
  return !w.ownedKey || Engine::Store::GetInt(w.ownedKey) == 1;
}

}  // namespace Shop
