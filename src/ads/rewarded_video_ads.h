// RewardedVideoAds: the controller of the second ad network's rewarded videos, reached through its
// single live instance.
//
// Seam: the request the menu makes exists and shows nothing yet; it records its name in Calls() so
// callers can be checked. The ad work replaces this file with the real videos and the reward
// dispatch that pays the menu's video flags.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <string_view>
#include <vector>

class RewardedVideoAds : public Engine::Component {
 public:
  // The live controller; empty until one is created. A later copy removes its own object.
  static inline Engine::Handle<RewardedVideoAds> instance;

  void Awake() override;
  void OnDestroy() override;

  // Asks for a rewarded video; its reward is paid by the dispatch when it finishes.
  void ShowRewardedPlacement();

  // Names of the operations called so far, in order (process-wide; tests clear it).
  static std::vector<std::string_view>& Calls();
};
