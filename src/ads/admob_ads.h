// AdmobAds: the controller of the first ad network, reached through its single live instance.
//
// Seam: only the operations the game state manager calls exist yet, and they show nothing; each
// records its name in Calls() so callers can be checked. The ad controller's own work replaces this
// file with the real banners, interstitial and rewarded video.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <string_view>
#include <vector>

class AdmobAds : public Engine::Component {
 public:
  // The live controller; empty until one is created. A later copy removes its own object.
  static inline Engine::Handle<AdmobAds> instance;

  void Awake() override;
  void OnDestroy() override;

  void RequestingBanners();
  void ShowBannerTop_B();
  void HideBannerTop_B();
  void ShowBannerBottomLeft_B();
  void HideBannerBottomLeft_B();
  void ShowBannerMedium_B();
  void HideBannerMedium_B();
  void ShowInterstitialAd_FallbackSkip();
  void ShowInterstitialAds();

  // Names of the operations called so far, in order (process-wide; tests clear it).
  static std::vector<std::string_view>& Calls();
};
