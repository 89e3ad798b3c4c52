// SpinWheel: the three kinds of spin, the wheel's turn, the claim and the free spin's countdown.
#include "menu/spin_wheel.h"

#include "ads/rewarded_video_ads.h"
#include "menu/economy.h"
#include "menu/main_menu_manager.h"
#include "menu/menu_util.h"
#include "menu/stored_time.h"
#include "platform/clock/clock.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/device/device.h"
#include "platform/store/store.h"
#include "progress/stored_keys.h"

#include <cmath>
#include <cstdio>

using MenuUtil::SetActive;

namespace {

// Turns a prize wheel and pays what it lands on. Spin, OnGoldSpin and GiveRewardforwatchingVideoAd
// each pass a gate of their own, then Draw picks the segment and SpinTheWheel turns the wheel to
// it, so the prize is fixed before anything moves. The stop sets prizePending_ and shows the
// prize, and OnCollect pays for the same itemNumber. Update measures the free spin's wait from the
// stored time and sets the spin key back to 1 when it is over.
MainMenuManager* MenuManager() {
  return MainMenuManager::Instance.Get();
}

}  // namespace

void SpinWheel::Awake() {
  // A second wheel removes itself and returns before it can take over Instance or touch the store.
  if (SpinWheel* live = Instance.Get(); live && live != this) {
    duplicate_ = true;
    Engine::Destroy(&GetGameObject());
    return;
  }
  Instance = this;
  // The wheel's own start work runs as soon as it is live, so a press in its first frame spins.
  SetClaimerInteractable(true);
  spinning = false;
  // Eight prizes give 45 degrees each. An empty list gives 0 instead of a division by zero.
  anglePerItem = prize.empty() ? 0.0f : static_cast<float>(360 / static_cast<int>(prize.size()));
  // The -1 in roze records that the first free spin was granted; without it every new menu scene
  // would grant another.
  if (StoredKeys::roze.Get() != -1)
    Economy::Deal().Set(StoredKeys::spin, 1).Set(StoredKeys::roze, -1).Commit();
}

void SpinWheel::OnDestroy() {
  // A duplicate wheel also passes through here, and it must leave the live wheel registered.
  if (Instance.Get() == this) Instance.Reset();
}

std::string SpinWheel::Countdown(int64_t elapsed) {
  if (elapsed < 0) elapsed = 0;
  if (elapsed >= FreeSpinWait) return "00:00:00";
  // Elapsed is below 12 hours here, so h is at most 11 and no field goes negative. 3725 seconds
  // split into 1, 2 and 5, which gives 10:57:54.
  const int h = static_cast<int>(elapsed / 3600 % 24), m = static_cast<int>(elapsed / 60 % 60),
            s = static_cast<int>(elapsed % 60);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", 11 - h, 59 - m, 59 - s);
  return buf;
}

void SpinWheel::Update() {
  if (StoredKeys::spin.Get() != 0) {
    MenuUtil::SetText(time, "00:00:00");
    return;
  }
  const std::optional<int64_t> last = StoredTime::Read(StoredKeys::spinTime);
  const int64_t now = Engine::Clock::Now();
  if (!last) {
    // No readable time of the last free spin: the wait cannot be measured, so it is over.
    StoredKeys::spin.Set(1);
    MenuUtil::SetText(time, "00:00:00");
    return;
  }
  int64_t elapsed = now - *last;
  if (elapsed < 0) {
    // The clock went back past the last spin: the wait starts again from now, never below zero.
    Engine::Log::Warningf("The clock is before the last free spin; its wait starts again");
    StoredKeys::spinTime.Set(StoredTime::Format(now));
    elapsed = 0;
  }
  // Countdown returns 00:00:00 from the same limit on, so the text and the key change in the same
  // frame.
  if (elapsed >= FreeSpinWait) StoredKeys::spin.Set(1);
  MenuUtil::SetText(time, Countdown(elapsed));
}

