// The random player on the real game, headless: short runs from a fresh store with the mouse and
// with fingers end with the summary line and no violation, a seed replays its run, a store holding a
// value outside its key's meaning stops the run at once, and bad seconds are refused plainly.
#include "program.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using E2E::Lines;

struct MonkeyRun {
  E2E::RunResult result;
  std::string summary;  // the last line of standard output
};

MonkeyRun Monkey(const E2E::TempDir& dir, const std::string& seconds, const std::string& seed, bool touch,
                 const std::string& input = {}) {
  std::vector<std::string> args = {"--headless", "--data-dir", dir.Path().string(), "--seed", seed};
  if (touch) args.push_back("--touch");
  if (!input.empty()) {
    // A drive session prepares the store first.
    auto prep = args;
    prep.push_back("--drive");
    E2E::Run(prep, input + "quit\n");
  }
  args.insert(args.end(), {"--monkey", seconds});
  MonkeyRun run{E2E::Run(args), {}};
  const auto lines = Lines(run.result.out);
  if (!lines.empty()) run.summary = lines.back();
  return run;
}

TEST(MonkeyRun, ShortRunsFromAFreshStoreFindNothingWithTheMouseOrWithFingers) {
  struct Case {
    const char* seed;
    bool touch;
  };
  for (const Case& c : {Case{"1", false}, Case{"2", true}, Case{"3", false}}) {
    E2E::TempDir dir;
    const MonkeyRun run = Monkey(dir, "45", c.seed, c.touch);
    EXPECT_EQ(run.result.exitCode, 0) << run.result.out;
    long long actions = 0;
    int screens = 0, violations = -1, end = 0;
    ASSERT_EQ(std::sscanf(run.summary.c_str(), "monkey seconds=45.0 actions=%lld screens=%d violations=%d%n",
                          &actions, &screens, &violations, &end),
              3)
        << run.summary;
    EXPECT_EQ(static_cast<size_t>(end), run.summary.size()) << run.summary;
    EXPECT_EQ(violations, 0);
    EXPECT_GT(actions, 50);
    EXPECT_GE(screens, 3);
    EXPECT_NE(run.result.out.find(c.touch ? "tap Canvas/" : "click Canvas/"), std::string::npos)
        << "a readable log of the presses";
    EXPECT_EQ(run.result.err.find("runtime error"), std::string::npos) << run.result.err;
  }
}

TEST(MonkeyRun, TheSameSeedAndStorePlayTheSameRun) {
  E2E::TempDir a, b;
  const MonkeyRun first = Monkey(a, "30", "9", false);
  const MonkeyRun second = Monkey(b, "30", "9", false);
  EXPECT_EQ(first.result.exitCode, 0);
  EXPECT_EQ(first.result.out, second.result.out);
}

TEST(MonkeyRun, AStoredValueOutsideItsMeaningStopsTheRunBeforeAnyActionWithTheSeed) {
  E2E::TempDir dir;
  const MonkeyRun run = Monkey(dir, "30", "4", false, "store set cash int -5\n");
  EXPECT_EQ(run.result.exitCode, 1);
  EXPECT_NE(run.result.out.find("VIOLATION seed=4 before the first action"), std::string::npos)
      << run.result.out;
  EXPECT_NE(run.result.out.find("\"cash\" holds -5"), std::string::npos) << run.result.out;
  EXPECT_NE(run.summary.find("violations=1"), std::string::npos) << run.summary;
}

TEST(MonkeyRun, SecondsMustBeANumberInRangeAndTheMonkeyPlaysAlone) {
  for (auto args : std::vector<std::vector<std::string>>{{"--monkey", "soon"},
                                                         {"--monkey", "0"},
                                                         {"--monkey", "-3"},
                                                         {"--monkey", "5", "--drive"},
                                                         {"--monkey", "5", "--autopilot"}}) {
    args.push_back("--headless");
    const auto r = E2E::Run(args);
    EXPECT_NE(r.exitCode, 0) << args[1];
    EXPECT_NE(r.err.find("--monkey"), std::string::npos) << r.err;
  }
}

}  // namespace
