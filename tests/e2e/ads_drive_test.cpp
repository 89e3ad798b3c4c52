// Ads through the real program and the stand-in network: the pause button's interstitial and the
// pause and play banners, the skippable video asked for when no interstitial is loaded, and a
// network told by its settings file to fail, retried with growing waits.
#include "program.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

const char* PauseButton = "click PlayerControls/PermanentMobileInput/PauseButton\n";
const char* Resume = "click LevelPanels/Pause/Frame/Resume\n";

std::vector<std::string> Values(const E2E::RunResult& r) {
  std::vector<std::string> values;
  for (const std::string& line : E2E::Lines(r.out)) {
    EXPECT_EQ(line.rfind("ok", 0), 0u) << line;
    values.push_back(line.size() > 3 ? line.substr(3) : std::string());
  }
  return values;
}

// The journal's "TIME WHAT" entries.
struct Entry {
  double time;
  std::string what;
};
std::vector<Entry> Journal(const std::string& json) {
  std::vector<Entry> out;
  size_t at = 0;
  while ((at = json.find('"', at)) != std::string::npos) {
    const size_t end = json.find('"', at + 1);
    if (end == std::string::npos) break;
    const std::string item = json.substr(at + 1, end - at - 1);
    const size_t space = item.find(' ');
    out.push_back({std::stod(item.substr(0, space)), item.substr(space + 1)});
    at = end + 1;
  }
  return out;
}

std::vector<std::string> Whats(const std::string& json) {
  std::vector<std::string> out;
  for (const Entry& e : Journal(json)) out.push_back(e.what);
  return out;
}

}  // namespace

TEST(AdsDrive, ThePauseButtonShowsTheInterstitialThenThePauseBannersAndResumingThePlayBanner) {
  E2E::TempDir dir;
  const std::string script =
      std::string("step 120\nads journal clear\n") + PauseButton + "step 10\nads\n" +
      "active AdOverlay\nclick AdOverlay/Close\nstep 5\nads journal\nads journal clear\n" + Resume +
      "step 30\nads journal\nads journal clear\n" + PauseButton + "step 5\nads journal show\nads\nquit\n";
  const E2E::RunResult r = E2E::Run(
      {"--headless", "--drive", "--touch", "--level", "2", "--data-dir", dir.Path().string()}, script);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> v = Values(r);
  ASSERT_EQ(v.size(), 19u) << r.out;
  EXPECT_EQ(v[4].rfind("fill close=late delay=1 overlay=interstitial", 0), 0u) << v[4];
  EXPECT_EQ(v[5], "true");
  // The interstitial first, then the pause banners.
  EXPECT_EQ(Whats(v[8]),
            (std::vector<std::string>{"show interstitial", "show banner.bottom", "show banner.medium",
                                      "close interstitial skipped", "load interstitial"}))
      << v[8];
  EXPECT_EQ(Whats(v[12]),
            (std::vector<std::string>{"show banner.top", "hide banner.bottom", "hide banner.medium"}))
      << v[12];
  // Pressed again while the next interstitial still loads: the skippable video instead.
  EXPECT_EQ(Whats(v[16]),
            (std::vector<std::string>{"show video.video", "show banner.bottom", "show banner.medium"}))
      << v[16];
  EXPECT_NE(v[17].find("overlay=video"), std::string::npos) << v[17];
}

