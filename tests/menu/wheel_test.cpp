// The spin wheel: the first free spin, the 12-hour countdown and its return, the clock moved back,
// the paid spin's price and lock, the claim paid once, and a working wheel after every scene load.
#include "ads/rewarded_video_ads.h"
#include "menu/spin_wheel.h"
#include "menu_fixture.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"

#include <cmath>

using namespace MenuTest;
using Engine::Clock;

namespace {

// Drives the spin wheel through its three ways to spin: free, for gold and after a video.
// MakeWheel wires the wheel's label and prize objects, a test starts a spin, Settle steps until
// the wheel stops, and OnCollect pays. Two times matter here: world steps turn the wheel and run
// its locks, while the set clock decides when the free spin returns and moves only when a test
// advances it.
class Wheel : public MenuFixture {
 protected:
  SpinWheel* MakeWheel() {
    Engine::GameObject* g = Engine::GameObject::Create("Wheel", true);
    auto* w = g->AddComponent<SpinWheel>();
    w->time = Label("Time");
    w->RewardMain = Obj("RewardMain");
    w->gold = Obj("gold");
    w->cash = Obj("cash");
    w->Grenade = Obj("Grenade");
    w->Kit = Obj("Kit");
    w->CashParticle = Obj("CashParticle");
    w->GoldParticle = Obj("GoldParticle");
    w->OtherParticle = Obj("OtherParticle");
    world.Step(1);
    return w;
  }
  std::string Countdown(SpinWheel* w) { return w->time.Get()->GetText(); }
  // Steps until the wheel has stopped.
  void Settle(SpinWheel* w) {
    world.Step(1);
    // At 60 frames a second, 600 frames allow ten seconds for the wheel to stop. A failed ASSERT
    // leaves only this helper, so the calling test carries on.
    ASSERT_TRUE(world.StepUntil([w] { return !w->spinning; }, 600));
  }
};

}  // namespace

TEST_F(Wheel, TheFirstFreeSpinIsThereAtOnceAndReturnsTwelveHoursAfterTheLast) {
  SpinWheel* w = MakeWheel();
  world.Step(1);
  EXPECT_EQ(Int("spin"), 1);
  EXPECT_EQ(Int("roze"), -1);
  EXPECT_EQ(Countdown(w), "00:00:00");
  w->Spin();
  EXPECT_EQ(Int("spin"), 0);
  world.Step(1);
  EXPECT_EQ(Countdown(w), "11:59:59");
  w->Spin();  // used: nothing
  Settle(w);
  EXPECT_TRUE(w->RewardMain.Get()->ActiveSelf());
  // One second short of twelve hours the label already reads zero, because it starts at 11:59:59,
  // but the spin is not back yet. The next second brings it.
  Clock::Advance(12 * 3600 - 1);
  world.Step(1);
  EXPECT_EQ(Countdown(w), "00:00:00");
  EXPECT_EQ(Int("spin"), 0);
  Clock::Advance(1);
  world.Step(1);
  EXPECT_EQ(Int("spin"), 1);
  // A player back after 30 hours finds it too.
  w->Spin();
  Settle(w);
  Clock::Advance(30 * 3600);
  world.Step(1);
  EXPECT_EQ(Int("spin"), 1);
}

TEST_F(Wheel, TheClockMovedBackRestartsTheWaitWithoutANegativeTimer) {
  SpinWheel* w = MakeWheel();
  w->Spin();
  Settle(w);
  Clock::Advance(3 * 3600);
  world.Step(1);
  EXPECT_EQ(Countdown(w), "08:59:59");
  // The spin was three hours ago, so two days back puts the clock 45 hours before it. The wait
  // starts afresh from the new time: twelve hours later the spin is back, although the clock is
  // still 33 hours before the first spin.
  Clock::Advance(-2 * 86400);
  world.Step(1);
  EXPECT_EQ(Countdown(w), "11:59:59");
  EXPECT_EQ(Int("spin"), 0);
  Clock::Advance(12 * 3600);
  world.Step(1);
  EXPECT_EQ(Int("spin"), 1);
}

TEST_F(Wheel, AnUnreadableSpinTimeCountsAsAbsent) {
  SpinWheel* w = MakeWheel();
  // With no spin left and a time that cannot be read, the wheel must offer the spin at once, not
  // wait for a moment it cannot work out.
  Engine::Store::SetInt("spin", 0);
  Engine::Store::SetString("spinTime", "31/31/31 nope");
  world.Step(1);
  EXPECT_EQ(Int("spin"), 1);
  EXPECT_EQ(Countdown(w), "00:00:00");
}

