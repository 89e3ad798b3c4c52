// The table of stored keys: every key's spelling, kind and absent value on a fresh store, the
// saturating add, purchases, transactions and the numbered families.
#include "progress/stored_keys.h"
#include "platform/core/log.h"
#include "platform/store/store.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

using Engine::Store;

namespace {

// Each test works on an empty store in its own temporary directory. The directory is a member, so
// it outlives TearDown, and the store is closed before the directory object is destroyed.
class StoredKeysTest : public ::testing::Test {
 protected:
  void SetUp() override { Store::Open(dir.Path()); }
  void TearDown() override { Store::Close(); }
  Testkit::TempDir dir{"stored_keys"};
};

struct Expected {
  std::string name;
  StoredKeys::Kind kind;
  std::string absent;  // as text: "0", "30", "" ...
};

// Every key the game uses, written out independently of the table so a misspelt, missing or
// mistyped key fails here.
std::vector<Expected> GameKeys() {
  using K = StoredKeys::Kind;
  std::vector<Expected> keys;
  // Appends a run of integer keys that read 0 when absent, the commonest form. Keys of other kinds
  // are pushed one by one.
  auto ints = [&](std::initializer_list<const char*> names) {
    for (const char* n : names) keys.push_back({n, K::Int, "0"});
  };
  ints({"cash", "gold", "energy", "grenades", "healthkits"});
  ints({"playerlevels", "playerdeaths", "totalheads", "totalenemykills", "totalweaponsbuy"});
  keys.push_back({"Weapon", K::Text, ""});
  ints({"buyak", "buyscarl", "buym4", "buycs805", "buyas50", "buymsr", "buym24", "buyawm"});
  ints({"akscope", "scarscope", "cs805scope", "as50scope", "msrscope", "m24scope", "awmscope"});
  ints({"MP5Skin1", "AKSkin1", "ScarlSkin1", "M4Skin1", "Cs805Skin1", "As50Skin1", "MSRSkin1", "M24Skin1",
        "AWMSkin1"});
  ints({"weaponskinsMP5", "weaponskinsAk47", "weaponskinsScarl", "weaponskinsM416", "weaponskinsCs805",
        "weaponskinsAs50", "weaponskinsMSR", "weaponskinsM24", "weaponskinsAWM"});
  // Numbers below ten get a leading zero: 9 gives LEVEL09 and 10 gives LEVEL10.
  for (int n = 1; n <= 30; ++n)
    keys.push_back({(n < 10 ? "LEVEL0" : "LEVEL") + std::to_string(n), K::Int, "0"});
  // The spellings are those of the stored keys and must stay as they are, since Find matches a
  // name exactly.
  ints({"LevelNumberUI", "LevelNumber", "spanwer", "startstory1", "InGame"});
  ints({"FIRSTTIMEREWARD", "DAY01", "DAY02", "DAY03", "DAY04", "DAY05", "DAY06", "DAY07", "NEXTDAY"});
  keys.push_back({"PLAYDATE", K::Text, ""});
  ints({"roze", "spin"});
  keys.push_back({"spinTime", K::Text, ""});
  // Each slot has three keys, 15 in all, and these numbers carry no leading zero. The watch time
  // is text, so it reads as an empty string when absent.
  for (int n = 1; n <= 5; ++n) {
    keys.push_back({"VT" + std::to_string(n), K::Int, "0"});
    keys.push_back({"watch" + std::to_string(n), K::Int, "0"});
    keys.push_back({"videoWatchTime" + std::to_string(n), K::Text, ""});
  }
  ints({"SOUND", "MUSIC"});
  keys.push_back({"TouchS", K::Float, "30"});
  keys.push_back({"TouchAS", K::Float, "14"});
  ints({"AutoShot", "welcomes", "videoRewardOwed"});
  keys.push_back({"name", K::Text, ""});
  keys.push_back({"FirstRater", K::Text, ""});
  keys.push_back({"CountRate", K::Text, ""});
  return keys;
}

// Turns a row's absent value into the text form used in Expected, so that one comparison serves
// all three kinds.
std::string AbsentOf(const StoredKeys::Row& row) {
  switch (row.kind) {
    case StoredKeys::Kind::Int:
      return std::to_string(row.absentInt);
    case StoredKeys::Kind::Float:
      // The cast to int makes 30.0 print as "30"; std::to_string on the float itself would give
      // "30.000000".
      return std::to_string(static_cast<int>(row.absentFloat));
    case StoredKeys::Kind::Text:
      break;
  }
  return std::string(row.absentText);
}

}  // namespace

