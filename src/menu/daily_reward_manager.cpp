// DailyRewardManager: arming, the daily advance, the claim and the view of the seven days.
#include "menu/daily_reward_manager.h"

#include "menu/economy.h"
#include "menu/main_menu_manager.h"
#include "menu/menu_util.h"
#include "menu/stored_time.h"
#include "platform/clock/clock.h"
#include "platform/core/log.h"
#include "platform/store/store.h"
#include "progress/stored_keys.h"

namespace {

// Runs a seven-day reward calendar held in the store, where a day's key is 0 while closed, 1 when
// claimable and -1 once received. Awake arms day 1 on the first run, lets CheckDay open at most
// one more day, then has RefreshDays show the result. A claim pays the lowest open day and moves
// NEXTDAY on; CheckDay reads that number on a later start to know which day to open.
StoredKeys::IntKey Day(int n) {
  return StoredKeys::DAY(n);
}

}  // namespace

void DailyRewardManager::Awake() {
  // The flag and day 1 share one commit, so the flag cannot be stored without the day it stands
  // for.
  if (StoredKeys::FIRSTTIMEREWARD.Get() == 0)
    Economy::Deal().Set(StoredKeys::FIRSTTIMEREWARD, 1).Set(StoredKeys::DAY(1), 1).Commit();
  CheckDay();
  RefreshDays();
}

void DailyRewardManager::CheckDay() {
  using Engine::Store;
  const int64_t now = Engine::Clock::Now();
  // With no date to measure from, the count starts now and no day opens.
  const std::optional<int64_t> last =
      StoredKeys::PLAYDATE.Present() ? StoredTime::Read(StoredKeys::PLAYDATE) : std::nullopt;
  if (!last) {
    updatedDate = StoredTime::Format(now);
    StoredKeys::PLAYDATE.Set(updatedDate);
    return;
  }
  const int64_t elapsed = now - *last;
  if (elapsed < 0) {
    // The clock is before the last advance: nothing opens, and the day is counted from now so the
    // calendar neither pays twice nor waits for the old date to come round again.
    Engine::Log::Warning("The clock is before the calendar's last advance; the day is counted from now");
    updatedDate = StoredTime::Format(now);
    StoredKeys::PLAYDATE.Set(updatedDate);
    return;
  }
  // Integer division counts whole days: 86399 seconds give 0 and return, 86400 give 1. Three days
  // away still open a single day.
  if (elapsed / 86400 < 1) return;
  const int next = StoredKeys::NEXTDAY.Get();
  updatedDate = StoredTime::Format(now);
  Economy::Deal deal;
  // A claim moves NEXTDAY, not this method, so a day left unclaimed is set to 1 again instead of
  // the following one opening.
  if (next >= 1 && next <= 7) deal.Set(Day(next), 1);
  deal.Set(StoredKeys::PLAYDATE, updatedDate).Commit();
}

void DailyRewardManager::RefreshDays() {
  for (size_t d = 0; d < 7; ++d) {
    const int state = Day(static_cast<int>(d) + 1).Get();
    if (state == -1) {
      MenuUtil::SetActive(dayReceived[d], true);
    } else if (state == 1) {
      MenuUtil::SetActive(dayReceiveButton[d], true);
    } else if (state == 0) {
      MenuUtil::SetActive(dayReceived[d], false);
      MenuUtil::SetActive(dayReceiveButton[d], false);
    }
  }
}

void DailyRewardManager::_ReceiveDailyRewardButton() {
  MenuUtil::Sound(&MyAudioManager::UnlockStore);
  int day = 0;
  for (int d = 1; d <= 7 && day == 0; ++d)
    if (Day(d).Get() == 1) day = d;
  if (day != 0) {
    Economy::Deal deal;
    deal.Set(Day(day), -1);
    // Held back until the commit succeeds, so a refused payout shows no effect and leaves the
    // panel open.
    void (MainMenuManager::*effect)() = nullptr;
    switch (day) {
      case 1:
        deal.Add(StoredKeys::cash, 200);
        effect = &MainMenuManager::ShowCashParticle;
        break;
      case 2:
        deal.Add(StoredKeys::grenades, 2);
        effect = &MainMenuManager::ShowOthersParticle;
        break;
      case 3:
        deal.Add(StoredKeys::healthkits, 2);
        effect = &MainMenuManager::ShowOthersParticle;
        break;
      case 4:
        deal.Add(StoredKeys::gold, 5);
        effect = &MainMenuManager::ShowGoldParticle;
        break;
      case 5:
        deal.Add(StoredKeys::gold, 8).Add(StoredKeys::cash, 200);
        effect = &MainMenuManager::ShowCashGoldParticle;
        break;
      case 6:
        deal.Add(StoredKeys::gold, 10).Add(StoredKeys::cash, 500);
        effect = &MainMenuManager::ShowCashGoldParticle;
        break;
      default:
        deal.Add(StoredKeys::gold, 12).Add(StoredKeys::cash, 500);
        effect = &MainMenuManager::ShowCashGoldParticle;
        // Staged after the -1 above, so for the claimed day this zero is the value that lands.
        for (int d = 1; d <= StoredKeys::DayKeyCount; ++d) deal.Set(Day(d), 0);
        break;
    }
    // Part of the same deal as the reward: claiming day 3 stores 4, claiming day 7 stores 1.
    deal.Set(StoredKeys::NEXTDAY, day == 7 ? 1 : day + 1);
    if (deal.Commit()) {
      if (MainMenuManager* m = MainMenuManager::Instance.Get()) (m->*effect)();
      StartCoroutine(UnactiveDaily());
    }
  }
  RefreshDays();
}

Engine::Routine DailyRewardManager::UnactiveDaily() {
  co_await Engine::WaitForSeconds{3};
  MenuUtil::SetActive(DailyRewardPanel, false);
}
