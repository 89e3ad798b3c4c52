// RewardedVideoAds seam: single-instance registration and the recorded video requests.
#include "ads/rewarded_video_ads.h"

#include "platform/core/game_object.h"

void RewardedVideoAds::Awake() {
  if (instance && instance.Get() != this) {
    Engine::Destroy(&GetGameObject());
    return;
  }
  instance = this;
  Engine::DontDestroyOnLoad(&GetGameObject());
}

void RewardedVideoAds::OnDestroy() {
  if (instance.Get() == this) instance.Reset();
}

std::vector<std::string_view>& RewardedVideoAds::Calls() {
  static std::vector<std::string_view> calls;
  return calls;
}

void RewardedVideoAds::ShowRewardedPlacement() {
  Calls().push_back("ShowRewardedPlacement");
}