TEST_F(StoredKeysTest, TheTableHoldsEveryGameKeyOnceWithItsKindAndAbsentValue) {
  const std::vector<Expected> expected = GameKeys();
  std::set<std::string> seen;
  for (const StoredKeys::Row& row : StoredKeys::All()) {
    // insert reports false when the name is already in the set, which is how a duplicate row shows
    // up.
    EXPECT_TRUE(seen.insert(std::string(row.name)).second) << "twice in the table: " << row.name;
  }
  // Catches a key that is in the table but not in the list. The loop below covers the other
  // direction, so the two must match in full.
  EXPECT_EQ(StoredKeys::All().size(), expected.size());
  for (const Expected& e : expected) {
    const StoredKeys::Row* row = StoredKeys::Find(e.name);
    // Stops the test here, because the row is dereferenced in the lines that follow.
    ASSERT_NE(row, nullptr) << "missing from the table: " << e.name;
    EXPECT_EQ(row->kind, e.kind) << e.name;
    EXPECT_EQ(AbsentOf(*row), e.absent) << e.name;
  }
  EXPECT_TRUE(StoredKeys::Find("PLAYDATE")->presenceTested);
  EXPECT_EQ(StoredKeys::Find("Spanwer"), nullptr);  // case-sensitive
}

TEST_F(StoredKeysTest, AFreshStoreReadsTheAbsentValueOfEveryKeyThroughItsAccessor) {
  // Confirms the starting point for the same check at the end: no key may appear just because it
  // was read.
  EXPECT_EQ(Store::Instance()->KeyCount(), 0u);
  for (const StoredKeys::IntKey& k :
       {StoredKeys::cash, StoredKeys::gold, StoredKeys::energy, StoredKeys::grenades, StoredKeys::healthkits,
        StoredKeys::spanwer, StoredKeys::startstory1, StoredKeys::LevelNumberUI, StoredKeys::SOUND,
        StoredKeys::MUSIC, StoredKeys::AutoShot, StoredKeys::roze, StoredKeys::NEXTDAY})
    EXPECT_EQ(k.Get(), 0) << k.Name();
  for (int n = 1; n <= StoredKeys::LevelKeyCount; ++n) EXPECT_EQ(StoredKeys::LEVEL(n).Get(), 0);
  for (int n = 1; n <= StoredKeys::DayKeyCount; ++n) EXPECT_EQ(StoredKeys::DAY(n).Get(), 0);
  for (int n = 1; n <= StoredKeys::VideoSlotCount; ++n) {
    EXPECT_EQ(StoredKeys::VT(n).Get(), 0);
    EXPECT_EQ(StoredKeys::watch(n).Get(), 0);
    EXPECT_EQ(StoredKeys::videoWatchTime(n).Get(), "");
  }
  EXPECT_FLOAT_EQ(StoredKeys::TouchS.Get(), 30);
  EXPECT_FLOAT_EQ(StoredKeys::TouchAS.Get(), 14);
  EXPECT_EQ(StoredKeys::Weapon.Get(), "");
  EXPECT_FALSE(StoredKeys::PLAYDATE.Present());
  // The level's HUD shows the name as is, the menu shows "none" for a player without one.
  EXPECT_EQ(StoredKeys::name.Get(), "");
  // GetOr lets the caller choose the absent value for one read, in place of the empty string the
  // key itself gives.
  EXPECT_EQ(StoredKeys::name.GetOr(StoredKeys::NameMenuAbsent), "none");
  // Every row read through the store with its own kind gives the row's absent value.
  for (const StoredKeys::Row& row : StoredKeys::All()) {
    if (row.kind == StoredKeys::Kind::Int) {
      EXPECT_EQ(Store::GetInt(row.name, row.absentInt), row.absentInt);
    } else if (row.kind == StoredKeys::Kind::Text) {
      EXPECT_EQ(Store::GetString(row.name, row.absentText), row.absentText);
    }
  }
  EXPECT_EQ(Store::Instance()->KeyCount(), 0u);  // reading wrote nothing
}

