// Rater: the rate-the-game prompt. It first shows on the third start and then at every start until
// the player answers it (rate, a low star, or remind me later, which waits ten more starts). It needs
// the internet.
#pragma once

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"

#include <string>

class Rater : public Engine::Component {
 public:
  int initialLaunchCount = 2;
  int remindLaterLaunchCount = 10;
  // The game's store page (a web address).
  std::string storeLink = "https://play.google.com/store/apps/details?id=com.gunward.shooter";
  // The prompt panel, found at start at "Canvas/RateUs" when not set.
  Engine::Handle<Engine::GameObject> raterObj;

  void rateAppShow();
  void btnRatingRateIt();
  void btnRatingRemindMeLater();
  void BelowStarPress();
  void RatemeMainMenu();
  void showAPIRateFinal();
  // Counts this start down; true when the prompt is due.
  bool canShowRateIt();
  static bool checkNetworkAvailability();

  void Start() override;

 private:
  void Hide();
};
