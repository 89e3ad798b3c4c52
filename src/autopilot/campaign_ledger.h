// What the stored progress must hold after a campaign: the game's tables of rewards, prices, gifts
// and unlocks applied to what the campaign pilot did, from the store it found at the start, and
// compared with the store at the end.
#pragma once

#include "progress/stored_keys.h"

#include <array>
#include <string>
#include <vector>

namespace Gunward::Autopilot {

// The tables, written out on their own so the game's code is checked against them rather than
// against itself.
namespace Tables {
struct LevelReward {
  int cash;
  bool playerLevel;  // the level counts towards "playerlevels"
};
inline constexpr std::array<LevelReward, 20> Levels{
    {{250, true},  {500, true},   {1000, true},  {1500, true},  {2000, true},  {350, true},  {750, true},
     {1350, true}, {1800, true},  {2500, true},  {1000, true},  {1500, true},  {1800, true}, {2500, true},
     {3000, true}, {1200, false}, {1500, false}, {1800, false}, {2600, false}, {3200, true}}};
inline constexpr int LevelEnergyCost = 5;
inline constexpr int LevelEnergyReward = 5;
// Cash for one, two or three stars.
inline constexpr std::array<int, 4> StarBonus{0, 0, 100, 150};
// Weapon prices in catalogue order (the first is owned from the start).
inline constexpr std::array<int, 9> WeaponPrices{0, 5000, 8000, 10000, 12000, 15000, 16000, 18000, 20000};
struct Goods {
  int cash = 0, gold = 0, energy = 0, grenades = 0, healthkits = 0;
};
inline constexpr std::array<Goods, 7> DailyRewards{{{200, 0, 0, 0, 0},
                                                    {0, 0, 0, 2, 0},
                                                    {0, 0, 0, 0, 2},
                                                    {0, 5, 0, 0, 0},
                                                    {200, 8, 0, 0, 0},
                                                    {500, 10, 0, 0, 0},
                                                    {500, 12, 0, 0, 0}}};
inline constexpr Goods WelcomeGift{300, 75, 100, 3, 2};
inline constexpr int EnergyPack = 100;
inline constexpr int EnergyPackCash = 200;
inline constexpr int EnergyPackGold = 10;
// The menu store's packs of two kits and of two grenades.
inline constexpr int KitPack = 2;
inline constexpr int KitPackCash = 500;
}  // namespace Tables

// One mismatch between the store and the tables.
struct Mismatch {
  std::string key;
  std::string expected;
  std::string stored;
};

class Ledger {
 public:
  // Takes the store as it is now as the starting point.
  void Begin();

  void WelcomeGiftCollected(const std::string& name);
  void DailyClaimed(int day);  // 1..7
  void WeaponBought(int index);
  void Carried(const std::string& tag);
  void EnergyBoughtWithCash();
  void EnergyBoughtWithGold();
  void KitsBought();
  // Kits and grenades used in a level (as its counters showed them fall).
  void Used(int kits, int grenades);
  // A level's button pressed in the menu's list (levelNumber 1..20), started or not.
  void LevelChosen(int levelNumber);
  // A level started from the menu's list or the completion panel's Next (which costs energy).
  void LevelStarted(int levelNumber, bool fromNext);
  // The completion panel's Next, whether or not it went on to the next level.
  void NextPressed();
  // stars 1..3 as the completion panel showed them.
  void LevelWon(int stars);
  // The player died n times (each a failure panel).
  void Died(int n);
  // n soldiers died (the objective counter's fall).
  void Killed(int n);

  // The stored values that differ from the tables, in key order of the checks.
  std::vector<Mismatch> Check() const;
  // How many values Check compares.
  int CheckedCount() const;

  int Expected(const StoredKeys::IntKey& key) const;

 private:
  struct Expect {
    StoredKeys::IntKey key;
    int value;
  };
  int& At(const StoredKeys::IntKey& key);
  void Add(Tables::Goods goods);
  std::vector<Expect> ints_;
  std::string name_;
  bool nameKnown_ = false;
  std::string weapon_;
  bool weaponKnown_ = false;
  int level_ = 0;  // the level being played, 1..20
};

}  // namespace Gunward::Autopilot
