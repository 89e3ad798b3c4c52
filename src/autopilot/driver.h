// Driver: runs the autopilot inside the program's frame loop. Before each frame it picks the pilot
// for the active scene and lets it act; after each frame it folds the state into the run's hash.
// The program stops the loop once Finished() and prints Report().
#pragma once

#include "autopilot/pilot.h"
#include "autopilot/run_record.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/core/object.h"

namespace Engine {
class Text;
}

namespace Gunward::Autopilot {

class Driver {
 public:
  explicit Driver(Config config);
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // Pilots are asked in the order added; the first that wants the active scene plays it.
  void AddPilot(std::unique_ptr<Pilot> pilot);

  // Around each frame of the program's loop: BeforeFrame(); runtime.Step(dt); AfterFrame().
  void BeforeFrame();
  void AfterFrame();

  // The run is over: stop the loop, print the report, exit with ExitCode().
  bool Finished() const { return record_.finished; }
  int ExitCode() const { return record_.finished && record_.success ? 0 : 1; }
  // The summary line of every level played (standard output) and the run's hash line.
  void Report(std::FILE* out) const;
  // Ends the run from outside (the loop stopped: a signal, the frame limit, the window closed).
  void Stop(std::string_view why);

  const RunRecord& Record() const { return record_; }
  const Config& GetConfig() const { return config_; }
  const PilotContext& Context() const { return context_; }

 private:
  void SwitchTo(Pilot* pilot);
  void ShowStatus();
  // True while an advertisement covers the screen (watched, then closed).
  bool WatchAd();

  Config config_;
  Hands hands_;
  Rng rng_;
  RunRecord record_;
  PilotContext context_;
  std::vector<std::unique_ptr<Pilot>> pilots_;
  Pilot* current_ = nullptr;
  int sceneListener_ = -1;
  long long scenesLoaded_ = 0, sceneSeen_ = -1;
  long long idleFrames_ = 0;
  float adSeconds_ = 0;
  Engine::Handle<Engine::Text> statusText_;  // on a canvas kept across scene loads
  std::string shownStatus_;
};

// The driver with every pilot of the game: the level pilot for the story levels, and the menu's.
std::unique_ptr<Driver> MakeDriver(const Config& config);

}  // namespace Gunward::Autopilot
