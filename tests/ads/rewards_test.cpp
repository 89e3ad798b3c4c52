// Rewarded videos and their payout: a request counts only for the video it starts, a skipped video
// pays nothing, a finished one pays exactly once (also when the menu was gone or the game paused
// while it played, and after a restart), a process killed mid-video pays nothing, and the slots'
// cooldowns with their countdowns across restarts and clock changes.
#include "ads_fixture.h"

#include "menu/reward_handler.h"
#include "platform/core/time.h"

namespace {

using AdsTest::AdsFixture;
using Engine::Ads::StandIn;
namespace K = StoredKeys;

class RewardsTest : public AdsFixture {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    MakeMenu();
    MakeHandler();
    Seconds(1);  // the videos are ready
  }
  RewardHandler* MakeHandler() {
    Engine::GameObject* g = Engine::GameObject::Create("RewardHandler");
    handler = g->AddComponent<RewardHandler>();
    for (int i = 0; i < RewardHandler::SlotCount; ++i) {
      handler->VideoTimer[static_cast<size_t>(i)] =
          Engine::GameObject::Create("Timer", true)->AddComponent<Engine::Text>();
      Engine::GameObject* locker = Engine::GameObject::Create("Locker");
      locker->SetActive(false);
      handler->Locker[static_cast<size_t>(i)] = locker;
    }
    return handler;
  }
  std::string Timer(int slot) const {
    return handler->VideoTimer[static_cast<size_t>(slot - 1)].Get()->GetText();
  }
  // Watches slot 1's video through to the end and closes it.
  void WatchEnergyVideo() {
    menu->_VideoEnergy();
    Seconds(3.2f);
    StandIn::CloseOverlay();
    Seconds(0.2f);
  }
  RewardHandler* handler = nullptr;
};

TEST_F(RewardsTest, AllSlotsAreReadyOnTheFirstStart) {
  for (int n = 1; n <= 5; ++n) {
    EXPECT_EQ(K::watch(n).Get(), 1) << n;
    EXPECT_EQ(Timer(n), "Watch") << n;
  }
}

TEST_F(RewardsTest, AVideoWatchedToTheEndPaysItsSlotOnceAndStartsTheCountdown) {
  WatchEnergyVideo();
  EXPECT_EQ(K::energy.Get(), 50);
  EXPECT_EQ(K::watch(1).Get(), 0);
  EXPECT_FALSE(K::videoWatchTime(1).Get().empty());
  EXPECT_EQ(RewardDispatch::Owed(), 0u);
  EXPECT_EQ(Timer(1), "59:59");
  EXPECT_TRUE(handler->Locker[4].Get()->ActiveSelf());
  Seconds(5);
  EXPECT_EQ(K::energy.Get(), 50);  // once
  // The same slot asked again while cooling: the video plays, nothing is paid.
  WatchEnergyVideo();
  EXPECT_EQ(K::energy.Get(), 50);
  EXPECT_EQ(RewardDispatch::Owed(), 0u);
}