TEST(AdsDrive, ANetworkToldToFailIsRetriedWithGrowingWaitsNeverMoreThanOnceASecond) {
  E2E::TempDir dir;
  std::ofstream(dir.Path() / "ads.ini") << "fill = fail\nload_delay = 0.2\n";
  const E2E::RunResult r =
      E2E::Run({"--headless", "--drive", "--frame-time", "0.05", "--data-dir", dir.Path().string()},
               "ads\nstep 1300\nads journal load interstitial\nads journal failed interstitial\nquit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> v = Values(r);
  ASSERT_EQ(v.size(), 5u) << r.out;
  EXPECT_EQ(v[0].rfind("fail ", 0), 0u) << v[0];
  const std::vector<Entry> loads = Journal(v[2]);
  ASSERT_GE(loads.size(), 6u) << v[2];  // 65 s: loads at 0, 1.2, 3.4, 7.6, 15.8, 32
  EXPECT_EQ(Journal(v[3]).size(), loads.size()) << v[3];
  double previous = 0;
  for (size_t i = 1; i < loads.size(); ++i) {
    const double gap = loads[i].time - loads[i - 1].time;
    EXPECT_GE(gap, 1.0) << v[2];
    EXPECT_GT(gap, previous) << v[2];
    previous = gap;
  }
}

TEST(AdsDrive, TheStoresEnergyVideoWatchedToTheEndPaysOnceAndStartsItsCountdown) {
  E2E::TempDir dir;
  const std::vector<std::string> args = {
      "--headless", "--drive", "--clock", "2026-06-01T12:00:00+00:00", "--data-dir", dir.Path().string()};
  ASSERT_EQ(E2E::Run(args, "store set name text Ace\nstore set welcomes int 1\nquit\n").exitCode, 0);
  const E2E::RunResult r = E2E::Run(
      args,
      "net online\nstep 90\nclick Canvas/Menu/Shop\nstep 20\nclick Canvas/Store/Frame/FreeTab\nstep 20\n"
      "click Canvas/Store/Frame/FreePage/Video/Watch\nstep 1100\nstore get energy int\n"
      "text Canvas/Store/Frame/FreePage/Video/Timer\nads journal close video\nstep 600\nstore get energy "
      "int\nquit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> v = Values(r);
  ASSERT_EQ(v.size(), 14u) << r.out;
  EXPECT_EQ(v[8], "50");
  EXPECT_EQ(v[9], "59:59");
  EXPECT_EQ(Whats(v[10]), (std::vector<std::string>{"close video.rewardedVideo finished"})) << v[10];
  EXPECT_EQ(v[12], "50");
}

namespace {

// The shows and hides of a journal, in order (loads, closes and readiness left out).
std::vector<std::string> Placements(const std::string& json) {
  std::vector<std::string> out;
  for (const std::string& what : Whats(json))
    if (what.rfind("show ", 0) == 0 || what.rfind("hide ", 0) == 0) out.push_back(what);
  return out;
}

using Shown = std::vector<std::string>;

}  // namespace

// Every moment of the placements table, through the real program: the menu's start, its weapon
// panel and the way back, the exit panel, the level's loading panel and start, the pause and the
// resume, the level completed and, in a second run, the level finished by the player's death. A
// banner that is not showing is not hidden again, so the journal lists only what changed.
TEST(AdsDrive, EveryPlacementAppearsInTheJournalAtItsMoment) {
  E2E::TempDir dir;
  const std::vector<std::string> args = {"--headless", "--drive", "--data-dir", dir.Path().string()};
  ASSERT_EQ(E2E::Run(args,
                     "store set welcomes int 1\nstore set name text Ace\nstore set energy int 50\n"
                     "store set startstory1 int 1\nstore set grenades int 2\nquit\n")
                .exitCode,
            0);
  const std::string read = "step 5\nads journal\nads journal clear\n";
  std::string s = "step 120\nads journal clear\nload 0\n" + read;  // menu start
  s += "click Canvas/Menu/Play\n" + read;                          // weapon panel
  s += "click Canvas/WeaponChoose/Back\n" + read;                  // banner back
  s += "click Canvas/Menu/Exit\n" + read;                          // exit panel
  s += "ads dismiss\nclick Canvas/ExitPanel/Frame/No\nstep 120\nclick Canvas/Menu/Play\nstep 2\n"
       "click Canvas/WeaponChoose/Play\nstep 2\nclick Canvas/LocationChoose/Frame/Missions\nstep 2\n"
       "ads journal clear\nclick Canvas/LevelsPanel/Frame/Level01\nstep 2\nads journal\n"  // loading
       "ads dismiss\nads journal clear\nawait scene 1\n" +
       read;                                             // level start
  s += "key down 27\nstep 1\nkey up 27\n" + read;        // paused
  s += "click LevelPanels/Pause/Frame/Resume\n" + read;  // resumed
  for (int i = 0; i < 4; ++i) s += "damage soldier[" + std::to_string(i) + "] 1000\n";
  s += "step 240\nads journal\n";  // completed
  const E2E::RunResult r = E2E::Run(args, s + "quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> v = Values(r);
  ASSERT_GE(v.size(), 50u) << r.out;
  size_t at = 0;
  auto next = [&](const char* moment) {
    for (; at < v.size(); ++at)
      if (!v[at].empty() && v[at][0] == '[') return Placements(v[at++]);
    ADD_FAILURE() << "no journal for " << moment;
    return Shown{};
  };
  EXPECT_EQ(next("menu start"), Shown{"show banner.bottom"});
  EXPECT_EQ(next("weapon panel"), Shown{"hide banner.bottom"});
  EXPECT_EQ(next("back to the menu"), Shown{"show banner.bottom"});
  EXPECT_EQ(next("exit panel"), Shown{"show interstitial"});
  EXPECT_EQ(next("loading"), (Shown{"show interstitial", "show banner.medium", "show banner.bottom"}));
  EXPECT_EQ(next("level start"), (Shown{"show banner.top", "hide banner.bottom", "hide banner.medium"}));
  EXPECT_EQ(next("paused"), (Shown{"hide banner.top", "show banner.bottom", "show banner.medium"}));
  EXPECT_EQ(next("resumed"), (Shown{"show banner.top", "hide banner.bottom", "hide banner.medium"}));
  EXPECT_EQ(next("completed"),
            (Shown{"show interstitial", "hide banner.top", "show banner.bottom", "show banner.medium"}));

  // Finished: the player holds a grenade past its fuse; two seconds after the death the end's ads.
  const E2E::RunResult f = E2E::Run(
      {"--headless", "--drive", "--level", "2", "--data-dir", dir.Path().string()},
      "step 90\nkey down 27\nstep 1\nkey up 27\nstep 5\nclick LevelPanels/Pause/Frame/Resume\nstep 5\n"
      "ads journal clear\nkey down 103\nstep 300\nkey up 103\nstep 60\nads journal\nstep 120\n"
      "active LevelPanels/Finish\nads journal\nquit\n");
  ASSERT_EQ(f.exitCode, 0) << f.err;
  const std::vector<std::string> w = Values(f);
  ASSERT_EQ(w.size(), 17u) << f.out;
  EXPECT_EQ(Placements(w[12]), Shown{}) << "before the finish delay";
  EXPECT_EQ(w[14], "true");
  EXPECT_EQ(Placements(w[15]),
            (Shown{"show interstitial", "hide banner.top", "show banner.bottom", "show banner.medium"}));
}
