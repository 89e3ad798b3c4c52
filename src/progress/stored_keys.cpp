// StoredKeys: the typed accessors over the store and the table of every key the game uses.
#include "progress/stored_keys.h"

#include "platform/core/log.h"

#include <array>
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
constexpr std::array<std::string_view, DayKeyCount> DayNames = {"DAY01", "DAY02", "DAY03", "DAY04",
                                                                "DAY05", "DAY06", "DAY07"};
constexpr std::array<std::string_view, VideoSlotCount> VtNames = {"VT1", "VT2", "VT3", "VT4", "VT5"};
constexpr std::array<std::string_view, VideoSlotCount> WatchNames = {"watch1", "watch2", "watch3", "watch4",
                                                                     "watch5"};
constexpr std::array<std::string_view, VideoSlotCount> WatchTimeNames = {
    "videoWatchTime1", "videoWatchTime2", "videoWatchTime3", "videoWatchTime4", "videoWatchTime5"};

template <size_t N>
std::string_view Member(const std::array<std::string_view, N>& names, int n, std::string_view family) {
  if (n >= 1 && n <= static_cast<int>(N)) return names[static_cast<size_t>(n - 1)];
  Engine::Log::Errorf("StoredKeys: there is no key {} number {} (1 to {}).", family, n, N);
  return {};
}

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
  return Store::SetInt(name_, Saturated(int64_t{Get()} + amount, name_));
}

bool IntKey::Spend(int price) const {
  if (name_.empty()) return Refuse("a purchase");
  if (price < 0) {
    Engine::Log::Errorf("StoredKeys: a purchase of \"{}\" at the negative price {} refused.", name_, price);
    return false;
  }
  const int balance = Get();
  if (balance < price) return false;
  return Store::SetInt(name_, balance - price);
}

bool IntKey::Present() const {
  return !name_.empty() && Store::HasKey(name_);
}

int IntKey::Get(const Engine::Store::Transaction& t) const {
  if (name_.empty()) return absent_;
  return t.GetInt(name_, absent_);
}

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

Row Of(const IntKey& k) {
  return Row{k.Name(), Kind::Int, k.Absent(), 0, {}, false};
}
Row Of(const FloatKey& k) {
  return Row{k.Name(), Kind::Float, 0, k.Absent(), {}, false};
}
Row Of(const TextKey& k, bool presenceTested = false) {
  return Row{k.Name(), Kind::Text, 0, 0, k.Absent(), presenceTested};
}

std::vector<Row> BuildTable() {
  std::vector<Row> rows;
  // Currencies and consumables.
  for (const IntKey& k : {cash, gold, energy, grenades, healthkits}) rows.push_back(Of(k));
  // Statistics.
  for (const IntKey& k : {playerlevels, playerdeaths, totalheads, totalenemykills, totalweaponsbuy})
    rows.push_back(Of(k));
  // Weapons.
  rows.push_back(Of(Weapon));
  for (const IntKey& k : {buyak, buyscarl, buym4, buycs805, buyas50, buymsr, buym24, buyawm})
    rows.push_back(Of(k));
  for (const IntKey& k : {akscope, scarscope, cs805scope, as50scope, msrscope, m24scope, awmscope})
    rows.push_back(Of(k));
  for (const IntKey& k :
       {MP5Skin1, AKSkin1, ScarlSkin1, M4Skin1, Cs805Skin1, As50Skin1, MSRSkin1, M24Skin1, AWMSkin1})
    rows.push_back(Of(k));
  for (const IntKey& k : {weaponskinsMP5, weaponskinsAk47, weaponskinsScarl, weaponskinsM416,
                          weaponskinsCs805, weaponskinsAs50, weaponskinsMSR, weaponskinsM24, weaponskinsAWM})
    rows.push_back(Of(k));
  // Levels and story.
  for (int n = 1; n <= LevelKeyCount; ++n) rows.push_back(Of(LEVEL(n)));
  for (const IntKey& k : {LevelNumberUI, LevelNumber, spanwer, startstory1, InGame}) rows.push_back(Of(k));
  // Daily reward.
  rows.push_back(Of(FIRSTTIMEREWARD));
  for (int n = 1; n <= DayKeyCount; ++n) rows.push_back(Of(DAY(n)));
  rows.push_back(Of(NEXTDAY));
  rows.push_back(Of(PLAYDATE, true));
  // Spin wheel.
  rows.push_back(Of(roze));
  rows.push_back(Of(spin));
  rows.push_back(Of(spinTime));
  // Rewarded videos.
  for (int n = 1; n <= VideoSlotCount; ++n) rows.push_back(Of(VT(n)));
  for (int n = 1; n <= VideoSlotCount; ++n) rows.push_back(Of(watch(n)));
  for (int n = 1; n <= VideoSlotCount; ++n) rows.push_back(Of(videoWatchTime(n)));
  rows.push_back(Of(videoRewardOwed));
  // Settings.
  rows.push_back(Of(SOUND));
  rows.push_back(Of(MUSIC));
  rows.push_back(Of(TouchS));
  rows.push_back(Of(TouchAS));
  rows.push_back(Of(AutoShot));
  // Player and prompts.
  rows.push_back(Of(name));
  rows.push_back(Of(welcomes));
  rows.push_back(Of(FirstRater));
  rows.push_back(Of(CountRate));
  return rows;
}

}  // namespace

std::span<const Row> All() {
  static const std::vector<Row> table = BuildTable();
  return table;
}

const Row* Find(std::string_view key) {
  for (const Row& row : All())
    if (row.name == key) return &row;
  return nullptr;
}

}  // namespace StoredKeys