TEST_F(RewardsTest, EachGiftSlotPaysItsOwnGoodsAndCoolsForItsOwnHour) {
  struct Case {
    int slot, cash, gold;  // the slot and the balances after its payout
  };
  const Case cases[] = {{2, 50, 2}, {3, 120, 6}, {4, 220, 12}, {5, 420, 20}};
  for (const Case& c : cases) {
    switch (c.slot) {
      case 2:
        menu->_Hour1();
        break;
      case 3:
        menu->_Hour2();
        break;
      case 4:
        menu->_Hour3();
        break;
      default:
        menu->_Hour4();
        break;
    }
    Seconds(3.2f);
    StandIn::CloseOverlay();
    Seconds(1);  // closed, and the next video loaded
    EXPECT_EQ(K::watch(c.slot).Get(), 0) << c.slot;
    EXPECT_EQ(K::cash.Get(), c.cash) << c.slot;
    EXPECT_EQ(K::gold.Get(), c.gold) << c.slot;
  }
  EXPECT_EQ(K::watch(1).Get(), 1);
  EXPECT_EQ(K::energy.Get(), 0);
  // Each gift slot counts its own hour down and shows its cooling overlay (lockers 0..3).
  Seconds(0.1f);
  for (int slot = 2; slot <= 5; ++slot) {
    EXPECT_EQ(Timer(slot).size(), 5u) << slot;
    EXPECT_EQ(Timer(slot).substr(0, 2), "59") << slot;
  }
  for (size_t locker = 0; locker < 4; ++locker)
    EXPECT_TRUE(handler->Locker[locker].Get()->ActiveSelf()) << locker;
  Engine::Clock::Advance(3600);
  Seconds(0.1f);
  for (int slot = 2; slot <= 5; ++slot) {
    EXPECT_EQ(Timer(slot), "Watch") << slot;
    EXPECT_EQ(K::watch(slot).Get(), 1) << slot;
  }
  for (size_t locker = 0; locker < 4; ++locker)
    EXPECT_FALSE(handler->Locker[locker].Get()->ActiveSelf()) << locker;
}

TEST_F(RewardsTest, AVideoClosedEarlyPaysNothingAndLeavesTheSlotReady) {
  menu->_VideoEnergy();
  Seconds(1);
  EXPECT_EQ(StandIn::OverlayKind(), "video");
  StandIn::CloseOverlay();
  Seconds(1);
  EXPECT_EQ(K::energy.Get(), 0);
  EXPECT_EQ(K::watch(1).Get(), 1);
  EXPECT_EQ(RewardDispatch::Owed(), 0u);
  // Nothing is left behind for the next video either.
  menu->_Hour1();
  Seconds(3.2f);
  StandIn::CloseOverlay();
  Seconds(0.2f);
  EXPECT_EQ(K::energy.Get(), 0);
  EXPECT_EQ(K::cash.Get(), 50);
}

TEST_F(RewardsTest, ARequestWhoseVideoNeverShowedIsNotPaidByTheNextVideo) {
  StandIn::Settings().fill = Engine::Ads::Fill::Empty;
  menu->_VideoEnergy();  // shown: the placement is ready; closed at once and none comes after
  StandIn::CloseOverlay();
  Seconds(1);
  menu->_Hour2();  // nothing ready: no video
  EXPECT_EQ(StandIn::OverlayKind(), "");
  EXPECT_FALSE(menu->freeEnergy || menu->Hour2);
  StandIn::Settings().fill = Engine::Ads::Fill::Fill;
  Seconds(31);
  menu->_Hour1();
  Seconds(3.2f);
  StandIn::CloseOverlay();
  Seconds(0.2f);
  EXPECT_EQ(K::energy.Get(), 0);
  EXPECT_EQ(K::cash.Get(), 50);  // slot 2 only
  EXPECT_EQ(K::watch(3).Get(), 1);
}

TEST_F(RewardsTest, AVideoFinishedWhileTheMenuIsGoneIsPaidOnceWhenTheMenuIsBack) {
  menu->_VideoEnergy();
  Seconds(0.5f);
  Engine::Destroy(&menu->GetGameObject());  // the scene changes under the video
  Seconds(3);
  StandIn::CloseOverlay();
  Seconds(1);
  EXPECT_EQ(K::energy.Get(), 0);
  EXPECT_EQ(RewardDispatch::Owed(), static_cast<unsigned>(RewardDispatch::freeEnergy));
  MakeMenu();
  Seconds(0.2f);
  EXPECT_EQ(K::energy.Get(), 50);
  EXPECT_EQ(RewardDispatch::Owed(), 0u);
  Seconds(2);
  EXPECT_EQ(K::energy.Get(), 50);
}