void SpinWheel::HideIcons() {
  SetActive(gold, false);
  SetActive(cash, false);
  SetActive(Grenade, false);
  SetActive(Kit, false);
}

void SpinWheel::SetClaimerInteractable(bool on) {
  if (Norvik::UI::BaseButton* b = Claimer.Get()) b->SetIsInteractable(on);
}

void SpinWheel::Draw() {
  randomTime = Engine::Random::Range(1, 2);
  // This is an index into prize, not a prize code; SpinTheWheel and OnCollect both look the code
  // up from it.
  itemNumber = Engine::Random::Range(0, static_cast<int>(prize.size()));
}

void SpinWheel::DrawSpin() {
  HideIcons();
  Draw();
  // With eight prizes, item 3 and randomTime 1 give 2 seconds and a target of 3 * 45 + 360 = 495
  // degrees: one full turn and 135 more.
  StartCoroutine(
      SpinTheWheel(2.0f * static_cast<float>(randomTime),
                   anglePerItem * static_cast<float>(itemNumber) + 360.0f * static_cast<float>(randomTime)));
}

void SpinWheel::Spin() {
  HideIcons();
  if (StoredKeys::spin.Get() != 1 || spinning) return;
  SetClaimerInteractable(true);
  Draw();
  // The free spin is used up in the same write that times it.
  if (!Economy::Deal()
           .Set(StoredKeys::spinTime, StoredTime::Format(Engine::Clock::Now()))
           .Set(StoredKeys::spin, 0)
           .Commit())
    return;
  // Draw has already run above, so the turn is started directly; calling DrawSpin would draw a
  // second time.
  StartCoroutine(
      SpinTheWheel(2.0f * static_cast<float>(randomTime),
                   anglePerItem * static_cast<float>(itemNumber) + 360.0f * static_cast<float>(randomTime)));
}

void SpinWheel::OnGoldSpin() {
  // goldSpin stays 1 until spinnerWaiter clears it after 5 seconds, so a second press in that time
  // takes no gold.
  if (goldSpin != 0) return;
  if (!Economy::CanAfford(StoredKeys::gold, GoldSpinPrice)) {
    if (MainMenuManager* m = MenuManager()) m->ErrorGold();
    return;
  }
  MenuUtil::Sound(&MyAudioManager::BuySound);
  SetClaimerInteractable(true);
  // The wheel turns only for gold that was really taken; a refused deal leaves goldSpin at 0 for
  // another try.
  if (!Economy::Deal().Take(StoredKeys::gold, GoldSpinPrice).Commit()) return;
  goldSpin = 1;
  DrawSpin();
  StartCoroutine(spinnerWaiter());
}

void SpinWheel::WatchVideoButton() {
  if (!Engine::Device::IsInternetReachable()) {
    if (MainMenuManager* m = MenuManager()) m->ShowNoNet();
    return;
  }
  SetClaimerInteractable(true);
  MenuUtil::Sound(&MyAudioManager::NextSound);
  // This only asks for the video. The spin starts in GiveRewardforwatchingVideoAd, which
  // RewardPayout::PayOwed calls once the reward is owed.
  if (RewardedVideoAds* v = RewardedVideoAds::instance.Get()) v->ShowRewardedPlacement();
}

void SpinWheel::GiveRewardforwatchingVideoAd() {
  if (VideoSpin != 0) return;
  VideoSpin = 1;
  DrawSpin();
  StartCoroutine(VideoSpinWaiter());
}

