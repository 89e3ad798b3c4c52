// DailyRewardManager: the seven-day reward calendar. Day 1 is claimable on the first start; each start
// at least a day after the calendar last advanced opens the day after the last claimed one; claiming
// day 7 starts the calendar again at day 1. Elapsed days are measured between moments, so moving the
// clock back opens nothing (and restarts the count), moving it forward opens one day per start, and a
// daylight-saving change is an hour, not a day.
#pragma once

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

#include <array>
#include <string>

class DailyRewardManager : public Engine::Component {
 public:
  // Received markers and claim-button looks of days 1 to 7.
  std::array<Engine::Handle<Engine::GameObject>, 7> dayReceived;
  std::array<Engine::Handle<Engine::GameObject>, 7> dayReceiveButton;
  Engine::Handle<Engine::GameObject> DailyRewardPanel;
  // The last date-time text this object wrote to "PLAYDATE".
  std::string updatedDate;

  void _ReceiveDailyRewardButton();
  Engine::Routine UnactiveDaily();
  void CheckDay();
  void RefreshDays();

  void Awake() override;
};
