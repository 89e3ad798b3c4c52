// The invariants checked after every action of the random player.
#include "monkey/invariants.h"

#include "menu/shop_catalogue.h"
#include "platform/store/store.h"
#include "player/player_behaviour.h"
#include "player/player_weapon.h"
#include "progress/stored_keys.h"

#include <fmt/format.h>

#include <cmath>

namespace Monkey {
namespace {

std::string CheckStore() {
  Engine::KeyValueStore* store = Engine::Store::Instance();
  if (!store) return {};
  size_t present = 0;
  for (const StoredKeys::Row& row : StoredKeys::All()) {
    if (!store->HasKey(row.name)) continue;
    ++present;
    if (std::string problem = StoredKeys::CheckStoredValue(row); !problem.empty()) return problem;
  }
  if (store->KeyCount() > present)
    return fmt::format("the store holds {} key(s) the game's table does not know",
                       store->KeyCount() - present);
  const std::string carried = StoredKeys::Weapon.Get();
  if (!carried.empty()) {
    const int index = Shop::IndexOf(carried);
    if (index < 0) return fmt::format("\"Weapon\" holds \"{}\", which is no weapon's tag", carried);
    if (!Shop::IsOwned(index)) return fmt::format("the carried weapon \"{}\" is not owned", carried);
  }
  for (const Shop::WeaponEntry& w : Shop::Weapons)
    if (w.skinAppliedKey->Get() == 1 && w.skinOwnedKey->Get() != 1)
      return fmt::format("the skin of {} is applied (\"{}\") but not bought (\"{}\")", w.tag,
                         w.skinAppliedKey->Name(), w.skinOwnedKey->Name());
  return {};
}

std::string CheckPlayer() {
  const Gunward::PlayerBehaviour* player = Gunward::PlayerBehaviour::GetInstance();
  if (!player) return {};
  const float hp = player->GetCurrentHP();
  if (!std::isfinite(hp) || hp < 0 || hp > player->GetMaxHP())
    return fmt::format("the player's hit points are {} (0 to {})", hp, player->GetMaxHP());
  if (const Gunward::PlayerWeapon* w = player->CurrentWeaponBehaviour()) {
    if (w->BulletsInMag < 0 || w->BulletsInMag > w->MagCapacity || w->BulletsAmount < 0)
      return fmt::format("the drawn weapon holds {} rounds in a magazine of {} and {} in reserve",
                         w->BulletsInMag, w->MagCapacity, w->BulletsAmount);
  }
  return {};
}

}  // namespace

std::string CheckInvariants() {
  if (std::string problem = CheckStore(); !problem.empty()) return problem;
  return CheckPlayer();
}

}  // namespace Monkey