TEST_F(StoredKeysTest, WrittenValuesReplaceTheAbsentOnesAndFamiliesNameTheirMembers) {
  StoredKeys::TouchS.Set(12.5f);
  EXPECT_FLOAT_EQ(StoredKeys::TouchS.Get(), 12.5f);
  // Writing one sensitivity leaves the other at its absent value.
  EXPECT_FLOAT_EQ(StoredKeys::TouchAS.Get(), 14);
  StoredKeys::LEVEL(1).Set(1);
  StoredKeys::LEVEL(20).Set(1);
  StoredKeys::LEVEL(30).Set(1);
  // Reads by the raw name to check how the family builds it: number 1 must land in LEVEL01 and
  // number 20 in LEVEL20. 30 is the last number the family accepts.
  EXPECT_EQ(Store::GetInt("LEVEL01"), 1);
  EXPECT_EQ(Store::GetInt("LEVEL20"), 1);
  EXPECT_EQ(Store::GetInt("LEVEL30"), 1);
  EXPECT_EQ(StoredKeys::DAY(7).Name(), "DAY07");
  EXPECT_EQ(StoredKeys::videoWatchTime(5).Name(), "videoWatchTime5");
  StoredKeys::PLAYDATE.Set("2026-12-25T10:00:00+00:00");
  // Present tells a stored date from an absent one, which the test above finds false on a fresh
  // store.
  EXPECT_TRUE(StoredKeys::PLAYDATE.Present());
}

TEST_F(StoredKeysTest, FamilyMembersOutOfRangeReadZeroRefuseWritesAndSayWhy) {
  Engine::LogCapture log;
  // 0 and 31 lie just outside the range of 1 to 30, and -1 covers negative numbers.
  for (int n : {0, 31, -1}) {
    const StoredKeys::IntKey k = StoredKeys::LEVEL(n);
    // An out-of-range number still yields a key object, but a nameless one: it reads 0 and its
    // writes return false, so callers need no null check.
    EXPECT_TRUE(k.Name().empty());
    EXPECT_EQ(k.Get(), 0);
    EXPECT_FALSE(k.Set(1));
    EXPECT_FALSE(k.Add(1));
  }
  EXPECT_FALSE(StoredKeys::DAY(8).Set(1));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "no key LEVEL number 31"));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "no key DAY number 8"));
  // Shows that the refused writes did not end up under an empty name either.
  EXPECT_EQ(Store::Instance()->KeyCount(), 0u);
}

TEST_F(StoredKeysTest, AddSaturatesAtTheThirtyTwoBitRangeInsteadOfWrapping) {
  struct Case {
    int start, add, expect;
  } cases[] = {
      {0, 250, 250},  {INT_MAX - 10, 250, INT_MAX}, {INT_MAX, INT_MAX, INT_MAX}, {INT_MIN + 5, -100, INT_MIN},
      {100, -30, 70},
  };
  Engine::LogCapture log;
  for (const Case& c : cases) {
    StoredKeys::cash.Set(c.start);
    // A sum that is cut off at the limit still counts as a successful write.
    EXPECT_TRUE(StoredKeys::cash.Add(c.add));
    EXPECT_EQ(StoredKeys::cash.Get(), c.expect) << c.start << " + " << c.add;
  }
  // Three of the five cases leave the range, the second, third and fourth, and each logs one
  // warning. The ordinary sums log none.
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "32-bit range"), 3);
}

TEST_F(StoredKeysTest, SpendTakesThePriceOnlyFromABalanceThatCoversIt) {
  // One short of the price: the refusal must leave the balance whole, not take part of it. With
  // exactly 300 the purchase goes through and leaves 0.
  StoredKeys::cash.Set(299);
  EXPECT_FALSE(StoredKeys::cash.Spend(300));
  EXPECT_EQ(StoredKeys::cash.Get(), 299);
  StoredKeys::cash.Set(300);
  EXPECT_TRUE(StoredKeys::cash.Spend(300));
  EXPECT_EQ(StoredKeys::cash.Get(), 0);
  // Spending down to 0 keeps the key in the store; a zero balance is not the same as an absent
  // one.
  EXPECT_TRUE(StoredKeys::cash.Present());
  Engine::LogCapture log;
  // Subtracting a price of -5 would raise the balance from 0 to 5, so a negative price is refused
  // and logged.
  EXPECT_FALSE(StoredKeys::cash.Spend(-5));
  EXPECT_EQ(StoredKeys::cash.Get(), 0);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "negative price"));
}

