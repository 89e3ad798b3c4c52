// AdmobAds: single instance, banners, the interstitial with its fallback, the rewarded video and the
// retry waits of failed loads.
#include "ads/admob_ads.h"

#include "ads/reward_dispatch.h"
#include "ads/rewarded_video_ads.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

#include <algorithm>

namespace {

using Engine::Ads::BannerPosition;
using Engine::Ads::BannerSize;
using Engine::Ads::FirstNetwork;

// Retry times are set and compared on this unscaled clock, so slowing or pausing the game's scaled
// time does not hold up a retry.
double Now() {
  return Engine::Time::UnscaledTimeAsDouble();
}

// A notice bound to the controller that registered it: a destroyed controller is not called.
template <class... A>
auto Bound(AdmobAds* self, void (AdmobAds::*method)(A...)) {
  // The lambda keeps this handle and looks the controller up at each notice; capturing self
  // directly would leave a dangling pointer in the listener once the controller is gone.
  Engine::Handle<AdmobAds> h(self);
  return [h, method](A... a) {
    if (AdmobAds* live = h.Get()) (live->*method)(a...);
  };
}

}  // namespace

// Uses the current delay first and doubles it for the next failure. A first failure at 10 s is due
// at 11 s and leaves a delay of 2; repeated failures wait 1, 2, 4 and so on up to 256, then 300,
// since 512 is capped.
void AdmobAds::Retry::Failed(double now) {
  dueAt = now + delay;
  delay = std::min(MaxRetryDelay, delay * 2);
}

void AdmobAds::Awake() {
  // A second copy marks itself and leaves before touching the instance or the ads. The mark makes
  // Start and Update return early should they still run on the copy being destroyed.
  if (instance && instance.Get() != this) {
    duplicate_ = true;
    Engine::Destroy(&GetGameObject());
    return;
  }
  instance = this;
  Engine::DontDestroyOnLoad(&GetGameObject());
  // Start requests this video, so its id has to be in place by then. Unlike the banners and the
  // interstitial, it is fetched from the network layer, not created with a unit id.
  rewardBasedVideo = FirstNetwork::RewardedVideo();
}

void AdmobAds::Start() {
  if (duplicate_) return;
  // The network is initialised before the first requests go out.
  FirstNetwork::Initialize(appID);
  RequestingBanners();
  RequestInterstitial();
  RequestRewardBasedVideo();
}

void AdmobAds::Update() {
  if (duplicate_) return;
  const double now = Now();
  if (interstitialRetry_.dueAt >= 0 && now >= interstitialRetry_.dueAt) {
    // Cleared before the request: if the load fails within the call, the failure handler sets a
    // new due time, and clearing afterwards would lose that retry.
    interstitialRetry_.dueAt = -1;
    RequestInterstitial();
  }
  if (videoRetry_.dueAt >= 0 && now >= videoRetry_.dueAt) {
    videoRetry_.dueAt = -1;
    RequestRewardBasedVideo();
  }
}

void AdmobAds::OnDestroy() {
  // A duplicate stops here, as resetting the handle would cut the game off from the live
  // controller.
  if (instance.Get() != this) return;
  UnRegisterDelegateForBanner();
  UnRegisterDelegateForLargeBanner();
  UnRegisterDelegateForMediumBanner();
  UnRegisterDelegteForInterstitial();
  UnRegisterDelegateForRewardBasedVideo();
  instance.Reset();
}

std::vector<std::string_view>& AdmobAds::Calls() {
  // One list shared by every instance. The entries are views of string literals, so they stay
  // valid; the list grows until a caller clears it.
  static std::vector<std::string_view> calls;
  return calls;
}

// ---- Banners.

void AdmobAds::RequestingBanners() {
  Calls().push_back("RequestingBanners");
  if (showBannerOnStart && !isBannerLoaded) RequestBanner();
  if (showLargeBannerOnStart && !isLargeBannerLoaded) RequestLargeBanner();
  if (showMediumBannerOnStart && !isMediumBannerLoaded) RequestMediumBanner();
}

void AdmobAds::RequestBanner() {
  if (bannerView) return;  // created once; a banner that failed is not asked again
  bannerView = FirstNetwork::CreateBanner(bannerID, BannerSize::Banner, BannerPosition::BottomLeft);
  // The listener is set before the load starts, so a notice raised during the load call is not
  // missed. The other requests keep the same order.
  RegisterDelegateForBanner();
  FirstNetwork::Load(bannerView);
}

void AdmobAds::RequestLargeBanner() {
  if (largeBannerView) return;
  // Same unit id and size as the bottom-left banner; the position and the fields filled are what
  // differ.
  largeBannerView = FirstNetwork::CreateBanner(bannerID, BannerSize::Banner, BannerPosition::Top);
  RegisterDelegateForLargeBanner();
  FirstNetwork::Load(largeBannerView);
}

