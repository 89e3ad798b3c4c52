// SpinWheel: the prize wheel of the menu. A free spin returns 12 hours after the last one (the first
// is available at once), a paid spin costs 10 gold at any time, and a rewarded video earns one more.
// The wheel turns for 2 seconds along an easing curve picked at random, stops with the drawn segment
// under the pointer, shows the prize and pays it on the claim button.
//
// The wheel belongs to the menu scene: every menu scene has its own, registered while it lives, so
// the menu's buttons always reach a live wheel, also after coming back from a level. The free spin's
// wait is kept in the store ("spin", "spinTime"), so nothing is lost while a level is played.
#pragma once

#include "core/ui/base_button.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"

#include <cstdint>
#include <vector>

class SpinWheel : public Engine::Component {
 public:
  // The live wheel; one created while another lives removes its own object.
  static inline Engine::Handle<SpinWheel> Instance;

  static constexpr int64_t FreeSpinWait = 12 * 3600;  // seconds
  static constexpr int GoldSpinPrice = 10;

  // Prize code of each segment, in segment order (1/5 grenades, 2/6 cash, 3/7 kits, 4/8 gold).
  std::vector<int> prize{1, 2, 3, 4, 5, 6, 7, 8};
  // Easing curves; one is picked at random for each spin.
  std::vector<Engine::Ease> animationCurves{Engine::Ease::OutCubic, Engine::Ease::OutQuart,
                                            Engine::Ease::OutBack, Engine::Ease::InOutCubic};
  Engine::Handle<Norvik::UI::BaseButton> Claimer;
  Engine::Handle<Engine::GameObject> gold, cash, Grenade, Kit;
  Engine::Handle<Engine::GameObject> RewardMain;
  Engine::Handle<Engine::Text> time;
  Engine::Handle<Engine::GameObject> OtherParticle, GoldParticle, CashParticle;

  // Run-time state.
  bool spinning = false;
  float anglePerItem = 0;
  int randomTime = 0;
  int itemNumber = 0;
  int goldSpin = 0;
  int VideoSpin = 0;

  void Spin();
  void OnGoldSpin();
  void WatchVideoButton();
  void GiveRewardforwatchingVideoAd();
  void OnCollect();

  Engine::Routine SpinTheWheel(float seconds, float targetAngle);
  Engine::Routine spinnerWaiter();
  Engine::Routine VideoSpinWaiter();
  Engine::Routine buttonclaimer();
  Engine::Routine waitParticles();

  // The countdown text for a number of seconds since the last free spin ("11:59:59" right after it).
  static std::string Countdown(int64_t elapsedSeconds);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void HideIcons();
  void Draw();
  void DrawSpin();
  void SetClaimerInteractable(bool on);
  bool duplicate_ = false;
  bool prizePending_ = false;  // a spin has stopped and its prize is not paid yet
};

// WheelRotator: turns each of its transforms by direction × speed degrees every frame (decoration).
class WheelRotator : public Engine::Component {
 public:
  std::vector<Engine::Handle<Engine::GameObject>> wheels;
  float speed = 1;
  Engine::Vec3 direction{0, 0, 1};
  void Update() override;
};
