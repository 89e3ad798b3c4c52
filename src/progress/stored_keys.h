// StoredKeys: the one table of every key the game keeps in the store, with its kind and the value a
// read gives while the key has never been written, and typed accessors that read and write it.
//
//   int cash = StoredKeys::cash.Get();          // 0 on a fresh store
//   StoredKeys::cash.Add(250);                  // read, add, write; saturates at the 32-bit range
//   if (!StoredKeys::cash.Spend(300)) ...       // a purchase: nothing changes below the price
//   StoredKeys::LEVEL(5).Set(1);                // "LEVEL05"
//   Engine::Store::Transaction t;               // several keys that land whole or not at all
//   StoredKeys::cash.Add(t, -300);
//   StoredKeys::healthkits.Add(t, 2);
//   t.Commit();
//
// Every reader and writer names its key through these constants, never by a literal, so a key is
// spelled once, here. Keys are case-sensitive and always used with the one kind given here.
#pragma once

#include "platform/store/store.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace StoredKeys {

enum class Kind : uint8_t { Int, Float, Text };

// An integer key. Values are 32-bit. A key with an empty name (a family member out of range) reads
// its absent value and refuses writes.
class IntKey {
 public:
  constexpr IntKey(std::string_view name, int absent = 0) : name_(name), absent_(absent) {}
  constexpr std::string_view Name() const { return name_; }
  constexpr int Absent() const { return absent_; }

  // The stored value, or Absent() (or the given fallback) while the key was never written.
  int Get() const;
  int GetOr(int fallback) const;
  // False (logged) when the write did not happen.
  bool Set(int value) const;
  // Read, add, write. The sum saturates at the 32-bit range (logged when it clips), so a count can
  // never wrap round to a negative balance.
  bool Add(int amount) const;
  // A purchase: when the stored value is at least price, takes price off and returns true;
  // otherwise changes nothing and returns false. A negative price is refused (logged).
  bool Spend(int price) const;
  bool Present() const;

  // The same on a transaction: reads see its staged writes, writes land at its Commit.
  int Get(const Engine::Store::Transaction& t) const;
  void Set(Engine::Store::Transaction& t, int value) const;
  void Add(Engine::Store::Transaction& t, int amount) const;

 private:
  std::string_view name_;
  int absent_;
};

// A float key.
class FloatKey {
 public:
  constexpr FloatKey(std::string_view name, float absent = 0) : name_(name), absent_(absent) {}
  constexpr std::string_view Name() const { return name_; }
  constexpr float Absent() const { return absent_; }

  float Get() const;
  float GetOr(float fallback) const;
  bool Set(float value) const;  // non-finite values are refused by the store
  bool Present() const;

 private:
  std::string_view name_;
  float absent_;
};

// A text key.
class TextKey {
 public:
  constexpr TextKey(std::string_view name, std::string_view absent = {}) : name_(name), absent_(absent) {}
  constexpr std::string_view Name() const { return name_; }
  constexpr std::string_view Absent() const { return absent_; }

  std::string Get() const;
  std::string GetOr(std::string_view fallback) const;
  bool Set(std::string_view value) const;
  // Whether the key has been written (the calendar's first-start test).
  bool Present() const;

  std::string Get(const Engine::Store::Transaction& t) const;
  void Set(Engine::Store::Transaction& t, std::string_view value) const;

 private:
  std::string_view name_;
  std::string_view absent_;
};

// ---------------------------------------------------------------------------------------------
// Currencies and consumables: non-negative counts changed by read, add, write (Add / Spend).
inline constexpr IntKey cash{"cash"};              // soft currency
inline constexpr IntKey gold{"gold"};              // hard currency
inline constexpr IntKey energy{"energy"};          // play energy; a level costs 5
inline constexpr IntKey grenades{"grenades"};      // grenades in stock
inline constexpr IntKey healthkits{"healthkits"};  // health kits in stock

