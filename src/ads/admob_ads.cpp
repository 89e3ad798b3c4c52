// AdmobAds seam: single-instance registration and the recorded banner and interstitial calls.
#include "ads/admob_ads.h"

#include "platform/core/game_object.h"

void AdmobAds::Awake() {
  if (instance && instance.Get() != this) {
    Engine::Destroy(&GetGameObject());
    return;
  }
  instance = this;
  Engine::DontDestroyOnLoad(&GetGameObject());
}

void AdmobAds::OnDestroy() {
  if (instance.Get() == this) instance.Reset();
}

std::vector<std::string_view>& AdmobAds::Calls() {
  static std::vector<std::string_view> calls;
  return calls;
}

void AdmobAds::RequestingBanners() {
  Calls().push_back("RequestingBanners");
}
void AdmobAds::ShowBannerTop_B() {
  Calls().push_back("ShowBannerTop_B");
}
void AdmobAds::HideBannerTop_B() {
  Calls().push_back("HideBannerTop_B");
}
void AdmobAds::ShowBannerBottomLeft_B() {
  Calls().push_back("ShowBannerBottomLeft_B");
}
void AdmobAds::HideBannerBottomLeft_B() {
  Calls().push_back("HideBannerBottomLeft_B");
}
void AdmobAds::ShowBannerMedium_B() {
  Calls().push_back("ShowBannerMedium_B");
}
void AdmobAds::HideBannerMedium_B() {
  Calls().push_back("HideBannerMedium_B");
}
void AdmobAds::ShowInterstitialAd_FallbackSkip() {
  Calls().push_back("ShowInterstitialAd_FallbackSkip");
}
void AdmobAds::ShowInterstitialAds() {
  Calls().push_back("ShowInterstitialAds");
}
