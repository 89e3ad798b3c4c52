// The daily calendar: day 1 at once, one day per elapsed day counted from the last advance, the
// clock moved back or by 23:59, a daylight-saving night, day 7 starting over, and date texts in the
// old local form or unreadable.
#include "menu/daily_reward_manager.h"
#include "menu_fixture.h"

#include "platform/core/log.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace MenuTest;
using Engine::Clock;

namespace {

class Calendar : public MenuFixture {
 protected:
  // One menu start: the calendar object is created, does its work and goes with the scene.
  DailyRewardManager* StartMenu() {
    if (live_) Engine::Destroy(&live_->GetGameObject());
    world.Step(1);
    Engine::GameObject* g = Obj("DailyReward", false);
    live_ = g->AddComponent<DailyRewardManager>();
    for (auto& r : live_->dayReceived) r = Obj("Received");
    for (auto& b : live_->dayReceiveButton) b = Obj("Claim");
    live_->DailyRewardPanel = Obj("Panel", true);
    g->SetActive(true);  // created with its scene: the work runs once the fields are set
    return live_;
  }
  std::vector<int> Days() {
    std::vector<int> d;
    for (const char* k : {"DAY01", "DAY02", "DAY03", "DAY04", "DAY05", "DAY06", "DAY07"}) d.push_back(Int(k));
    return d;
  }
  DailyRewardManager* live_ = nullptr;
};

}  // namespace

