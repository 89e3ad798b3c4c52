// RewardedVideoAds: single instance, the second network's videos and the start of the dispatch.
#include "ads/rewarded_video_ads.h"

#include "ads/reward_dispatch.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

#include <memory>

void RewardedVideoAds::Awake() {
  // A second copy leaves before InitializeVideoAds, so it does not initialise the network again.
  if (instance && instance.Get() != this) {
    duplicate_ = true;
    Engine::Destroy(&GetGameObject());
    return;
  }
  instance = this;
  Engine::DontDestroyOnLoad(&GetGameObject());
  InitializeVideoAds();
}

void RewardedVideoAds::OnDestroy() {
  // A duplicate being destroyed must not clear the handle of the live instance.
  if (instance.Get() == this) instance.Reset();
}

void RewardedVideoAds::Update() {
  if (duplicate_) return;
  // Tries again each frame while something is owed. This is how a reward left from a level or an
  // earlier run gets paid once the menu is live.
  if (RewardDispatch::Owed() != 0) RewardDispatch::PayOwed();
}

std::vector<std::string_view>& RewardedVideoAds::Calls() {
  static std::vector<std::string_view> calls;
  return calls;
}

void RewardedVideoAds::InitializeVideoAds() {
  if (Engine::Ads::SecondNetwork::IsSupported()) Engine::Ads::SecondNetwork::Initialize(gameId, false);
}

void RewardedVideoAds::ShowRewardedPlacement() {
  Calls().push_back("ShowRewardedPlacement");
  // The request's purposes go with this show only: a video that does not show leaves none set.
  const unsigned purposes = RewardDispatch::TakeRequested();
  if (!Engine::Ads::SecondNetwork::IsReady(rewardedPlacementId)) {
    Engine::Log::Infof("Rewarded video not ready");
    return;
  }
  // Shared by the two callbacks below. It stays 0 until the video starts, so a finished result
  // without a start owes nothing.
  auto started = std::make_shared<unsigned>(0);
  Engine::Handle<RewardedVideoAds> self(this);
  Engine::Ads::ShowOptions options;
  options.started = [started, purposes] { *started = purposes; };
  options.result = [started, self](Engine::Ads::ShowResult result) {
    // Runs before the handle is checked, so a finished video is stored as owed even if this
    // component is gone by then.
    if (result == Engine::Ads::ShowResult::Finished) RewardDispatch::Owe(*started);
    if (RewardedVideoAds* live = self.Get()) live->HandleShowResult(result);
  };
  Engine::Ads::SecondNetwork::Show(rewardedPlacementId, std::move(options));
}

// Only a finished video pays. The result callback has already stored the debt, so a payment that
// fails here is retried by Update.
void RewardedVideoAds::HandleShowResult(Engine::Ads::ShowResult result) {
  switch (result) {
    case Engine::Ads::ShowResult::Failed:
      Engine::Log::Infof("Failed");
      break;
    case Engine::Ads::ShowResult::Skipped:
      Engine::Log::Infof("Skipped");
      break;
    case Engine::Ads::ShowResult::Finished:
      RewardDispatch::PayOwed();  // at once when the menu lives; else when it is live again
      break;
  }
}

void RewardedVideoAds::ShowSkipAd() {
  Calls().push_back("ShowSkipAd");
  // Shown without options or purposes, so this video earns no reward. AdmobAds uses it when no
  // interstitial is loaded.
  if (Engine::Ads::SecondNetwork::IsReady()) Engine::Ads::SecondNetwork::Show();
}
