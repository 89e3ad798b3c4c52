// The campaign autopilot's menu part, run as the real program: from a fresh store through the
// name, the welcome gift, the daily reward and the shop into the first level and home, twice alike;
// and a returning player's store, played with a finger, where it buys the next weapon it can
// afford, carries it, finds itself short of energy, buys a pack and starts the highest open level.
// The first two levels won, the second reached with the completion panel's Next. The stored values
// are read back with the drive protocol after each run and compared with the game's figures.
#include "program.h"
#include "replies.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using E2E::Replies;

const std::vector<std::string> Flags = {"--headless", "--offline", "--clock", "2026-06-01T12:00:00+00:00"};

E2E::RunResult Campaign(const E2E::TempDir& dir, const std::string& until, bool touch = false) {
  std::vector<std::string> args = Flags;
  args.insert(args.end(), {"--autopilot", "--until-level", until, "--data-dir", dir.Path().string()});
  if (touch) args.push_back("--touch");
  return E2E::Run(args);
}

E2E::RunResult Drive(const E2E::TempDir& dir, const std::string& script) {
  std::vector<std::string> args = Flags;
  args.insert(args.end(), {"--drive", "--data-dir", dir.Path().string()});
  return E2E::Run(args, script);
}

// The campaign's closing line of the report.
std::string CampaignLine(const std::string& out) {
  for (const std::string& line : E2E::Lines(out))
    if (line.rfind("autopilot campaign ", 0) == 0) return line;
  return {};
}

// Reads the keys and compares them with the expected values, one failure per key.
void ExpectStored(const E2E::TempDir& dir, const std::vector<std::pair<std::string, std::string>>& expected) {
  std::string script;
  for (const auto& [key, value] : expected) {
    const bool text = key == "name" || key == "Weapon";
    script += "store get " + key + (text ? " text\n" : " int\n");
  }
  const auto run = Drive(dir, script);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  Replies r(run.out);
  for (const auto& [key, value] : expected) EXPECT_EQ(r.Next(), value) << key;
}

}  // namespace

TEST(CampaignMenu, AFreshStoreGoesThroughTheNameGiftAndDailyRewardIntoTheFirstLevelAndHome) {
  E2E::TempDir dir;
  const auto run = Campaign(dir, "0");
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const std::string summary = CampaignLine(run.out);
  EXPECT_EQ(summary.rfind("autopilot campaign levels_won=0 ", 0), 0u) << summary;
  EXPECT_NE(summary.find(" mismatches=0 "), std::string::npos) << run.out;
  EXPECT_NE(summary.find("stop=\"went home from the level as asked\""), std::string::npos) << summary;
  // The gift (300 cash, 75 gold, 100 energy) and day 1 (200 cash), less the level's 5 energy; the
  // opening cutscene played to its end before the pilot went home.
  ExpectStored(dir, {{"name", "Pilot"},
                     {"welcomes", "1"},
                     {"cash", "500"},
                     {"gold", "75"},
                     {"energy", "95"},
                     {"grenades", "3"},
                     {"healthkits", "2"},
                     {"playerlevels", "1"},
                     {"totalweaponsbuy", "1"},
                     {"DAY01", "-1"},
                     {"NEXTDAY", "2"},
                     {"Weapon", "MP5"},
                     {"LevelNumberUI", "0"},
                     {"startstory1", "1"},
                     {"spanwer", "1"},
                     {"InGame", "0"},
                     {"LEVEL01", "0"}});

  // The same from another fresh store is the same run, to the hash: the level's load (its map's
  // surface baked on a worker) takes the same frames however long the bake runs.
  E2E::TempDir other;
  const auto again = Campaign(other, "0");
  EXPECT_EQ(again.out, run.out);
}

