// CampaignPilot: the story played from the main menu of whatever store it finds, as a player does:
// the name and the welcome gift on a fresh store, the daily reward, the weapon shop (the next weapon
// it can afford is bought and carried), the location and the level list, then the level itself (the
// level pilot plays it, and goes home from its completion panel), and so on until the last level is
// won or it gives up. At the end the stored progress is checked against the game's tables.
#pragma once

#include "autopilot/campaign_ledger.h"
#include "autopilot/level_pilot.h"
#include "autopilot/pilot.h"
#include "autopilot/script.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Gunward::Autopilot {

class CampaignPilot final : public Pilot {
 public:
  const char* Name() const override { return "campaign"; }
  // The home scene and the gameplay scene (where the level pilot plays under it).
  bool Wants(const Engine::Scene& scene) const override;
  void Enter(PilotContext& c) override;
  void Think(PilotContext& c) override;
  void Leave(PilotContext& c) override;
  void GiveUp(PilotContext& c, std::string_view why) override;

 private:
  // The menu's round, from whatever panel shows to the start of the next level.
  Script MenuRound();
  Script ClearPopups();
  Script Welcome();
  Script Daily();
  Script Shop();
  Script ChooseLevel();
  Script BuyEnergy();
  // Two kits from the store when the last level ended short of them and the cash allows.
  Script BuyKits();
  // At the end: the top bar and the profile panel against the store.
  Script Profile();
  // With no level to play (lastLevel 0): into the level, then home through the pause panel.
  Script VisitLevel();
  // Out of a level through the pause panel's Home (or an end panel's).
  Script LeaveLevel();
  // Asks for the pause panel as a player does: Escape, or the pause button on a phone.
  void PressPause();
  Script Frames(int n);
  // Presses the object at path once it can be pressed (shown, uncovered, interactable), then lets
  // settleFrames frames run; ok_ says whether it was pressed.
  Script PressWhenReady(std::string path, int timeoutFrames = 600, int settleFrames = 2);
  Script WaitShown(std::string path, int timeoutFrames = 600);

  // What the level pilot recorded since the last look: rewards, deaths, kills into the ledger.
  void TakeResults(PilotContext& c);
  // Calls the level pilot with the campaign's settings for it.
  void ForLevel(PilotContext& c, const std::function<void(PilotContext&)>& call);
  // Watches the level under the level pilot: the objective counter and the completion stars.
  void WatchLevel();
  // Ends the run with the checks of the stored values.
  void Finish(PilotContext& c, bool reachedEnd, std::string why);
  int NextWeaponToBuy() const;

  PilotContext* c_ = nullptr;          // the driver's context, for the scripts (set at every Think)
  std::unique_ptr<LevelPilot> level_;  // the level's own, made at its first attempt
  size_t resultsAtLevelStart_ = 0;
  RunRecord levelRecord_;  // the level pilot's; its levels and hash go on into the run's
  size_t levelsForwarded_ = 0;
  bool leaving_ = false;  // leaving a level the level pilot gave up
  int giveUps_ = 0;       // of the level being played
  static constexpr int MaxGiveUpsPerLevel = 2;
  Config inner_;  // the level pilot's settings: the run's, with the completion panel's button
  Script plan_;
  Ledger ledger_;
  bool begun_ = false;
  bool inLevel_ = false;
  bool ok_ = false;
  bool stop_ = false;
  bool finished_ = false;
  std::string stopReason_;
  int nextLevel_ = 0;  // the level the list started
  size_t resultsSeen_ = 0;
  int headsAtStart_ = 0;
  std::vector<Mismatch> shown_;  // what the menu showed unlike the store
  std::array<bool, 9> owned_{true, false, false, false, false, false, false, false, false};
  // The level being watched: the objective counter at the attempt's start and as last seen, the
  // kills of the attempts before, the stars of the completion panel.
  int counterStart_ = -1, counterLast_ = -1, kills_ = 0, stars_ = 0;
  int deaths_ = 0;  // failure panels seen in the level's attempts
  bool diedThisAttempt_ = false;
  // The level's counters of kits and grenades as last read (-1 before the first reading of an
  // attempt), and the attempt's frames (the counters settle in its first frames).
  int kitsShown_ = -1, grenadesShown_ = -1, attemptFrames_ = 0;
  int kitsAtEnd_ = -1;  // the kits the last level ended with
  // Real time of each level's start from the list and of its scene's first frame.
  double requested_ = 0, loaded_ = 0;
  struct Timing {
    int level;
    double wallSeconds, loadWallSeconds;
  };
  std::vector<Timing> timings_;
};

}  // namespace Gunward::Autopilot