TEST_F(Calendar, FirstStartOpensDayOneAndEachLaterDayOpensTheNextOnceClaimed) {
  MainMenuManager* m = MakeManager();
  DailyRewardManager* cal = StartMenu();
  EXPECT_EQ(Days(), (std::vector<int>{1, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(cal->dayReceiveButton[0].Get()->ActiveSelf());
  cal->_ReceiveDailyRewardButton();
  EXPECT_EQ(Int("cash"), 200);
  EXPECT_EQ(Int("NEXTDAY"), 2);
  EXPECT_TRUE(m->Cash.Get()->ActiveSelf());
  cal->_ReceiveDailyRewardButton();  // nothing claimable: nothing paid
  EXPECT_EQ(Int("cash"), 200);

  struct Day {
    int gold, cash, grenades, kits;
  };
  const Day totals[] = {{0, 200, 2, 0},  {0, 200, 2, 2},  {5, 200, 2, 2},
                        {13, 400, 2, 2}, {23, 900, 2, 2}, {35, 1400, 2, 2}};
  for (int day = 2; day <= 7; ++day) {
    SCOPED_TRACE(day);
    Clock::Advance(23 * 3600 + 59 * 60);
    StartMenu();
    EXPECT_EQ(Int(("DAY0" + std::to_string(day)).c_str()), 0);  // 23:59 later: not yet
    Clock::Advance(60);
    cal = StartMenu();
    EXPECT_EQ(Int(("DAY0" + std::to_string(day)).c_str()), 1);
    cal->_ReceiveDailyRewardButton();
    const Day& t = totals[day - 2];
    EXPECT_EQ(Int("gold"), t.gold);
    EXPECT_EQ(Int("cash"), t.cash);
    EXPECT_EQ(Int("grenades"), t.grenades);
    EXPECT_EQ(Int("healthkits"), t.kits);
  }
  // Day 7 starts the calendar over.
  EXPECT_EQ(Days(), (std::vector<int>(7, 0)));
  EXPECT_EQ(Int("NEXTDAY"), 1);
  Clock::Advance(86400);
  StartMenu();
  EXPECT_EQ(Days(), (std::vector<int>{1, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Calendar, DaysDoNotAccumulateAndAnUnclaimedDayIsOpenedAgainNotAnother) {
  MakeManager();
  StartMenu()->_ReceiveDailyRewardButton();
  Clock::Advance(30 * 86400);  // a month away opens one day
  StartMenu();
  EXPECT_EQ(Days(), (std::vector<int>{-1, 1, 0, 0, 0, 0, 0}));
  Clock::Advance(86400);
  StartMenu();
  EXPECT_EQ(Days(), (std::vector<int>{-1, 1, 0, 0, 0, 0, 0}));
}

TEST_F(Calendar, TheClockMovedBackOpensNothingAndNeverPaysTwice) {
  MakeManager();
  StartMenu()->_ReceiveDailyRewardButton();
  Clock::Advance(-5 * 86400);
  StartMenu()->_ReceiveDailyRewardButton();
  EXPECT_EQ(Int("cash"), 200);
  EXPECT_EQ(Days(), (std::vector<int>{-1, 0, 0, 0, 0, 0, 0}));
  // The count restarted from the moment the clock was found behind: a day after that opens day 2.
  Clock::Advance(86400);
  StartMenu();
  EXPECT_EQ(Int("DAY02"), 1);
}

TEST_F(Calendar, ADaylightSavingNightIsNotADay) {
  const char* tz = std::getenv("TZ");
  const std::string saved = tz ? tz : "";
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  int64_t evening = 0;
  ASSERT_TRUE(Clock::ParseIso8601("2026-10-24T23:30:00", evening));
  Clock::Set(evening);
  MakeManager();
  StartMenu()->_ReceiveDailyRewardButton();
  // The autumn night gains an hour: the same wall-clock time the next evening is 25 hours on, so
  // it is a day; 23:30 wall-clock in the spring night's next evening is only 23 hours, so not.
  int64_t nextEvening = 0;
  ASSERT_TRUE(Clock::ParseIso8601("2026-10-25T22:45:00", nextEvening));
  Clock::Set(nextEvening);  // 24 h 15 min later
  StartMenu();
  EXPECT_EQ(Int("DAY02"), 1);
  Engine::Store::SetInt("DAY02", 0);
  int64_t spring = 0, springNext = 0;
  ASSERT_TRUE(Clock::ParseIso8601("2027-03-27T23:30:00", spring));
  ASSERT_TRUE(Clock::ParseIso8601("2027-03-28T23:45:00", springNext));  // 23 h 15 min later
  Clock::Set(spring);
  Engine::Store::SetString("PLAYDATE", Engine::Clock::FormatIso8601(spring));
  Clock::Set(springNext);
  StartMenu();
  EXPECT_EQ(Int("DAY02"), 0);
  if (tz) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST_F(Calendar, AnOldLocalDateIsReadAndAnUnreadableOneCountsAsAbsent) {
  MakeManager();
  Engine::Store::SetInt("FIRSTTIMEREWARD", 1);
  Engine::Store::SetInt("NEXTDAY", 3);
  // Written by an earlier version in the local general form two days ago.
  const int64_t twoDaysAgo = Start - 2 * 86400;
  int y = 0, mo = 0, d = 0;
  const int64_t local = twoDaysAgo + Clock::LocalOffset(twoDaysAgo);
  Clock::CivilFromDays(local / 86400, y, mo, d);
  const int hour = static_cast<int>(local % 86400 / 3600);
  char text[64];
  std::snprintf(text, sizeof text, "%d/%d/%d %d:%02d:00 %s", mo, d, y, hour % 12 == 0 ? 12 : hour % 12,
                static_cast<int>(local % 3600 / 60), hour < 12 ? "AM" : "PM");
  Engine::Store::SetString("PLAYDATE", text);
  StartMenu();
  EXPECT_EQ(Int("DAY03"), 1);
  EXPECT_EQ(Engine::Store::GetString("PLAYDATE"), Clock::FormatIso8601(Start));

  Engine::Store::SetInt("DAY03", 0);
  Engine::Store::SetString("PLAYDATE", "\xff\xfe not a date");
  Engine::LogCapture capture;
  StartMenu();
  EXPECT_EQ(Int("DAY03"), 0);
  EXPECT_EQ(Engine::Store::GetString("PLAYDATE"), Clock::FormatIso8601(Start));
  EXPECT_TRUE(capture.Contains(Engine::LogLevel::Warning, "not readable"));
}
