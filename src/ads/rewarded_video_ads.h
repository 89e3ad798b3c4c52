// RewardedVideoAds: the controller of the second ad network, reached through its single live
// instance. It shows the rewarded video the menu asks for and the skippable video the interstitial
// falls back to, and runs the reward dispatch when a rewarded video finishes.
//
// The purposes a request set on the main menu are taken when the video is shown and count only once
// it really starts; a video that does not show, fails or is skipped pays nothing and leaves nothing
// behind for a later video. Owed rewards are paid as soon as the main menu is live.
#pragma once

#include "platform/ads/ads.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

#include <string>
#include <string_view>
#include <vector>

class RewardedVideoAds : public Engine::Component {
 public:
  // The live controller; empty until one is created. A later copy removes its own object.
  static inline Engine::Handle<RewardedVideoAds> instance;

  // Deployment settings.
  std::string gameId = "gunward-desktop";
  std::string rewardedPlacementId = "rewardedVideo";

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void InitializeVideoAds();
  // Asks for a rewarded video for the purposes the main menu has set.
  void ShowRewardedPlacement();
  void HandleShowResult(Engine::Ads::ShowResult result);
  // The second network's skippable video (the interstitial's fallback), without a result.
  void ShowSkipAd();

  // Names of the operations called so far, in order (process-wide; tests clear it).
  static std::vector<std::string_view>& Calls();

 private:
  bool duplicate_ = false;
};