TEST_F(RewardsTest, AVideoFinishedWhileTheGameIsPausedPaysOnce) {
  menu->_VideoEnergy();
  Engine::Time::SetTimeScale(0);
  Seconds(3.2f);
  StandIn::CloseOverlay();
  Seconds(1);
  Engine::Time::SetTimeScale(1);
  Seconds(1);
  EXPECT_EQ(K::energy.Get(), 50);
}

TEST_F(RewardsTest, AnOwedRewardSurvivesARestartAndIsPaidOnce) {
  menu->_Hour4();
  Engine::Destroy(&menu->GetGameObject());
  Seconds(3.2f);
  StandIn::CloseOverlay();
  Seconds(0.2f);
  NewWorld();
  MakeMenu();
  MakeHandler();
  Seconds(0.5f);
  EXPECT_EQ(K::cash.Get(), 200);
  EXPECT_EQ(K::gold.Get(), 8);
  NewWorld();
  MakeMenu();
  Seconds(0.5f);
  EXPECT_EQ(K::cash.Get(), 200);
}

TEST_F(RewardsTest, AProcessKilledDuringAVideoPaysNothingAndKeepsTheSlotReady) {
  menu->_VideoEnergy();
  Seconds(2.5f);
  EXPECT_EQ(StandIn::OverlayKind(), "video");
  NewWorld();  // the process ends with the video on screen
  MakeMenu();
  MakeHandler();
  Seconds(5);
  EXPECT_EQ(K::energy.Get(), 0);
  EXPECT_EQ(K::watch(1).Get(), 1);
  EXPECT_EQ(Timer(1), "Watch");
}

TEST_F(RewardsTest, TheFirstNetworksRewardedVideoPaysThroughTheSameDispatch) {
  menu->_Hour3();  // the menu's request; the scene's own button shows the first network's video
  admob->showRewardedVideoAd();
  Seconds(3.2f);
  StandIn::CloseOverlay();
  Seconds(0.2f);
  EXPECT_EQ(K::cash.Get(), 100);
  EXPECT_EQ(K::gold.Get(), 6);
}

TEST_F(RewardsTest, CooldownsHoldAcrossRestartsAndClockChanges) {
  WatchEnergyVideo();
  Engine::Clock::Advance(10 * 60);
  Seconds(0.1f);
  EXPECT_EQ(Timer(1), "49:59");
  NewWorld();  // restart: the cooldown comes from the store
  MakeMenu();
  MakeHandler();
  Seconds(0.1f);
  EXPECT_EQ(Timer(1), "49:59");
  Engine::Clock::Advance(-3600);  // back an hour, before the payout: the hour runs from now
  Seconds(0.1f);
  EXPECT_EQ(Timer(1), "59:59");
  EXPECT_EQ(K::watch(1).Get(), 0);
  Engine::Clock::Advance(3599);
  Seconds(0.1f);
  EXPECT_EQ(Timer(1), "00:00");
  Engine::Clock::Advance(1);
  Seconds(0.1f);
  EXPECT_EQ(Timer(1), "Watch");
  EXPECT_EQ(K::watch(1).Get(), 1);
  EXPECT_FALSE(handler->Locker[4].Get()->ActiveSelf());
  // Forward three days after another payout: ready.
  Seconds(1);
  WatchEnergyVideo();
  EXPECT_EQ(K::watch(1).Get(), 0);
  Engine::Clock::Advance(3 * 86400);
  Seconds(0.1f);
  EXPECT_EQ(Timer(1), "Watch");
  EXPECT_EQ(K::energy.Get(), 100);
}

TEST(RewardCountdown, CountsDownFromFiftyNineFiftyNine) {
  const std::pair<int64_t, const char*> cases[] = {{0, "59:59"},    {1, "59:58"},    {61, "58:58"},
                                                   {1800, "29:59"}, {3599, "00:00"}, {-5, "59:59"},
                                                   {7200, "00:00"}};
  for (const auto& [elapsed, text] : cases) EXPECT_EQ(RewardHandler::CountdownText(elapsed), text) << elapsed;
}

}  // namespace
