// Rater: the launch counter and the prompt's buttons.
#include "menu/rater.h"

#include "menu/economy.h"
#include "menu/menu_util.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/device/device.h"
#include "platform/store/store.h"
#include "progress/stored_keys.h"

#include <charconv>
#include <string>

namespace {

// A start count so large that the countdown in canShowRateIt will not run out in practice: the
// next start merely stores 9999999.
constexpr const char* Answered = "10000000";

}  // namespace

bool Rater::checkNetworkAvailability() {
  return Engine::Device::IsInternetReachable();
}

void Rater::Hide() {
  MenuUtil::SetActive(raterObj, false);
}

void Rater::Start() {
  if (!raterObj) {
    if (Engine::GameObject* canvas = Engine::GameObject::Find("Canvas"))
      if (Engine::Transform* t = canvas->GetTransform().Find("RateUs")) raterObj = &t->GetGameObject();
  }
  // The panel is hidden before the check; in the other order a prompt that is due would be hidden
  // at once.
  Hide();
  showAPIRateFinal();
}

void Rater::showAPIRateFinal() {
  // The countdown is tested first, so a start without internet still counts. A prompt that falls
  // due offline stays due for the next start.
  if (canShowRateIt() && checkNetworkAvailability()) rateAppShow();
}

bool Rater::canShowRateIt() {
  using Engine::Store;
  if (StoredKeys::FirstRater.Get() == "no") {
    const std::string text = StoredKeys::CountRate.Get();
    int stored = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), stored);
    // The whole text must be a number: "2x" stops early at the x and is refused, as is empty text.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
      // An unreadable counter counts as never started: it starts again from the first-start value.
      Engine::Log::Warning("The rate prompt's counter is not a number; it starts again");
      StoredKeys::CountRate.Set(std::to_string(initialLaunchCount));
      return false;
    }
    const int count = stored - 1;
    // A due prompt leaves the counter unwritten, so it comes due again at each start until a
    // button stores a new value. From 2, the second start stores 1, and the third reaches 0 and
    // shows the prompt.
    if (count < 1) return true;
    StoredKeys::CountRate.Set(std::to_string(count));
    return false;
  }
  // The very first start only sets up the counter and does not count down.
  Economy::Deal()
      .Set(StoredKeys::FirstRater, "no")
      .Set(StoredKeys::CountRate, std::to_string(initialLaunchCount))
      .Commit();
  return false;
}

void Rater::rateAppShow() {
  MenuUtil::SetActive(raterObj, true);
}

void Rater::btnRatingRateIt() {
  StoredKeys::CountRate.Set(Answered);
  Engine::Device::OpenLink(storeLink);
  Hide();
}

void Rater::btnRatingRemindMeLater() {
  StoredKeys::CountRate.Set(std::to_string(remindLaterLaunchCount));
  Hide();
}

void Rater::BelowStarPress() {
  StoredKeys::CountRate.Set(Answered);
  Hide();
}

// Opened by request, the prompt ignores the countdown and leaves it unchanged.
void Rater::RatemeMainMenu() {
  if (checkNetworkAvailability()) rateAppShow();
}