TEST_F(Wheel, ThePaidSpinCostsTenGoldOnceWithinItsLock) {
  MainMenuManager* m = MakeManager();
  SpinWheel* w = MakeWheel();
  SetInt("gold", 9);
  w->OnGoldSpin();
  EXPECT_EQ(Shortfall(m), MainMenuManager::NeedGold);
  EXPECT_EQ(Int("gold"), 9);
  // Enough for two spins, so the second press is held back by the lock and not by a lack of gold;
  // without the lock 0 would remain.
  SetInt("gold", 20);
  w->OnGoldSpin();
  w->OnGoldSpin();
  EXPECT_EQ(Int("gold"), 10);
  Settle(w);
  // Waits out the lock, counted here from after the wheel has stopped, so the third press can take
  // the last ten.
  world.Step(static_cast<int>(5.2f * 60));
  w->OnGoldSpin();
  EXPECT_EQ(Int("gold"), 0);
}

TEST_F(Wheel, StopsOnTheDrawnSegmentAndPaysItsPrizeOnce) {
  SpinWheel* w = MakeWheel();
  const struct {
    int code;
    const char* key;
    int amount;
  } prizes[] = {{1, "grenades", 2}, {2, "cash", 250}, {3, "healthkits", 2}, {4, "gold", 15},
                {5, "grenades", 2}, {6, "cash", 250}, {7, "healthkits", 2}, {8, "gold", 15}};
  for (const auto& p : prizes) {
    SCOPED_TRACE(p.code);
    // All eight segments get the same code, so the prize is known whichever segment is drawn.
    w->prize.assign(8, p.code);
    w->GiveRewardforwatchingVideoAd();
    Settle(w);
    const float angle = w->GetTransform().LocalEulerAngles().z;
    // Eight segments of 45 degrees make the circle: item 3 stops at 135, and item 8 at 360, which
    // wraps to 0. The measured angle gets 360 added first because fmod keeps the sign of a
    // negative angle.
    const float expected = std::fmod(45.0f * static_cast<float>(w->itemNumber), 360.0f);
    EXPECT_NEAR(std::fmod(angle + 360.0f, 360.0f), expected, 0.05f);
    // Codes 5 to 8 repeat the prizes of 1 to 4, so the balance grows over the rounds and is
    // compared with its value just before collecting.
    const int before = Int(p.key);
    w->OnCollect();
    w->OnCollect();
    EXPECT_EQ(Int(p.key), before + p.amount);
    world.Step(static_cast<int>(5.2f * 60));
  }
  w->prize.assign(8, 9);  // a code outside the table pays nothing
  w->GiveRewardforwatchingVideoAd();
  Settle(w);
  const int cash = Int("cash"), gold = Int("gold");
  w->OnCollect();
  EXPECT_EQ(Int("cash"), cash);
  EXPECT_EQ(Int("gold"), gold);
}

TEST_F(Wheel, EveryMenuSceneHasALiveWheelAfterComingBackFromALevel) {
  Engine::SceneManager::SetBuildList(
      {{"Menu",
        [](Engine::SceneBuild& b) {
          b.Do([] { Engine::GameObject::Create("Wheel", true)->AddComponent<SpinWheel>(); });
        }},
       {"Level", [](Engine::SceneBuild& b) { b.Do([] { Engine::GameObject::Create("Level"); }); }}});
  Engine::SceneManager::LoadScene(0);
  world.Step(2);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Engine::SceneManager::LoadScene(1);
    world.Step(2);
    // The static handle must be empty in the level, since the wheel it pointed to went away with
    // the menu scene.
    EXPECT_FALSE(SpinWheel::Instance);
    Engine::SceneManager::LoadScene(0);
    world.Step(2);
    SpinWheel* w = SpinWheel::Instance.Get();
    ASSERT_NE(w, nullptr);
    SetInt("gold", 10);
    w->OnGoldSpin();
    EXPECT_EQ(Int("gold"), 0);
    EXPECT_TRUE(w->spinning);
  }
}

TEST(WheelCountdown, CountsDownFromElevenFiftyNineFiftyNine) {
  EXPECT_EQ(SpinWheel::Countdown(0), "11:59:59");
  // 3661 seconds are 1:01:01; taken from 11:59:59 that leaves 10:58:58.
  EXPECT_EQ(SpinWheel::Countdown(3661), "10:58:58");
  EXPECT_EQ(SpinWheel::Countdown(12 * 3600 - 1), "00:00:00");
  // Elapsed times outside the twelve hours are held at the ends: a negative one shows the full
  // wait, a longer one shows zero.
  EXPECT_EQ(SpinWheel::Countdown(-50), "11:59:59");
  EXPECT_EQ(SpinWheel::Countdown(40 * 3600), "00:00:00");
}
