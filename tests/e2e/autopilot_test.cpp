// The autopilot through the real program: it wins a story level from a fresh store acting only
// through the player's input, prints the summary line a script reads, and repeats the same run from
// the same seed and store.
#include "program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The summary line, field by field; false unless the whole line has exactly this form.
struct Summary {
  int level = 0, shots = 0, hits = 0, deaths = 0;
  std::string won;
  double seconds = 0, hp = 0;
};
bool Parse(const std::string& line, Summary& s) {
  char won[4] = {};
  char tail = 0;
  const int n = std::sscanf(line.c_str(),
                            "autopilot level=%d won=%3s time_s=%lf hp_left=%lf shots=%d hits=%d deaths=%d%c",
                            &s.level, won, &s.seconds, &s.hp, &s.shots, &s.hits, &s.deaths, &tail);
  s.won = won;
  return n == 7 && (s.won == "yes" || s.won == "no");
}

E2E::RunResult Pilot(const std::vector<std::string>& extra) {
  E2E::TempDir dir;
  std::vector<std::string> args = {"--headless", "--autopilot", "--data-dir", dir.Path().string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return E2E::Run(args);
}

TEST(Autopilot, WinsLevelTwoFromAFreshStoreAndTheSameSeedPlaysTheSameRun) {
  const E2E::RunResult first = Pilot({"--level", "2", "--seed", "7"});
  ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
  const std::vector<std::string> lines = E2E::Lines(first.out);
  ASSERT_EQ(lines.size(), 2u) << first.out;
  Summary s;
  ASSERT_TRUE(Parse(lines[0], s)) << lines[0];
  EXPECT_EQ(s.level, 2);
  EXPECT_EQ(s.won, "yes");
  EXPECT_GT(s.hits, 0);
  EXPECT_LE(s.hits, s.shots);
  EXPECT_GT(s.hp, 0);
  EXPECT_EQ(lines[1].rfind("autopilot hash=", 0), 0u) << lines[1];
  // The readable log tells the story: the level, what it saw, the win.
  EXPECT_NE(first.err.find("level 2 begins"), std::string::npos) << first.err;
  EXPECT_NE(first.err.find("in sight at"), std::string::npos);
  EXPECT_NE(first.err.find("level 2 won in"), std::string::npos);

  const E2E::RunResult again = Pilot({"--level", "2", "--seed", "7"});
  EXPECT_EQ(again.out, first.out);
}

TEST(Autopilot, ARunStoppedBeforeTheWinSaysSoAndFails) {
  const E2E::RunResult r = Pilot({"--level", "3", "--frames", "90"});
  EXPECT_EQ(r.exitCode, 1);
  const std::vector<std::string> lines = E2E::Lines(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;
  Summary s;
  ASSERT_TRUE(Parse(lines[0], s)) << lines[0];
  EXPECT_EQ(s.won, "no");
  EXPECT_NE(r.err.find("given up: the program stopped before the end"), std::string::npos) << r.err;
}

}  // namespace