void AdmobAds::RequestMediumBanner() {
  if (MediumBannerView) return;
  MediumBannerView =
      FirstNetwork::CreateBanner(bannerID, BannerSize::MediumRectangle, BannerPosition::TopLeft);
  RegisterDelegateForMediumBanner();
  FirstNetwork::Load(MediumBannerView);
}

void AdmobAds::ShowBannerBottomLeft_B() {
  Calls().push_back("ShowBannerBottomLeft_B");
  // A show asked for before the banner has loaded is dropped, not remembered, so the caller has to
  // ask again later. The other show and hide methods work the same way.
  if (isBannerLoaded) FirstNetwork::Show(bannerView);
}
void AdmobAds::HideBannerBottomLeft_B() {
  Calls().push_back("HideBannerBottomLeft_B");
  if (isBannerLoaded) FirstNetwork::Hide(bannerView);
}
void AdmobAds::ShowBannerTop_B() {
  Calls().push_back("ShowBannerTop_B");
  if (isLargeBannerLoaded) FirstNetwork::Show(largeBannerView);
}
void AdmobAds::HideBannerTop_B() {
  Calls().push_back("HideBannerTop_B");
  if (isLargeBannerLoaded) FirstNetwork::Hide(largeBannerView);
}
void AdmobAds::ShowBannerMedium_B() {
  Calls().push_back("ShowBannerMedium_B");
  if (isMediumBannerLoaded) FirstNetwork::Show(MediumBannerView);
}
void AdmobAds::HideBannerMedium_B() {
  Calls().push_back("HideBannerMedium_B");
  if (isMediumBannerLoaded) FirstNetwork::Hide(MediumBannerView);
}

void AdmobAds::HandleOnBannerLoaded() {
  Engine::Log::Infof("DEBUG_Banner Loaded");
  isBannerLoaded = true;
  // Works once: the flag is cleared, so a later load leaves the banner's visibility alone.
  // isBannerLoaded must already be true here, because the hide method does nothing for a banner
  // that is not loaded.
  if (showBannerOnStart) {
    showBannerOnStart = false;
    HideBannerBottomLeft_B();
  }
}

void AdmobAds::HandleOnLargeBannerLoaded() {
  Engine::Log::Infof("DEBUG_LargeBanner Loaded");
  isLargeBannerLoaded = true;
  if (showLargeBannerOnStart) {
    showLargeBannerOnStart = false;
    HideBannerTop_B();
  }
}

void AdmobAds::HandleOnMediumBannerLoaded() {
  isMediumBannerLoaded = true;
  if (showMediumBannerOnStart) {
    showMediumBannerOnStart = false;
    HideBannerMedium_B();
  }
}

void AdmobAds::RegisterDelegateForBanner() {
  Engine::Ads::Listener l;
  // Banners listen for the loaded notice alone, so a failed banner load schedules no retry.
  l.loaded = Bound(this, &AdmobAds::HandleOnBannerLoaded);
  FirstNetwork::SetListener(bannerView, std::move(l));
}
void AdmobAds::UnRegisterDelegateForBanner() {
  FirstNetwork::ClearListener(bannerView);
}
void AdmobAds::RegisterDelegateForLargeBanner() {
  Engine::Ads::Listener l;
  l.loaded = Bound(this, &AdmobAds::HandleOnLargeBannerLoaded);
  FirstNetwork::SetListener(largeBannerView, std::move(l));
}
void AdmobAds::UnRegisterDelegateForLargeBanner() {
  FirstNetwork::ClearListener(largeBannerView);
}
void AdmobAds::RegisterDelegateForMediumBanner() {
  Engine::Ads::Listener l;
  l.loaded = Bound(this, &AdmobAds::HandleOnMediumBannerLoaded);
  FirstNetwork::SetListener(MediumBannerView, std::move(l));
}
void AdmobAds::UnRegisterDelegateForMediumBanner() {
  FirstNetwork::ClearListener(MediumBannerView);
}

// ---- Interstitial.

void AdmobAds::RequestInterstitial() {
  // The interstitial is created on the first request and its id reused for later loads. The
  // listener is set each time because the failed and closed handlers remove it.
  if (!interstitial) interstitial = FirstNetwork::CreateInterstitial(interstitialID);
  RegisterDelegteForInterstitial();
  FirstNetwork::Load(interstitial);
}

void AdmobAds::ShowInterstitialAds() {
  Calls().push_back("ShowInterstitialAds");
  if (FirstNetwork::IsLoaded(interstitial)) FirstNetwork::Show(interstitial);
}

void AdmobAds::ShowInterstitialAd_FallbackSkip() {
  Calls().push_back("ShowInterstitialAd_FallbackSkip");
  // The second network is tried only when no interstitial is loaded, and ShowSkipAd checks
  // readiness itself, so the call may end with nothing shown.
  if (FirstNetwork::IsLoaded(interstitial)) {
    FirstNetwork::Show(interstitial);
  } else if (RewardedVideoAds* v = RewardedVideoAds::instance.Get()) {
    v->ShowSkipAd();
  }
}

