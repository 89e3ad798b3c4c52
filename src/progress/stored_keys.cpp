// StoredKeys: the typed accessors over the store and the table of every key the game uses.
#include "progress/stored_keys.h"

#include "platform/clock/clock.h"
#include "platform/core/log.h"

#include <fmt/format.h>

#include <algorithm>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace StoredKeys {

namespace {

using Engine::Store;

// The members of the numbered families, spelled out so every name has static storage.
constexpr std::array<std::string_view, LevelKeyCount> LevelNames = {
    "LEVEL01", "LEVEL02", "LEVEL03", "LEVEL04", "LEVEL05", "LEVEL06", "LEVEL07", "LEVEL08",
    "LEVEL09", "LEVEL10", "LEVEL11", "LEVEL12", "LEVEL13", "LEVEL14", "LEVEL15", "LEVEL16",
    "LEVEL17", "LEVEL18", "LEVEL19", "LEVEL20", "LEVEL21", "LEVEL22", "LEVEL23", "LEVEL24",
    "LEVEL25", "LEVEL26", "LEVEL27", "LEVEL28", "LEVEL29", "LEVEL30"};
// The size comes from the count constant, and std::array fills missing entries with empty views.
// Raising a count without adding names would therefore compile and produce keys without a name,
// whose writes are refused.
constexpr std::array<std::string_view, DayKeyCount> DayNames = {"DAY01", "DAY02", "DAY03", "DAY04",
                                                                "DAY05", "DAY06", "DAY07"};
constexpr std::array<std::string_view, VideoSlotCount> VtNames = {"VT1", "VT2", "VT3", "VT4", "VT5"};
constexpr std::array<std::string_view, VideoSlotCount> WatchNames = {"watch1", "watch2", "watch3", "watch4",
                                                                     "watch5"};
constexpr std::array<std::string_view, VideoSlotCount> WatchTimeNames = {
    "videoWatchTime1", "videoWatchTime2", "videoWatchTime3", "videoWatchTime4", "videoWatchTime5"};

// Numbers start at 1, so n = 1 gives names[0] and n = N gives the last entry. Anything else, such
// as 0 or N + 1, logs an error and gives an empty name. A key built on that still works without a
// crash: reads return the absent value or the fallback, and writes are refused.
template <size_t N>
std::string_view Member(const std::array<std::string_view, N>& names, int n, std::string_view family) {
  if (n >= 1 && n <= static_cast<int>(N)) return names[static_cast<size_t>(n - 1)];
  Engine::Log::Errorf("StoredKeys: there is no key {} number {} (1 to {}).", family, n, N);
  return {};
}

// Takes the sum in 64 bits, where two 32-bit numbers cannot overflow, and limits it to the 32-bit
// range. For example, 2147483647 + 10 arrives as 2147483657 and is stored as 2147483647, with a
// warning.
int Saturated(int64_t sum, std::string_view key) {
  constexpr int64_t Lo = std::numeric_limits<int32_t>::min();
  constexpr int64_t Hi = std::numeric_limits<int32_t>::max();
  if (sum > Hi || sum < Lo) {
    Engine::Log::Warningf("StoredKeys: \"{}\" would leave the 32-bit range ({}); kept at its limit.", key,
                          sum);
    return static_cast<int>(sum > Hi ? Hi : Lo);
  }
  return static_cast<int>(sum);
}

// Returns false so that a write can log and fail in one statement.
bool Refuse(std::string_view what) {
  Engine::Log::Errorf("StoredKeys: {} without a key name refused.", what);
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Families

IntKey LEVEL(int n) {
  return IntKey{Member(LevelNames, n, "LEVEL")};
}
IntKey DAY(int n) {
  return IntKey{Member(DayNames, n, "DAY")};
}
IntKey VT(int n) {
  return IntKey{Member(VtNames, n, "VT")};
}
IntKey watch(int n) {
  return IntKey{Member(WatchNames, n, "watch")};
}
TextKey videoWatchTime(int n) {
  return TextKey{Member(WatchTimeNames, n, "videoWatchTime")};
}

// ---------------------------------------------------------------------------------------------
// IntKey

int IntKey::Get() const {
  return GetOr(absent_);
}

// The caller's fallback replaces the key's own absent value for this read only; nothing is
// written.
int IntKey::GetOr(int fallback) const {
  if (name_.empty()) return fallback;
  return Store::GetInt(name_, fallback);
}

bool IntKey::Set(int value) const {
  if (name_.empty()) return Refuse("an integer write");
  return Store::SetInt(name_, value);
}

bool IntKey::Add(int amount) const {
  if (name_.empty()) return Refuse("an integer add");
  // Get is widened before the addition, so the sum itself cannot wrap. An unset key starts from
  // its absent value. A negative amount is accepted and may take the value below zero; Spend is
  // the method that checks the balance.
  return Store::SetInt(name_, Saturated(int64_t{Get()} + amount, name_));
}

// Either the whole price is taken or nothing is written. A balance of 50 pays a price of 50 and
// leaves 0, while a price of 51 returns false. False can also mean a nameless key, a negative
// price or a failed write, so it does not by itself prove that the balance was short.
bool IntKey::Spend(int price) const {
  if (name_.empty()) return Refuse("a purchase");
  // Subtracting a negative price would raise the balance. With it ruled out, and the balance at
  // least the price, the subtraction below cannot overflow.
  if (price < 0) {
    Engine::Log::Errorf("StoredKeys: a purchase of \"{}\" at the negative price {} refused.", name_, price);
    return false;
  }
  const int balance = Get();
  if (balance < price) return false;
  return Store::SetInt(name_, balance - price);
}

// Tells a stored value that equals the absent value from no value at all, which Get cannot do.
bool IntKey::Present() const {
  return !name_.empty() && Store::HasKey(name_);
}

int IntKey::Get(const Engine::Store::Transaction& t) const {
  if (name_.empty()) return absent_;
  return t.GetInt(name_, absent_);
}

// Returns nothing, so a refusal shows only in the log.
void IntKey::Set(Engine::Store::Transaction& t, int value) const {
  if (name_.empty()) {
    Refuse("an integer write");
    return;
  }
  t.SetInt(name_, value);
}

void IntKey::Add(Engine::Store::Transaction& t, int amount) const {
  if (name_.empty()) {
    Refuse("an integer add");
    return;
  }
  // Reads and writes through the same transaction, so the sum is not taken from a separate read of
  // the store.
  t.SetInt(name_, Saturated(int64_t{Get(t)} + amount, name_));
}

// ---------------------------------------------------------------------------------------------
// FloatKey

float FloatKey::Get() const {
  return GetOr(absent_);
}

float FloatKey::GetOr(float fallback) const {
  if (name_.empty()) return fallback;
  return Store::GetFloat(name_, fallback);
}

bool FloatKey::Set(float value) const {
  if (name_.empty()) return Refuse("a float write");
  return Store::SetFloat(name_, value);
}

bool FloatKey::Present() const {
  return !name_.empty() && Store::HasKey(name_);
}

// ---------------------------------------------------------------------------------------------
// TextKey

std::string TextKey::Get() const {
  return GetOr(absent_);
}

std::string TextKey::GetOr(std::string_view fallback) const {
  // Copied into a string, so the result does not depend on how long the caller's view lives.
  if (name_.empty()) return std::string(fallback);
  return Store::GetString(name_, fallback);
}

bool TextKey::Set(std::string_view value) const {
  if (name_.empty()) return Refuse("a text write");
  return Store::SetString(name_, value);
}

bool TextKey::Present() const {
  return !name_.empty() && Store::HasKey(name_);
}

std::string TextKey::Get(const Engine::Store::Transaction& t) const {
  if (name_.empty()) return std::string(absent_);
  return t.GetString(name_, absent_);
}

void TextKey::Set(Engine::Store::Transaction& t, std::string_view value) const {
  if (name_.empty()) {
    Refuse("a text write");
    return;
  }
  t.SetString(name_, value);
}

// ---------------------------------------------------------------------------------------------
// The table

namespace {

// The row has one absent value for each kind, and only the one matching its kind is filled from
// the key. The bounds matter for Range and Bits alone, so the other meanings leave them at 0.
Row Of(const IntKey& k, Meaning meaning, int min = 0, int max = 0) {
  Row r{k.Name(), Kind::Int, k.Absent(), 0, {}, false};
  r.meaning = meaning;
  r.min = min;
  r.max = max;
  return r;
}
// Bounds have no defaults here because CheckStoredValue tests every float row against them.
Row Of(const FloatKey& k, float min, float max) {
  Row r{k.Name(), Kind::Float, 0, k.Absent(), {}, false};
  r.meaning = Meaning::Real;
  r.minFloat = min;
  r.maxFloat = max;
  return r;
}
Row Of(const TextKey& k, Meaning meaning, bool presenceTested = false) {
  Row r{k.Name(), Kind::Text, 0, 0, k.Absent(), presenceTested};
  r.meaning = meaning;
  return r;
}

// Lists the keys group by group, with the meaning that CheckStoredValue later tests. A key left
// out cannot be found by Find, and its stored value is not checked through this table.
std::vector<Row> BuildTable() {
  std::vector<Row> rows;
  auto ints = [&rows](std::initializer_list<IntKey> keys, Meaning meaning, int min = 0, int max = 0) {
    for (const IntKey& k : keys) rows.push_back(Of(k, meaning, min, max));
  };
  // Currencies and consumables.
  ints({cash, gold, energy, grenades, healthkits}, Meaning::Count);
  // Statistics. Weapons owned: the starting one (with the welcome gift) and the eight for sale.
  ints({playerlevels, playerdeaths, totalheads, totalenemykills}, Meaning::Count);
  ints({totalweaponsbuy}, Meaning::Range, 0, 9);
  // Weapons.
  rows.push_back(Of(Weapon, Meaning::Tag));
  ints({buyak, buyscarl, buym4, buycs805, buyas50, buymsr, buym24, buyawm}, Meaning::Flag);
  ints({akscope, scarscope, cs805scope, as50scope, msrscope, m24scope, awmscope}, Meaning::Flag);
  ints({MP5Skin1, AKSkin1, ScarlSkin1, M4Skin1, Cs805Skin1, As50Skin1, MSRSkin1, M24Skin1, AWMSkin1},
       Meaning::Flag);
  ints({weaponskinsMP5, weaponskinsAk47, weaponskinsScarl, weaponskinsM416, weaponskinsCs805, weaponskinsAs50,
        weaponskinsMSR, weaponskinsM24, weaponskinsAWM},
       Meaning::Flag);
  // Levels and story: twenty story levels, set up by spawn numbers 0..20.
  for (int n = 1; n <= LevelKeyCount; ++n) rows.push_back(Of(LEVEL(n), Meaning::Flag));
  // Twenty values counted from 0 end at 19, whereas spanwer below has twenty-one, from 0 to 20.
  ints({LevelNumberUI}, Meaning::Range, 0, 19);
  ints({LevelNumber}, Meaning::Count);
  ints({spanwer}, Meaning::Range, 0, 20);
  ints({startstory1, InGame}, Meaning::Flag);
  // Daily reward.
  ints({FIRSTTIMEREWARD}, Meaning::Flag);
  for (int n = 1; n <= DayKeyCount; ++n) rows.push_back(Of(DAY(n), Meaning::DayState));
  ints({NEXTDAY}, Meaning::Range, 0, DayKeyCount);
  rows.push_back(Of(PLAYDATE, Meaning::DateTime, true));
  // Spin wheel.
  ints({roze}, Meaning::Marker);
  ints({spin}, Meaning::Flag);
  rows.push_back(Of(spinTime, Meaning::DateTime));
  // Rewarded videos: seven purposes can be owed.
  for (int n = 1; n <= VideoSlotCount; ++n) rows.push_back(Of(VT(n), Meaning::Marker));
  for (int n = 1; n <= VideoSlotCount; ++n) rows.push_back(Of(watch(n), Meaning::Flag));
  for (int n = 1; n <= VideoSlotCount; ++n) rows.push_back(Of(videoWatchTime(n), Meaning::DateTime));
  // Seven bits give 64 + 32 + 16 + 8 + 4 + 2 + 1 = 127; an eighth purpose would need 255.
  ints({videoRewardOwed}, Meaning::Bits, 0, 127);
  // Settings: the sensitivities are the settings sliders' values.
  ints({SOUND, MUSIC}, Meaning::Flag);
  rows.push_back(Of(TouchS, 1, 100));
  rows.push_back(Of(TouchAS, 1, 100));
  ints({AutoShot}, Meaning::Flag);
  // Player and prompts.
  rows.push_back(Of(name, Meaning::Name));
  ints({welcomes}, Meaning::Flag);
  rows.push_back(Of(FirstRater, Meaning::Answer));
  rows.push_back(Of(CountRate, Meaning::Decimal));
  return rows;
}

// Characters of a UTF-8 text (bytes that do not continue a sequence).
int Utf8Characters(std::string_view text) {
  int n = 0;
  // An é is stored as the bytes C3 A9: C3 starts the character and is counted, A9 masks to 0x80
  // and is skipped, so the result is 1.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

// The table is built on the first call and kept until the program ends, so the span and the row
// pointers handed out by Find stay valid.
std::span<const Row> All() {
  static const std::vector<Row> table = BuildTable();
  return table;
}

// Searches row by row and returns null for a key that is not in the table.
const Row* Find(std::string_view key) {
  for (const Row& row : All())
    if (row.name == key) return &row;
  return nullptr;
}

// Returns an empty string when there is nothing to report, which includes a missing store and a
// key that was never written. Otherwise it returns a sentence describing the mismatch. It only
// reads and does not correct the value.
std::string CheckStoredValue(const Row& row) {
  Engine::KeyValueStore* store = Store::Instance();
  Engine::StoreType type{};
  if (!store || !store->TypeOf(row.name, type)) return {};
  const Engine::StoreType expected = row.kind == Kind::Int     ? Engine::StoreType::Int
                                     : row.kind == Kind::Float ? Engine::StoreType::Float
                                                               : Engine::StoreType::Text;
  // Tested before the value, so the typed reads below meet an entry of their own kind.
  if (type != expected) return fmt::format("\"{}\" is stored with another kind than its own", row.name);
  if (row.kind == Kind::Int) {
    const int v = Store::GetInt(row.name);
    bool ok = true;
    // The same number can fit one meaning and not another: -1 passes as a DayState or Marker but
    // not as a Flag or Count. A meaning without a case here passes with any number.
    switch (row.meaning) {
      case Meaning::Count:
        ok = v >= 0;
        break;
      case Meaning::Flag:
        ok = v == 0 || v == 1;
        break;
      case Meaning::DayState:
        ok = v >= -1 && v <= 1;
        break;
      case Meaning::Marker:
        ok = v == 0 || v == -1;
        break;
      // Bits need no mask: with bounds 0 and 127 every combination of the seven bits lies in the
      // range, and 128 is the first number outside it.
      case Meaning::Range:
      case Meaning::Bits:
        ok = v >= row.min && v <= row.max;
        break;
      default:
        break;
    }
    return ok ? std::string() : fmt::format("\"{}\" holds {}, outside its meaning", row.name, v);
  }
  if (row.kind == Kind::Float) {
    const float v = Store::GetFloat(row.name);
    // Both bounds are allowed values, so with 1 to 100 a stored 100 passes and 100.5 does not. NaN
    // and infinity fail.
    const bool ok = std::isfinite(v) && v >= row.minFloat && v <= row.maxFloat;
    return ok ? std::string()
              : fmt::format("\"{}\" holds {}, outside {} to {}", row.name, v, row.minFloat, row.maxFloat);
  }
  const std::string v = Store::GetString(row.name);
  bool ok = true;
  int64_t moment = 0;
  switch (row.meaning) {
    case Meaning::DateTime:
      // Only whether the text parses matters here; the parsed moment is not used. Empty text
      // passes as a date not yet set.
      ok = v.empty() || Engine::Clock::ParseStoredDateTime(v, moment);
      break;
    case Meaning::Name:
      // Counts characters rather than bytes, so a name in a script that takes two bytes a letter
      // gets the same length as a plain one.
      ok = Utf8Characters(v) <= NameMaxCharacters;
      break;
    case Meaning::Answer:
      ok = v.empty() || v == "no";
      break;
    case Meaning::Decimal:
      // Ten digits at most, with no sign, point or space: "12" passes, while "-1" and "1.5" do
      // not.
      ok = v.empty() ||
           (v.size() <= 10 && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }));
      break;
    // Other text meanings, such as the Tag of Weapon, accept any content.
    default:
      break;
  }
  return ok ? std::string() : fmt::format("\"{}\" holds \"{}\", outside its meaning", row.name, v);
}

}  // namespace StoredKeys