Engine::Routine SpinWheel::SpinTheWheel(float seconds, float targetAngle) {
  spinning = true;
  float timer = 0;
  float start = GetTransform().LocalEulerAngles().z;
  // fmod keeps the sign, so -90 stays -90 and the next line makes it 270. With start in 0 to 360
  // and a target of at least one full turn, the travel never runs backwards: from 270 to 495 it is
  // 225 degrees.
  start = std::fmod(start, 360.0f);
  if (start < 0) start += 360.0f;
  const float travel = targetAngle - start;
  const Engine::Ease curve = animationCurves.empty()
                                 ? Engine::Ease::OutCubic
                                 : animationCurves[static_cast<size_t>(
                                       Engine::Random::Range(0, static_cast<int>(animationCurves.size())))];
  while (timer < seconds) {
    GetTransform().SetLocalEulerAngles({0, 0, start + travel * Engine::Evaluate(curve, timer / seconds)});
    timer += Engine::Time::DeltaTime();
    co_await Engine::NextFrame{};
  }
  // The loop's last step falls short of the full time, so the exact end angle is set here;
  // otherwise the wheel would rest a little off its segment.
  GetTransform().SetLocalEulerAngles({0, 0, start + travel});
  spinning = false;
  prizePending_ = true;
  SetActive(RewardMain, true);
  // An itemNumber outside the list becomes code 0, which shows no icon here and pays nothing in
  // OnCollect.
  const int code = itemNumber >= 0 && itemNumber < static_cast<int>(prize.size())
                       ? prize[static_cast<size_t>(itemNumber)]
                       : 0;
  switch (code) {
    case 1:
    case 5:
      SetActive(Grenade, true);
      break;
    case 2:
    case 6:
      SetActive(cash, true);
      break;
    case 3:
    case 7:
      SetActive(Kit, true);
      break;
    case 4:
    case 8:
      SetActive(gold, true);
      break;
    default:
      break;
  }
}

void SpinWheel::OnCollect() {
  MenuUtil::Sound(&MyAudioManager::RewardSound);
  // One payment per spin: a second press (or a press with no spin before it) pays nothing.
  if (!prizePending_) return;
  prizePending_ = false;
  const int code = itemNumber >= 0 && itemNumber < static_cast<int>(prize.size())
                       ? prize[static_cast<size_t>(itemNumber)]
                       : 0;
  // These pairs of codes must match the ones in SpinTheWheel, or the prize paid would differ from
  // the icon shown.
  switch (code) {
    case 1:
    case 5:
      if (Economy::Deal().Add(StoredKeys::grenades, 2).Commit()) SetActive(OtherParticle, true);
      Engine::Log::Info("Grenade assign");
      break;
    case 2:
    case 6:
      if (Economy::Deal().Add(StoredKeys::cash, 250).Commit()) SetActive(CashParticle, true);
      break;
    case 3:
    case 7:
      if (Economy::Deal().Add(StoredKeys::healthkits, 2).Commit()) SetActive(OtherParticle, true);
      Engine::Log::Info("healthkits assign");
      break;
    case 4:
    case 8:
      if (Economy::Deal().Add(StoredKeys::gold, 15).Commit()) SetActive(GoldParticle, true);
      break;
    default:
      break;
  }
  // The panel and particles go after 3 seconds, while the claim button stays off for 5.
  StartCoroutine(waitParticles());
  StartCoroutine(buttonclaimer());
}

Engine::Routine SpinWheel::spinnerWaiter() {
  co_await Engine::WaitForSeconds{5};
  goldSpin = 0;
}

Engine::Routine SpinWheel::VideoSpinWaiter() {
  co_await Engine::WaitForSeconds{5};
  VideoSpin = 0;
}

Engine::Routine SpinWheel::buttonclaimer() {
  SetClaimerInteractable(false);
  co_await Engine::WaitForSeconds{5};
  SetClaimerInteractable(true);
}

Engine::Routine SpinWheel::waitParticles() {
  co_await Engine::WaitForSeconds{3};
  SetActive(GoldParticle, false);
  SetActive(CashParticle, false);
  SetActive(OtherParticle, false);
  SetActive(RewardMain, false);
}

void WheelRotator::Update() {
  for (auto& w : wheels)
    if (Engine::GameObject* g = w.Get()) {
      Engine::Transform& t = g->GetTransform();
      // The step is per frame, not per second: speed 1 about z adds 1 degree each frame, 60
      // degrees a second at 60 frames.
      t.SetLocalEulerAngles(t.LocalEulerAngles() + direction * speed);
    }
}
