// RewardHandler: the store page's five video slots (energy, then four currency gifts): their
// readiness, their one-hour cooldowns with the countdown texts, and their payouts.
//
// A slot's cooldown is measured on the game's clock from its stored payout time. When the clock
// stands before that time (it was set back), the stored time is moved to now, so the slot waits an
// hour from now rather than the hour plus however far the clock went back; a clock moved forward
// frees it. A stored time that cannot be read frees the slot.
#pragma once

#include "core/ui/base_button.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/ui/graphic.h"

#include <array>
#include <cstdint>
#include <string>

class RewardHandler : public Engine::Component {
 public:
  static inline Engine::Handle<RewardHandler> instance01;
  // The live handler; when none is stored, the first one found in the active scene.
  static RewardHandler* instance1_Callme();

  static constexpr int SlotCount = 5;
  static constexpr int64_t Cooldown = 3600;  // seconds
  static constexpr const char* ReadyText = "Watch";

  // Slot n (1..5) uses entry n − 1 of the buttons and timers; the lockers are the page's overlays.
  std::array<Engine::Handle<Norvik::UI::BaseButton>, SlotCount> videoButtons;
  std::array<Engine::Handle<Engine::Text>, SlotCount> VideoTimer;
  std::array<Engine::Handle<Engine::GameObject>, SlotCount> Locker;

  // Payouts: slot 1 (energy) and slots 2..5 (the operation is numbered one lower than its slot).
  void WatchEnergy();
  void watch1();
  void watch2();
  void watch3();
  void watch4();

  // Pays slot n when it is ready: its goods, its cooldown (ready key 0 and the time) and the
  // clearing of the owed marks clearOwed land in one write. A slot that is not ready pays nothing
  // and only the owed marks are cleared. True when the write landed.
  static bool Payout(int slot, unsigned clearOwed);

  // The countdown text of a slot that cooled for some seconds ("59:59" … "00:00").
  static std::string CountdownText(int64_t elapsedSeconds);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void UpdateSlot(int slot);
};
