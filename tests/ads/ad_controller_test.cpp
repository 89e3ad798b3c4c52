// The first network's controller on the stand-in: banners hidden at their first load and shown on
// request, the interstitial and its fallback, and the waits between retries of failed loads.
#include "ads_fixture.h"

#include "platform/audio/audio.h"

#include <vector>

namespace {

using AdsTest::AdsFixture;
using Engine::Ads::BannerPosition;
using Engine::Ads::StandIn;

TEST_F(AdsFixture, ABannerIsHiddenAtItsFirstLoadAndShowsOnlyWhenAsked) {
  Seconds(0.1f);
  admob->ShowBannerBottomLeft_B();  // not loaded yet: nothing
  Seconds(1);
  EXPECT_TRUE(admob->isBannerLoaded);
  EXPECT_FALSE(StandIn::BannerVisible(BannerPosition::BottomLeft));
  admob->ShowBannerBottomLeft_B();
  admob->ShowBannerTop_B();
  Seconds(0.1f);
  EXPECT_TRUE(StandIn::BannerVisible(BannerPosition::BottomLeft));
  EXPECT_TRUE(StandIn::BannerVisible(BannerPosition::Top));
  EXPECT_FALSE(StandIn::BannerVisible(BannerPosition::TopLeft));
  admob->HideBannerTop_B();
  EXPECT_FALSE(StandIn::BannerVisible(BannerPosition::Top));
  // Each banner is created and loaded once, however often banners are requested.
  admob->RequestingBanners();
  admob->RequestingBanners();
  Seconds(1);
  EXPECT_EQ(Count("load banner."), 3u);
}

TEST_F(AdsFixture, AFailedBannerIsNotAskedAgain) {
  StandIn::Settings().fill = Engine::Ads::Fill::Fail;
  Seconds(1);
  StandIn::Settings().fill = Engine::Ads::Fill::Fill;
  admob->RequestingBanners();
  Seconds(2);
  admob->ShowBannerBottomLeft_B();
  EXPECT_FALSE(StandIn::BannerVisible(BannerPosition::BottomLeft));
  EXPECT_EQ(Count("load banner.bottom"), 1u);
}

TEST_F(AdsFixture, TheInterstitialShowsHoldsTheSoundAndTheNextOneLoadsWhenItCloses) {
  Seconds(1);
  admob->ShowInterstitialAd_FallbackSkip();
  Seconds(0.1f);
  EXPECT_EQ(StandIn::OverlayKind(), "interstitial");
  EXPECT_TRUE(Engine::Audio::IsInterrupted());
  const size_t loads = Count("load interstitial");
  StandIn::CloseOverlay();  // the close button
  Seconds(0.1f);
  EXPECT_FALSE(Engine::Audio::IsInterrupted());
  EXPECT_EQ(Count("load interstitial"), loads + 1);  // at once, not after a wait
  // Closed and not loaded again yet: the exit panel's call asks for the skippable video instead,
  // the loading screen's shows nothing.
  admob->ShowInterstitialAds();
  EXPECT_EQ(StandIn::OverlayKind(), "");
  admob->ShowInterstitialAd_FallbackSkip();
  EXPECT_TRUE(Journaled("show video.video"));
  EXPECT_EQ(StandIn::OverlayKind(), "video");
}

TEST_F(AdsFixture, AFailingNetworkIsRetriedWithDoublingWaitsUpToFiveMinutesAndResetOnSuccess) {
  StandIn::Settings().fill = Engine::Ads::Fill::Fail;
  world_->SetFrameTime(0.1f);
  world_->Step(1);
  world_->Step(9000);  // 15 minutes
  const std::vector<Engine::Ads::JournalEntry> loads = StandIn::JournalOf("load interstitial");
  ASSERT_GE(loads.size(), 9u);
  std::vector<double> waits;  // between a failure's answer and the next load
  for (size_t i = 1; i < loads.size(); ++i) waits.push_back(loads[i].time - loads[i - 1].time - 0.5);
  const double expected[] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 300};
  for (size_t i = 0; i < waits.size(); ++i) {
    EXPECT_NEAR(waits[i], expected[std::min<size_t>(i, 9)], 0.15) << "retry " << i;
    EXPECT_GE(waits[i], 0.95);  // never more than once a second
  }
  EXPECT_EQ(admob->InterstitialRetryDelay(), AdmobAds::MaxRetryDelay);
  // The network comes back: the next load succeeds and the wait starts again at one second.
  StandIn::Settings().fill = Engine::Ads::Fill::Fill;
  world_->Step(3100);
  EXPECT_TRUE(Engine::Ads::FirstNetwork::IsLoaded(admob->interstitial));
  EXPECT_EQ(admob->InterstitialRetryDelay(), AdmobAds::FirstRetryDelay);
  EXPECT_EQ(admob->VideoRetryDelay(), AdmobAds::FirstRetryDelay);
}

TEST_F(AdsFixture, ANetworkWithNothingToShowIsRetriedTheSameWay) {
  StandIn::Settings().fill = Engine::Ads::Fill::Empty;
  world_->SetFrameTime(0.1f);
  world_->Step(100);  // 10 s: loads at 0, 1.5, 4, 8.5
  EXPECT_EQ(Count("load rewarded"), 4u);
  EXPECT_EQ(Count("failed rewarded: no fill"), 4u);
}

TEST(AdsSettings, TheSettingsFileSetsKnownKeysAndKeepsDefaultsForBadLines) {
  Testkit::TempDir dir("gunward-ads-ini");
  const auto file = dir.Path() / Engine::Ads::StandIn::SettingsFileName;
  {
    std::FILE* f = std::fopen(file.string().c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(
        "# stand-in\nfill = fail\nclose=early  # viewer\nload_delay = 2.5\nvideo_seconds = -3\n"
        "interstitial_seconds = nope\ncolour = red\nnonsense\n",
        f);
    std::fclose(f);
  }
  Engine::Ads::StandInSettings s;
  EXPECT_TRUE(StandIn::ReadSettings(file, s));
  EXPECT_EQ(s.fill, Engine::Ads::Fill::Fail);
  EXPECT_EQ(s.close, Engine::Ads::CloseMode::Early);
  EXPECT_FLOAT_EQ(s.loadDelay, 2.5f);
  EXPECT_FLOAT_EQ(s.videoSeconds, Engine::Ads::StandInSettings{}.videoSeconds);
  EXPECT_FLOAT_EQ(s.interstitialSeconds, Engine::Ads::StandInSettings{}.interstitialSeconds);
  Engine::Ads::StandInSettings none;
  EXPECT_TRUE(StandIn::ReadSettings(dir.Path() / "absent.ini", none));  // no file: defaults
  EXPECT_EQ(none.fill, Engine::Ads::Fill::Fill);
}

}  // namespace