// Statistics shown on the menu's profile.
inline constexpr IntKey playerlevels{"playerlevels"};        // player level
inline constexpr IntKey playerdeaths{"playerdeaths"};        // +1 per player death
inline constexpr IntKey totalheads{"totalheads"};            // +1 per headshot on an enemy
inline constexpr IntKey totalenemykills{"totalenemykills"};  // +1 per enemy soldier killed
inline constexpr IntKey totalweaponsbuy{"totalweaponsbuy"};  // weapons owned

// Weapons. "Weapon" is the tag of the weapon last shown in the menu's shop (empty: the default).
inline constexpr TextKey Weapon{"Weapon"};
// 1 = bought.
inline constexpr IntKey buyak{"buyak"};
inline constexpr IntKey buyscarl{"buyscarl"};
inline constexpr IntKey buym4{"buym4"};
inline constexpr IntKey buycs805{"buycs805"};
inline constexpr IntKey buyas50{"buyas50"};
inline constexpr IntKey buymsr{"buymsr"};
inline constexpr IntKey buym24{"buym24"};
inline constexpr IntKey buyawm{"buyawm"};
// Scope choice, 0 or 1.
inline constexpr IntKey akscope{"akscope"};
inline constexpr IntKey scarscope{"scarscope"};
inline constexpr IntKey cs805scope{"cs805scope"};
inline constexpr IntKey as50scope{"as50scope"};
inline constexpr IntKey msrscope{"msrscope"};
inline constexpr IntKey m24scope{"m24scope"};
inline constexpr IntKey awmscope{"awmscope"};
// 1 = the weapon's skin is bought.
inline constexpr IntKey MP5Skin1{"MP5Skin1"};
inline constexpr IntKey AKSkin1{"AKSkin1"};
inline constexpr IntKey ScarlSkin1{"ScarlSkin1"};
inline constexpr IntKey M4Skin1{"M4Skin1"};
inline constexpr IntKey Cs805Skin1{"Cs805Skin1"};
inline constexpr IntKey As50Skin1{"As50Skin1"};
inline constexpr IntKey MSRSkin1{"MSRSkin1"};
inline constexpr IntKey M24Skin1{"M24Skin1"};
inline constexpr IntKey AWMSkin1{"AWMSkin1"};
// 1 = the skin is applied, 0 = standard finish.
inline constexpr IntKey weaponskinsMP5{"weaponskinsMP5"};
inline constexpr IntKey weaponskinsAk47{"weaponskinsAk47"};
inline constexpr IntKey weaponskinsScarl{"weaponskinsScarl"};
inline constexpr IntKey weaponskinsM416{"weaponskinsM416"};
inline constexpr IntKey weaponskinsCs805{"weaponskinsCs805"};
inline constexpr IntKey weaponskinsAs50{"weaponskinsAs50"};
inline constexpr IntKey weaponskinsMSR{"weaponskinsMSR"};
inline constexpr IntKey weaponskinsM24{"weaponskinsM24"};
inline constexpr IntKey weaponskinsAWM{"weaponskinsAWM"};

// Levels and story.
// "LEVEL01" … "LEVEL30": 1 = story level n is won (the next one is open). n outside 1..30 gives a
// key with an empty name (logged) that reads 0 and refuses writes.
IntKey LEVEL(int n);
inline constexpr int LevelKeyCount = 30;
inline constexpr IntKey LevelNumberUI{"LevelNumberUI"};  // zero-based index of the chosen level
inline constexpr IntKey LevelNumber{"LevelNumber"};      // the completion panel's next-level counter
// Set-up index of the level controller: 0 = level 1 with its opening cutscene, 1 = level 1
// without it, N = level N (2..20).
inline constexpr IntKey spanwer{"spanwer"};
inline constexpr IntKey startstory1{"startstory1"};  // 1 = the opening cutscene has been played
inline constexpr IntKey InGame{"InGame"};            // 1 = the menu opens on the mission panel

// Daily reward.
inline constexpr IntKey FIRSTTIMEREWARD{"FIRSTTIMEREWARD"};  // 1 once the calendar is armed
// "DAY01" … "DAY07": 0 = not available yet, 1 = claimable, -1 = claimed.
IntKey DAY(int n);
inline constexpr int DayKeyCount = 7;
inline constexpr IntKey NEXTDAY{"NEXTDAY"};  // day (1..7) that becomes claimable; 0 before the first claim
inline constexpr TextKey PLAYDATE{
    "PLAYDATE"};  // date-time of the first start or last advance; tested for presence

