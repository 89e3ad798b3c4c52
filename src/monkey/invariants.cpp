// The invariants checked after every action of the random player.
#include "monkey/invariants.h"

#include "core/game_manager.h"
#include "menu/shop_catalogue.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/store/store.h"
#include "player/player_behaviour.h"
#include "player/player_weapon.h"
#include "progress/stored_keys.h"
#include "ui/level_panels.h"

#include <fmt/format.h>

#include <cmath>

namespace Monkey {
namespace {

std::string CheckStore() {
  Engine::KeyValueStore* store = Engine::Store::Instance();
  // Without a store there is nothing to check, which counts as no problem.
  if (!store) return {};
  size_t present = 0;
  for (const StoredKeys::Row& row : StoredKeys::All()) {
    // A key never written is fine and is not counted; the count of present keys feeds the
    // comparison after the loop.
    if (!store->HasKey(row.name)) continue;
    ++present;
    if (std::string problem = StoredKeys::CheckStoredValue(row); !problem.empty()) return problem;
  }
  // Keys in the table that exist were counted above, so any surplus is unknown: 12 keys in the
  // store with 10 recognised reports 2.
  if (store->KeyCount() > present)
    return fmt::format("the store holds {} key(s) the game's table does not know",
                       store->KeyCount() - present);
  const std::string carried = StoredKeys::Weapon.Get();
  // An empty value means no weapon has been carried yet and passes. The tag is looked up before
  // ownership is asked, because IsOwned needs a valid index.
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

// Every calendar day and video slot as the game leaves them together: one claimable day at most,
// and weapons owned counted no higher than the weapons bought and the one given at the start.
std::string CheckTogether() {
  int claimable = 0;
  // Day keys are numbered from 1, and only the value 1 counts as claimable.
  for (int d = 1; d <= StoredKeys::DayKeyCount; ++d) claimable += StoredKeys::DAY(d).Get() == 1 ? 1 : 0;
  if (claimable > 1) return fmt::format("{} calendar days are claimable at once", claimable);
  int bought = 0;
  // A weapon without an owned key adds nothing here; the starting weapon is covered by the + 1
  // below. With 3 bought, a counter of 4 passes and 5 is reported. A lower counter passes too.
  for (const Shop::WeaponEntry& w : Shop::Weapons) bought += w.ownedKey && w.ownedKey->Get() == 1 ? 1 : 0;
  const int counted = StoredKeys::totalweaponsbuy.Get();
  if (counted > bought + 1)
    return fmt::format("\"totalweaponsbuy\" counts {} weapons with {} bought and the starting one", counted,
                       bought);
  return {};
}

template <class T>
bool Shown() {
  const Engine::Scene* scene = Engine::SceneManager::GetActiveScene();
  if (!scene) return false;
  // Each root is searched for one component of the type, and that one must be active and enabled.
  // Destroyed roots can still be in the list, so they are skipped.
  for (const Engine::GameObject* root : scene->Roots())
    if (root && !root->IsDestroyed())
      if (const T* t = root->GetComponentInChildren<T>(); t && t->IsActiveAndEnabled()) return true;
  return false;
}

// Time runs on the menu; in a level it stands still only while the game is paused, and a paused
// game shows a panel to go on from.
std::string CheckTime() {
  const Engine::Scene* scene = Engine::SceneManager::GetActiveScene();
  // While a scene loads, the old and the new state can be mixed, so time is not judged until the
  // load is over.
  if (!scene || Engine::SceneManager::IsLoading()) return {};
  const float scale = Engine::Time::TimeScale();
  // Build index 0 is the menu, where the scale must be exactly 1. In a level a scale between, such
  // as 0.5 for slow motion, passes; only a full stop needs the pause flag.
  if (scene->BuildIndex() == 0) {
    if (scale != 1) return fmt::format("the main menu runs at time scale {}", scale);
    return {};
  }
  const bool paused = Gunward::GameManager::IsGamePaused();
  if (scale == 0 && !paused) return "the level's time stands still while the game is not paused";
  if (paused && !Shown<Gunward::UI::Pause>() && !Shown<Gunward::UI::Finish>() &&
      !Shown<Gunward::UI::Completed>())
    return "the game is paused with no pause, failure or completion panel on show";
  return {};
}

std::string CheckPlayer() {
  const Gunward::PlayerBehaviour* player = Gunward::PlayerBehaviour::GetInstance();
  // No player exists on the menu, and that passes.
  if (!player) return {};
  const float hp = player->GetCurrentHP();
  // The finite test is needed because every comparison with NaN is false, so NaN would slip
  // through the range tests alone.
  if (!std::isfinite(hp) || hp < 0 || hp > player->GetMaxHP())
    return fmt::format("the player's hit points are {} (0 to {})", hp, player->GetMaxHP());
  // No drawn weapon is allowed. With a magazine of 30, both 0 and 30 rounds pass, and -1 or 31 is
  // reported.
  if (const Gunward::PlayerWeapon* w = player->CurrentWeaponBehaviour()) {
    if (w->BulletsInMag < 0 || w->BulletsInMag > w->MagCapacity || w->BulletsAmount < 0)
      return fmt::format("the drawn weapon holds {} rounds in a magazine of {} and {} in reserve",
                         w->BulletsInMag, w->MagCapacity, w->BulletsAmount);
  }
  return {};
}

}  // namespace

std::string CheckInvariants() {
  // The checks run in this order and the first problem ends them, so the later ones read keys
  // whose values CheckStore has already accepted. A new check needs the same signature, since the
  // list holds plain function pointers of one type.
  for (auto check : {&CheckStore, &CheckTogether, &CheckTime, &CheckPlayer})
    if (std::string problem = check(); !problem.empty()) return problem;
  return {};
}

}  // namespace Monkey
