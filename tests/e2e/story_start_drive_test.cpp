// The start of a story level through the real program: on a fresh store level 1 opens with the
// nine-second helicopter cutscene, the HUD hidden, and stores its end; another level chosen before the
// cutscene was seen starts straight away and keeps its spawn number.
#include "program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The replies' values (after "ok "), in order; a failed reply fails the test.
std::vector<std::string> Values(const E2E::RunResult& r) {
  std::vector<std::string> values;
  for (const std::string& line : E2E::Lines(r.out)) {
    EXPECT_EQ(line.rfind("ok", 0), 0u) << line;
    values.push_back(line.size() > 3 ? line.substr(3) : std::string());
  }
  return values;
}

bool Played(const std::string& sounds, const std::string& clip) {
  return sounds.find("{\"clip\":\"" + clip + "\"") != std::string::npos;
}

}  // namespace

TEST(StoryStart, AFreshStoreOpensLevelOneWithTheCutsceneAndStoresItsEndAfterNineSeconds) {
  E2E::TempDir dir;
  // Frames are 1/60 s headless: 8.5 s, then past 9 s.
  const E2E::RunResult r = E2E::Run(
      {"--headless", "--drive", "--level", "1", "--data-dir", dir.Path().string()},
      "step 2\nsound\nactive LevelInterface/Radar\n"
      "step 508\nstore get startstory1 int\nstore get spanwer int\nactive LevelInterface/Radar\n"
      "step 40\nstore get startstory1 int\nstore get spanwer int\nactive LevelInterface/Radar\nquit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> v = Values(r);
  ASSERT_EQ(v.size(), 12u) << r.out;
  EXPECT_TRUE(Played(v[1], "Helicopter")) << v[1];
  EXPECT_EQ(v[2], "false");  // the HUD is hidden during the cutscene
  EXPECT_EQ(v[4], "0");
  EXPECT_EQ(v[5], "0");
  EXPECT_EQ(v[6], "false");
  EXPECT_EQ(v[8], "1");
  EXPECT_EQ(v[9], "1");
  EXPECT_EQ(v[10], "true");
}

TEST(StoryStart, ALevelChosenBeforeTheCutsceneWasSeenStartsWithoutIt) {
  E2E::TempDir dir;
  const E2E::RunResult r =
      E2E::Run({"--headless", "--drive", "--level", "2", "--data-dir", dir.Path().string()},
               "step 2\nsound\nstep 600\nstore get startstory1 int\nstore get spanwer int\n"
               "quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> v = Values(r);
  ASSERT_EQ(v.size(), 6u) << r.out;
  EXPECT_FALSE(Played(v[1], "Helicopter")) << v[1];
  EXPECT_EQ(v[3], "0");
  EXPECT_EQ(v[4], "2");
}
