// The shop's view of the nine weapons, in catalogue order: tag, price, the keys of ownership, scope
// and skin, and the skin's price. Index 0 (MP5) is owned from the start and has no scope choice;
// M416 (3) has none either.
#pragma once

#include "progress/stored_keys.h"

#include <array>
#include <cmath>
#include <string_view>

namespace Shop {

struct WeaponEntry {
  const char* tag;                     // the weapon's object tag ("AK47")
  const StoredKeys::IntKey* ownedKey;  // buyak; null for the starting weapon
  int price;                           // cash; 0 for the starting weapon
  const StoredKeys::IntKey* scopeKey;  // akscope; null without a scope choice
  const char* scope0;                  // what scope choices 0 and 1 are ("Red dot", "4x", "6x")
  const char* scope1;
  const StoredKeys::IntKey* skinOwnedKey;    // AKSkin1
  const StoredKeys::IntKey* skinAppliedKey;  // weaponskinsAk47
  int skinPrice;                             // cash
};

inline constexpr int WeaponCount = 9;

namespace K = StoredKeys;
inline constexpr std::array<WeaponEntry, WeaponCount> Weapons{{
    {"MP5", nullptr, 0, nullptr, nullptr, nullptr, &K::MP5Skin1, &K::weaponskinsMP5, 1000},
    {"AK47", &K::buyak, 5000, &K::akscope, "Red dot", "4x", &K::AKSkin1, &K::weaponskinsAk47, 1500},
    {"ScarL", &K::buyscarl, 8000, &K::scarscope, "Red dot", "4x", &K::ScarlSkin1, &K::weaponskinsScarl, 2000},
    {"M416", &K::buym4, 10000, nullptr, nullptr, nullptr, &K::M4Skin1, &K::weaponskinsM416, 2500},
    {"CS805", &K::buycs805, 12000, &K::cs805scope, "Red dot", "4x", &K::Cs805Skin1, &K::weaponskinsCs805,
     3000},
    {"AS50", &K::buyas50, 15000, &K::as50scope, "4x", "6x", &K::As50Skin1, &K::weaponskinsAs50, 3200},
    {"MSR", &K::buymsr, 16000, &K::msrscope, "4x", "6x", &K::MSRSkin1, &K::weaponskinsMSR, 3500},
    {"M24", &K::buym24, 18000, &K::m24scope, "4x", "6x", &K::M24Skin1, &K::weaponskinsM24, 3500},
    {"AWM", &K::buyawm, 20000, &K::awmscope, "4x", "6x", &K::AWMSkin1, &K::weaponskinsAWM, 4000},
}};

// The aim's field of view through a scope choice, degrees: a red dot keeps the weapon's own aim
// (ownFieldOfView); a 4x or 6x scope shows a quarter or a sixth of the width of the 60° view.
inline constexpr float ViewFieldOfView = 60;
inline float ScopeFieldOfView(std::string_view choice, float ownFieldOfView) {
  float magnification = 0;
  if (choice == "4x") magnification = 4;
  if (choice == "6x") magnification = 6;
  if (magnification == 0) return ownFieldOfView;
  constexpr float HalfViewTangent = 0.57735027f;  // tan(30°)
  constexpr float RadToDeg = 57.2957795f;
  return 2 * std::atan(HalfViewTangent / magnification) * RadToDeg;
}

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
  return !w.ownedKey || w.ownedKey->Get() == 1;
}

}  // namespace Shop