void AdmobAds::HandleOnInterstitialLoaded() {
  // Puts the wait back to one second and cancels a retry that is still due.
  interstitialRetry_.Succeeded();
}

void AdmobAds::HandleOnInterstitialFailedToLoad(const std::string& error) {
  UnRegisterDelegteForInterstitial();
  interstitialRetry_.Failed(Now());
  // Logs the time left until dueAt, since delay has already been doubled for the following
  // failure. Adding 0.5 before the cast rounds to whole seconds, so 3.99 prints as 4.
  Engine::Log::Infof("Interstitial failed to load ({}); next try in {} s", error,
                     static_cast<int>(interstitialRetry_.dueAt - Now() + 0.5));
}

void AdmobAds::HandleOnInterstitialClosed() {
  UnRegisterDelegteForInterstitial();
  RequestInterstitial();  // the next one loads at once
}

void AdmobAds::RegisterDelegteForInterstitial() {
  Engine::Ads::Listener l;
  l.loaded = Bound(this, &AdmobAds::HandleOnInterstitialLoaded);
  l.failedToLoad = Bound(this, &AdmobAds::HandleOnInterstitialFailedToLoad);
  l.closed = Bound(this, &AdmobAds::HandleOnInterstitialClosed);
  FirstNetwork::SetListener(interstitial, std::move(l));
}
void AdmobAds::UnRegisterDelegteForInterstitial() {
  FirstNetwork::ClearListener(interstitial);
}

// ---- Rewarded video.

void AdmobAds::RequestRewardBasedVideo() {
  // Registers again on each request, as the failed and closed handlers clear the listener.
  RegisterDelegateForRewardBasedVideo();
  FirstNetwork::Load(rewardBasedVideo, rewardBasedVideoID);
}

void AdmobAds::showRewardedVideoAd() {
  Calls().push_back("showRewardedVideoAd");
  if (!FirstNetwork::IsLoaded(rewardBasedVideo)) return;
  videoPurposes_ = 0;
  // The purposes move from pending to playing to owed. A request for Hour2 (4) sets pending to 4,
  // the started notice moves it to videoPurposes_, and the rewarded notice stores it as owed.
  // Pending is set before Show in case the started notice arrives within that call.
  pendingPurposes_ = RewardDispatch::TakeRequested();
  FirstNetwork::Show(rewardBasedVideo);
}

void AdmobAds::HandleRewardBasedVideoLoaded() {
  videoRetry_.Succeeded();
}

void AdmobAds::HandleRewardBasedVideoFailedToLoad(const std::string& error) {
  UnRegisterDelegateForRewardBasedVideo();
  videoRetry_.Failed(Now());
  Engine::Log::Infof("Rewarded video failed to load ({}); next try in {} s", error,
                     static_cast<int>(videoRetry_.dueAt - Now() + 0.5));
}

void AdmobAds::HandleRewardBasedVideoStarted() {
  videoPurposes_ = pendingPurposes_;  // counts only once the video plays
  pendingPurposes_ = 0;
}

void AdmobAds::HandleRewardBasedVideoRewarded(const std::string& /*type*/, double /*amount*/) {
  // Stored as owed before paying, so a reward that cannot be paid now stays in the store. Zeroing
  // the purposes means a second rewarded notice for the same showing adds nothing, as Owe ignores
  // 0.
  RewardDispatch::Owe(videoPurposes_);
  videoPurposes_ = 0;
  RewardDispatch::PayOwed();
}

void AdmobAds::HandleRewardBasedVideoClosed() {
  // A video closed before its reward leaves no purposes for the next one. After a reward they are
  // already zero or stored as owed.
  videoPurposes_ = pendingPurposes_ = 0;
  UnRegisterDelegateForRewardBasedVideo();
  RequestRewardBasedVideo();
}

void AdmobAds::RegisterDelegateForRewardBasedVideo() {
  Engine::Ads::Listener l;
  l.loaded = Bound(this, &AdmobAds::HandleRewardBasedVideoLoaded);
  l.failedToLoad = Bound(this, &AdmobAds::HandleRewardBasedVideoFailedToLoad);
  l.started = Bound(this, &AdmobAds::HandleRewardBasedVideoStarted);
  // Started and rewarded have to be registered together: without the started notice videoPurposes_
  // stays 0 and the reward would owe nothing.
  l.rewarded = Bound(this, &AdmobAds::HandleRewardBasedVideoRewarded);
  l.closed = Bound(this, &AdmobAds::HandleRewardBasedVideoClosed);
  FirstNetwork::SetListener(rewardBasedVideo, std::move(l));
}
void AdmobAds::UnRegisterDelegateForRewardBasedVideo() {
  FirstNetwork::ClearListener(rewardBasedVideo);
}
