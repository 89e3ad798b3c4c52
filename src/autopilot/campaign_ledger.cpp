// The campaign's expected stored values, from the game's tables and what the pilot did.
#include "autopilot/campaign_ledger.h"

#include <string_view>

namespace Gunward::Autopilot {

namespace K = StoredKeys;

namespace {

// In catalogue order without the first weapon, so the weapon with index i has its key at i - 1.
// WeaponBought relies on this matching WeaponPrices.
const std::array<K::IntKey, 8> OwnedKeys{K::buyak,   K::buyscarl, K::buym4,  K::buycs805,
                                         K::buyas50, K::buymsr,   K::buym24, K::buyawm};

// What the campaign never chooses, so must find as it left them: the scope choices, the skins
// bought and worn, and the settings.
const std::array<K::IntKey, 28> Untouched{K::akscope,          K::scarscope,       K::cs805scope,
                                          K::as50scope,        K::msrscope,        K::m24scope,
                                          K::awmscope,         K::MP5Skin1,        K::AKSkin1,
                                          K::ScarlSkin1,       K::M4Skin1,         K::Cs805Skin1,
                                          K::As50Skin1,        K::MSRSkin1,        K::M24Skin1,
                                          K::AWMSkin1,         K::weaponskinsMP5,  K::weaponskinsAk47,
                                          K::weaponskinsScarl, K::weaponskinsM416, K::weaponskinsCs805,
                                          K::weaponskinsAs50,  K::weaponskinsMSR,  K::weaponskinsM24,
                                          K::weaponskinsAWM,   K::SOUND,           K::MUSIC,
                                          K::AutoShot};

}  // namespace

// Copies each tracked value once, so later events change only the copy and the store is not read
// again for these keys until Check. The order of the pushes is the order in which Check reports
// mismatches.
void Ledger::Begin() {
  ints_.clear();
  for (const K::IntKey& k : {K::cash, K::gold, K::energy, K::grenades, K::healthkits, K::playerlevels,
                             K::playerdeaths, K::totalenemykills, K::totalweaponsbuy, K::LevelNumberUI,
                             K::LevelNumber, K::spanwer, K::startstory1, K::welcomes, K::NEXTDAY})
    ints_.push_back({k, k.Get()});
  for (const K::IntKey& k : OwnedKeys) ints_.push_back({k, k.Get()});
  for (int n = 1; n <= K::LevelKeyCount; ++n) ints_.push_back({K::LEVEL(n), K::LEVEL(n).Get()});
  for (int d = 1; d <= 7; ++d) ints_.push_back({K::DAY(d), K::DAY(d).Get()});
  for (const K::IntKey& k : Untouched) ints_.push_back({k, k.Get()});
  name_.clear();
  nameKnown_ = false;
  weapon_.clear();
  weaponKnown_ = false;
  level_ = 0;
}

// A key that Begin did not list joins with the store's present value, which may already hold the
// game's own change; a reward added on top would then count twice. The reference points into
// ints_, so use it before another At can grow the vector.
int& Ledger::At(const K::IntKey& key) {
  for (Expect& e : ints_)
    if (e.key.Name() == key.Name()) return e.value;
  ints_.push_back({key, key.Get()});
  return ints_.back().value;
}

// Unlike At, this adds nothing: an untracked key just gives back what the store holds.
int Ledger::Expected(const K::IntKey& key) const {
  for (const Expect& e : ints_)
    if (e.key.Name() == key.Name()) return e.value;
  return key.Get();
}

void Ledger::Add(Tables::Goods goods) {
  At(K::cash) += goods.cash;
  At(K::gold) += goods.gold;
  At(K::energy) += goods.energy;
  At(K::grenades) += goods.grenades;
  At(K::healthkits) += goods.healthkits;
}

void Ledger::WelcomeGiftCollected(const std::string& name) {
  Add(Tables::WelcomeGift);
  At(K::totalweaponsbuy) += 1;  // the starting weapon
  At(K::playerlevels) += 1;
  At(K::welcomes) = 1;
  name_ = name;
  nameKnown_ = true;
}

void Ledger::DailyClaimed(int day) {
  if (day < 1 || day > 7) return;
  Add(Tables::DailyRewards[static_cast<size_t>(day - 1)]);
  // -1 marks the day as claimed. Day 3 adds two health kits, sets DAY(3) to -1 and NEXTDAY to 4;
  // day 7 then clears all seven marks, its own included, and NEXTDAY wraps to 1.
  At(K::DAY(day)) = -1;
  if (day == 7)
    for (int d = 1; d <= 7; ++d) At(K::DAY(d)) = 0;
  At(K::NEXTDAY) = day == 7 ? 1 : day + 1;
}

void Ledger::WeaponBought(int index) {
  // Index 0 is refused because the first weapon is never bought and has no entry in OwnedKeys.
  if (index < 1 || index >= static_cast<int>(Tables::WeaponPrices.size())) return;
  At(K::cash) -= Tables::WeaponPrices[static_cast<size_t>(index)];
  At(OwnedKeys[static_cast<size_t>(index - 1)]) = 1;
  At(K::totalweaponsbuy) += 1;
}

void Ledger::Carried(const std::string& tag) {
  weapon_ = tag;
  weaponKnown_ = true;
}

void Ledger::EnergyBoughtWithCash() {
  At(K::cash) -= Tables::EnergyPackCash;
  At(K::energy) += Tables::EnergyPack;
}

void Ledger::EnergyBoughtWithGold() {
  At(K::gold) -= Tables::EnergyPackGold;
  At(K::energy) += Tables::EnergyPack;
}

void Ledger::KitsBought() {
  At(K::cash) -= Tables::KitPackCash;
  At(K::healthkits) += Tables::KitPack;
}

void Ledger::Used(int kits, int grenades) {
  At(K::healthkits) -= kits;
  At(K::grenades) -= grenades;
}

void Ledger::LevelChosen(int levelNumber) {
  // The list stores the choice before the energy is looked at: spawn 0 for the first play of
  // level 1 (1 once its cutscene was seen), else the level's number; the 0-based number only when
  // the level before it is won.
  if (levelNumber == 1) {
    At(K::LevelNumberUI) = 0;
    At(K::spanwer) = At(K::startstory1) == 1 ? 1 : 0;
    return;
  }
  At(K::spanwer) = levelNumber;
  // When the level before is not won, LevelNumberUI keeps its earlier value, and LevelWon later
  // reads that value. With level 4 won, choosing level 5 stores spawn 5 and LevelNumberUI 4.
  if (At(K::LEVEL(levelNumber - 1)) == 1) At(K::LevelNumberUI) = levelNumber - 1;
}

// For a start from the list, LevelChosen must run first, since it sets the spawn number tested
// below; Next skips the list, so both numbers are set here.
void Ledger::LevelStarted(int levelNumber, bool fromNext) {
  level_ = levelNumber;
  At(K::energy) -= Tables::LevelEnergyCost;
  if (fromNext) {
    At(K::spanwer) = levelNumber;
    At(K::LevelNumberUI) = levelNumber - 1;
  }
  // The opening cutscene of a first play marks the story started and moves the spawn number to 1
  // (the pilot stays in the level well past it).
  if (levelNumber == 1 && At(K::spanwer) == 0) {
    At(K::spanwer) = 1;
    At(K::startstory1) = 1;
  }
}

void Ledger::NextPressed() {
  At(K::LevelNumber) += 1;
}

// Uses the level set by the last LevelStarted, so a win must be entered before the next level's
// start. Level 3 with two stars pays 1000 + 100 cash and gives back the 5 energy it cost.
void Ledger::LevelWon(int stars) {
  if (level_ < 1 || level_ > 20) return;
  const Tables::LevelReward& r = Tables::Levels[static_cast<size_t>(level_ - 1)];
  At(K::cash) += r.cash + Tables::StarBonus[static_cast<size_t>(stars < 0 || stars > 3 ? 0 : stars)];
  At(K::energy) += Tables::LevelEnergyReward;
  if (r.playerLevel) At(K::playerlevels) += 1;
  // The level marked as won follows the stored 0-based number, not level_: a value of 2 sets
  // LEVEL(3).
  const int n = At(K::LevelNumberUI);
  if (n >= 0 && n < K::LevelKeyCount) At(K::LEVEL(n + 1)) = 1;
}

void Ledger::Died(int n) {
  At(K::playerdeaths) += n;
}

void Ledger::Killed(int n) {
  At(K::totalenemykills) += n;
}

// Call this from the menu, since a return flag still set counts as a mismatch. The name and weapon
// are compared only once an event has supplied them.
std::vector<Mismatch> Ledger::Check() const {
  std::vector<Mismatch> out;
  for (const Expect& e : ints_) {
    const int stored = e.key.Get();
    if (stored != e.value)
      out.push_back({std::string(e.key.Name()), std::to_string(e.value), std::to_string(stored)});
  }
  // Back in the menu, the return flag has been used.
  if (const int inGame = K::InGame.Get(); inGame != 0) out.push_back({"InGame", "0", std::to_string(inGame)});
  if (nameKnown_ && K::name.Get() != name_) out.push_back({"name", name_, K::name.Get()});
  if (weaponKnown_ && K::Weapon.Get() != weapon_) out.push_back({"Weapon", weapon_, K::Weapon.Get()});
  // Headshots are not predicted, so only a negative total fails here; CampaignPilot::Finish limits
  // the rise by the hits.
  if (const int v = K::totalheads.Get(); v < 0) out.push_back({"totalheads", ">= 0", std::to_string(v)});
  return out;
}

// The two fixed ones stand for InGame and totalheads, so a new comparison in Check needs its count
// here too.
int Ledger::CheckedCount() const {
  return static_cast<int>(ints_.size()) + 1 + (nameKnown_ ? 1 : 0) + (weaponKnown_ ? 1 : 0) + 1;
}

}  // namespace Gunward::Autopilot