TEST(CampaignMenu, AReturningPlayerBuysTheNextWeaponCarriesItBuysEnergyAndStartsTheHighestOpenLevel) {
  E2E::TempDir dir;
  // Levels 1 to 4 won, 5200 cash (the AK47 costs 5000), 3 energy (a level takes 5), 20 gold; the
  // setting-up session's own start armed day 1 of the calendar.
  std::string setup =
      "store set welcomes int 1\nstore set name text Kai\nstore set startstory1 int 1\n"
      "store set playerlevels int 5\nstore set totalweaponsbuy int 1\n"
      "store set cash int 5200\nstore set energy int 3\nstore set gold int 20\n";
  for (int n = 1; n <= 4; ++n) setup += "store set LEVEL0" + std::to_string(n) + " int 1\n";
  ASSERT_EQ(Drive(dir, setup).exitCode, 0);
  const auto run = Campaign(dir, "0", true);  // with a finger, the level left by its pause button
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(CampaignLine(run.out).find(" mismatches=0 "), std::string::npos) << run.out;
  ExpectStored(dir, {{"name", "Kai"},
                     {"buyak", "1"},
                     {"Weapon", "AK47"},
                     {"totalweaponsbuy", "2"},
                     {"cash", "400"},  // 5200 - 5000 + 200 for day 1
                     {"gold", "10"},
                     {"energy", "98"},  // 3 + 100 for 10 gold - 5 for the level
                     {"spanwer", "5"},
                     {"LevelNumberUI", "4"},
                     {"DAY01", "-1"}});
}

TEST(CampaignMenu, TheFirstTwoLevelsWonWithNextBetweenThemPayAndUnlockAsTheTablesSay) {
  E2E::TempDir dir;
  const auto run = Campaign(dir, "2");
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const std::string summary = CampaignLine(run.out);
  EXPECT_EQ(summary.rfind("autopilot campaign levels_won=2 last_won=2 ", 0), 0u) << run.out;
  EXPECT_NE(summary.find(" mismatches=0 "), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("goes on to level 2 with Next"), std::string::npos) << run.err;
  // Whatever the stars: each level took 5 energy and paid 5 back, counted a player level and
  // opened the next; Next counted once and set up level 2 (0-based number 1).
  ExpectStored(dir, {{"energy", "100"},
                     {"playerlevels", "3"},
                     {"LEVEL01", "1"},
                     {"LEVEL02", "1"},
                     {"LEVEL03", "0"},
                     {"LevelNumber", "1"},
                     {"LevelNumberUI", "1"},
                     {"spanwer", "2"},
                     {"InGame", "0"}});
}

// Short of energy, a player back on the mission list claims the day's reward, buys energy with the
// cash it brings and plays; with neither gold nor cash for a pack it gives up, the store unchanged.
TEST(CampaignMenu, ShortOfEnergyItBuysWithWhatItHasOrGivesUp) {
  struct Case {
    const char* store;
    int exitCode;
    const char* stop;
    std::vector<std::pair<std::string, std::string>> stored;
  };
  const std::string returning =
      "store set welcomes int 1\nstore set name text Kai\nstore set startstory1 int 1\nstore set InGame int "
      "1\n";
  const Case cases[] = {
      {"store set cash int 150\nstore set energy int 2\nstore set gold int 5\n",
       0,
       "went home from the level as asked",
       {{"cash", "150"}, {"gold", "5"}, {"energy", "97"}, {"DAY01", "-1"}}},  // 150 + 200 - 200; 2 + 100 - 5
      {"store set cash int 199\nstore set energy int 4\nstore set gold int 9\nstore set DAY01 int -1\n",
       1,
       "out of energy, with too little gold and cash for more",
       {{"cash", "199"}, {"gold", "9"}, {"energy", "4"}, {"spanwer", "1"}}},
  };
  for (const Case& c : cases) {
    E2E::TempDir dir;
    ASSERT_EQ(Drive(dir, returning + c.store).exitCode, 0);
    const auto run = Campaign(dir, "0");
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
    const std::string summary = CampaignLine(run.out);
    EXPECT_NE(summary.find(" mismatches=0 "), std::string::npos) << run.out;
    EXPECT_NE(summary.find(std::string("stop=\"") + c.stop + "\""), std::string::npos) << summary;
    ExpectStored(dir, c.stored);
  }
}