TEST_F(StoredKeysTest, ATransactionStagesSeveralKeysAndWritesThemTogether) {
  StoredKeys::cash.Set(500);
  {
    // The inner block ends this transaction without a Commit, which discards what it staged.
    Store::Transaction t;
    StoredKeys::cash.Add(t, -300);
    StoredKeys::healthkits.Add(t, 2);
    // Reading with the transaction sees the staged 500 - 300 = 200, while reading without it still
    // sees the stored 500.
    EXPECT_EQ(StoredKeys::cash.Get(t), 200);  // staged
    EXPECT_EQ(StoredKeys::cash.Get(), 500);   // not yet in the store
    // Abandoned: nothing lands.
  }
  EXPECT_EQ(StoredKeys::cash.Get(), 500);
  EXPECT_EQ(StoredKeys::healthkits.Get(), 0);
  // Starts over from the untouched 500. Had the abandoned -300 leaked through, the balance after
  // this commit would be -100 instead of 200.
  Store::Transaction t;
  StoredKeys::cash.Add(t, -300);
  StoredKeys::healthkits.Add(t, 2);
  StoredKeys::name.Set(t, "Ana");
  ASSERT_TRUE(t.Commit());
  EXPECT_EQ(StoredKeys::cash.Get(), 200);
  EXPECT_EQ(StoredKeys::healthkits.Get(), 2);
  EXPECT_EQ(StoredKeys::name.Get(), "Ana");
}

// Each row's meaning bounds what the game may leave in its key: a value outside it is named, one
// inside passes, and a key written with another kind than its own is reported whatever its value.
TEST_F(StoredKeysTest, EveryStoredValueIsCheckedAgainstItsKeysMeaning) {
  struct Case {
    const char* key;
    std::string text;  // written with the key's own kind unless wrongKind
    bool allowed;
    // Defaults to false so that most rows need three values; only the last row sets it.
    bool wrongKind = false;
  };
  // Many rows come in pairs on either side of a limit, such as 20 and 21 for spanwer or 7 and 8
  // for NEXTDAY. Ångström12 has 10 characters but takes 12 bytes in UTF-8, and one more character
  // is refused.
  const std::vector<Case> cases = {
      {"cash", "0", true},
      {"cash", "-1", false},
      {"gold", "2147483647", true},
      {"buyak", "1", true},
      {"buyak", "2", false},
      {"DAY03", "-1", true},
      {"DAY03", "2", false},
      {"roze", "-1", true},
      {"roze", "1", false},
      {"spanwer", "20", true},
      {"spanwer", "21", false},
      {"LevelNumberUI", "-1", false},
      {"NEXTDAY", "7", true},
      {"NEXTDAY", "8", false},
      {"totalweaponsbuy", "9", true},
      {"totalweaponsbuy", "10", false},
      {"videoRewardOwed", "127", true},
      {"videoRewardOwed", "128", false},
      {"TouchS", "100", true},
      {"TouchS", "0.5", false},
      {"TouchAS", "1", true},
      {"name", "Ångström12", true},
      {"name", "Ångström123", false},
      {"FirstRater", "no", true},
      {"FirstRater", "yes", false},
      {"CountRate", "10000000", true},
      {"CountRate", "-3", false},
      {"spinTime", "2026-03-01T10:00:00+01:00", true},
      {"spinTime", "soon", false},
      {"cash", "12", false, true},
  };
  for (const Case& c : cases) {
    // Clears the previous case, which may have used the same key, so the absent check below really
    // sees an absent key. An absent key must pass for every row.
    Store::DeleteAll();
    const StoredKeys::Row* row = StoredKeys::Find(c.key);
    ASSERT_NE(row, nullptr) << c.key;
    EXPECT_EQ(StoredKeys::CheckStoredValue(*row), "") << c.key << " absent";
    // The wrong-kind row stores "12" as text under cash. As an integer 12 would be allowed, so the
    // refusal rests on the kind alone.
    const StoredKeys::Kind kind = c.wrongKind ? StoredKeys::Kind::Text : row->kind;
    // std::stoi throws on text that is not a number or does not fit an int, so rows for integer
    // keys must hold a valid one; 2147483647 just fits.
    if (kind == StoredKeys::Kind::Int) Store::SetInt(c.key, std::stoi(c.text));
    if (kind == StoredKeys::Kind::Float) Store::SetFloat(c.key, std::stof(c.text));
    if (kind == StoredKeys::Kind::Text) Store::SetString(c.key, c.text);
    const std::string problem = StoredKeys::CheckStoredValue(*row);
    EXPECT_EQ(problem.empty(), c.allowed) << c.key << " = " << c.text << ": " << problem;
    if (!c.allowed) {
      // The message must name the key, so a report about a whole store shows which entry is wrong.
      EXPECT_NE(problem.find(c.key), std::string::npos) << problem;
    }
  }
}
