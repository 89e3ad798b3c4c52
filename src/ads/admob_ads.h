// AdmobAds: the controller of the first ad network, reached through its single live instance. It
// loads the three banners (bottom left, top, medium rectangle at the top left), one interstitial and
// the rewarded video, shows and hides them when the game asks at its fixed moments, and falls back to
// the second network's skippable video when no interstitial is ready.
//
// A failed interstitial or video load is retried after a wait that doubles from one second up to
// five minutes and starts again at one second after a success, so an offline game never spins on
// its network. Each operation's name is also recorded in Calls() so callers can be checked.
#pragma once

#include "platform/ads/ads.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

#include <string>
#include <string_view>
#include <vector>

class AdmobAds : public Engine::Component {
 public:
  // The live controller; empty until one is created. A later copy removes its own object.
  static inline Engine::Handle<AdmobAds> instance;

  // Deployment settings: the app id and the unit ids (the desktop stand-in ignores them).
  std::string appID = "gunward-desktop-app";
  std::string bannerID = "gunward-banner";
  std::string largbannerID = "gunward-banner";  // not used by any request
  std::string interstitialID = "gunward-interstitial";
  std::string rewardBasedVideoID = "gunward-rewarded";
  // Request this banner when banners are requested, and hide it right after its first load.
  bool showBannerOnStart = true, showLargeBannerOnStart = true, showMediumBannerOnStart = true;

  // The three banner views (created once each), the interstitial and the shared rewarded video.
  Engine::Ads::AdId bannerView = 0, largeBannerView = 0, MediumBannerView = 0;
  bool isBannerLoaded = false, isLargeBannerLoaded = false, isMediumBannerLoaded = false;
  Engine::Ads::AdId interstitial = 0;
  Engine::Ads::AdId rewardBasedVideo = 0;

  // Retry waits after failed loads (unscaled seconds).
  static constexpr float FirstRetryDelay = 1.0f;
  static constexpr float MaxRetryDelay = 300.0f;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void RequestingBanners();
  void RequestBanner();
  void RequestLargeBanner();
  void RequestMediumBanner();
  void ShowBannerBottomLeft_B();
  void HideBannerBottomLeft_B();
  void ShowBannerTop_B();
  void HideBannerTop_B();
  void ShowBannerMedium_B();
  void HideBannerMedium_B();

  void RequestInterstitial();
  void ShowInterstitialAds();
  void ShowInterstitialAd_FallbackSkip();

  void RequestRewardBasedVideo();
  // Shows the rewarded video when loaded; a scene button may call it.
  void showRewardedVideoAd();

  // Notification handlers.
  void HandleOnBannerLoaded();
  void HandleOnLargeBannerLoaded();
  void HandleOnMediumBannerLoaded();
  void HandleOnInterstitialFailedToLoad(const std::string& error);
  void HandleOnInterstitialClosed();
  void HandleOnInterstitialLoaded();
  void HandleRewardBasedVideoFailedToLoad(const std::string& error);
  void HandleRewardBasedVideoClosed();
  void HandleRewardBasedVideoLoaded();
  void HandleRewardBasedVideoStarted();
  void HandleRewardBasedVideoRewarded(const std::string& type, double amount);

  void RegisterDelegateForBanner();
  void UnRegisterDelegateForBanner();
  void RegisterDelegateForLargeBanner();
  void UnRegisterDelegateForLargeBanner();
  void RegisterDelegateForMediumBanner();
  void UnRegisterDelegateForMediumBanner();
  void RegisterDelegteForInterstitial();
  void UnRegisterDelegteForInterstitial();
  void RegisterDelegateForRewardBasedVideo();
  void UnRegisterDelegateForRewardBasedVideo();

  // The wait before the next retry of each ad after a failure, and when it is due (< 0: none).
  float InterstitialRetryDelay() const { return interstitialRetry_.delay; }
  float VideoRetryDelay() const { return videoRetry_.delay; }

  // Names of the operations called so far, in order (process-wide; tests clear it).
  static std::vector<std::string_view>& Calls();

 private:
  struct Retry {
    float delay = FirstRetryDelay;  // the wait the next failure gets
    double dueAt = -1;
    void Failed(double now);
    void Succeeded() { delay = FirstRetryDelay, dueAt = -1; }
  };
  bool duplicate_ = false;
  Retry interstitialRetry_, videoRetry_;
  unsigned pendingPurposes_ = 0;  // what the video being shown is for, until it starts
  unsigned videoPurposes_ = 0;    // what the video playing now is for
};