// Spin wheel.
inline constexpr IntKey roze{"roze"};           // -1 once the first free spin was granted
inline constexpr IntKey spin{"spin"};           // 1 = the free spin is available
inline constexpr TextKey spinTime{"spinTime"};  // date-time of the last free spin

// Rewarded videos, slots 1..5 ("VT1", "watch1", "videoWatchTime1" …).
IntKey VT(int n);               // -1 once slot n was made ready on the first start
IntKey watch(int n);            // 1 = slot n is ready; 0 = cooling down
TextKey videoWatchTime(int n);  // date-time when slot n last paid out
inline constexpr int VideoSlotCount = 5;
// Rewards of finished videos not yet paid, one bit per purpose (energy, the four gifts, the wheel's
// spin, the free name); cleared in the payout's own write.
inline constexpr IntKey videoRewardOwed{"videoRewardOwed"};

// Settings.
inline constexpr IntKey SOUND{"SOUND"};          // 1 = sound on (master volume 1)
inline constexpr IntKey MUSIC{"MUSIC"};          // 1 = music on; else the music and effect sources are muted
inline constexpr FloatKey TouchS{"TouchS", 30};  // touch-pad look sensitivity
inline constexpr FloatKey TouchAS{"TouchAS", 14};  // the same while aiming
inline constexpr IntKey AutoShot{"AutoShot"};      // 1 = automatic fire

// Player and prompts.
// The player's name (at most 10 characters); the level's HUD reads it as is (empty when absent),
// the menu with name.GetOr(NameMenuAbsent).
inline constexpr TextKey name{"name"};
inline constexpr std::string_view NameMenuAbsent = "none";
inline constexpr IntKey welcomes{"welcomes"};       // 1 = the welcome gift was collected
inline constexpr TextKey FirstRater{"FirstRater"};  // "no" once the rate prompt's counter started
inline constexpr TextKey CountRate{"CountRate"};    // decimal text: starts left before the rate prompt

// ---------------------------------------------------------------------------------------------
// What a stored value means, and so which values the game may ever leave in it.
enum class Meaning : uint8_t {
  Count,     // a non-negative count (0 .. the 32-bit maximum)
  Flag,      // 0 or 1
  DayState,  // 0 not available yet, 1 claimable, -1 claimed
  Marker,    // a first-start marker: 0 until armed, then -1
  Range,     // an integer from min to max
  Bits,      // a set of flags, 0 .. max
  Real,      // a finite float from minFloat to maxFloat
  Tag,       // a weapon's tag or empty (the shop's catalogue knows the tags)
  DateTime,  // a stored date-time (ISO-8601 with offset, or the older local forms)
  Name,      // at most 10 characters (UTF-8), or empty
  Answer,    // empty or "no"
  Decimal,   // empty or a decimal whole number
};

// The table itself: one row per key (families expanded), for tests, tools and the drive protocol.
struct Row {
  std::string_view name;
  Kind kind = Kind::Int;
  int absentInt = 0;
  float absentFloat = 0;
  std::string_view absentText;
  bool presenceTested = false;  // read by a presence test (PLAYDATE)
  Meaning meaning = Meaning::Count;
  int min = 0, max = 0;              // Range and Bits
  float minFloat = 0, maxFloat = 0;  // Real
};
std::span<const Row> All();
// The row of a key, or null for a name the game does not use.
const Row* Find(std::string_view name);

// Longest player name, in characters.
inline constexpr int NameMaxCharacters = 10;

// Whether the stored value of a row's key keeps to its kind and meaning (an absent key always does).
// Empty when it does; otherwise one sentence naming the key and the value. A Tag row is checked for
// being text only: whether the tag is a weapon's is the catalogue's to say.
std::string CheckStoredValue(const Row& row);

}  // namespace StoredKeys
