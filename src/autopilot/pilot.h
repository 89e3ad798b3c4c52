// Pilot: the brain for one kind of scene. The driver asks each pilot in turn whether it plays the
// active scene and gives the first that does one call a frame; the pilot looks at the scene and acts
// only through the hands it is given.
#pragma once

#include "autopilot/hands.h"
#include "autopilot/run_record.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {
class Scene;
}

namespace Gunward::Autopilot {

// How the run is set up (from the command line).
struct Config {
  int level = 0;                          // 1..20: play that level; 0: the campaign from the menu
  bool touch = false;                     // the on-screen touch controls instead of keys and mouse
  bool showStatus = false;                // the status line on screen (a window or an offscreen render)
  uint64_t seed = 1;                      // the autopilot's own random source (reaction times, aim error)
  double maxLevelSeconds = 1200;          // game seconds a level may take, deaths included, before giving up
  int maxDeaths = 10;                     // deaths in one level before giving up
  std::string leaveCompletedBy = "Home";  // the completion panel's button a campaign's won level takes
  int lastLevel = 20;                // the campaign ends once this level is won; 0: into a level and home
  std::string playerName = "Pilot";  // typed into the name panel of a fresh store (3 to 10 characters)
};

// The autopilot's seeded random source (splitmix64): the only randomness a pilot may use.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  float Value();                      // [0, 1)
  float Range(float min, float max);  // [min, max)
  int Range(int min, int max);        // [min, max), min when max <= min

 private:
  uint64_t state_;
};

// What a pilot gets each frame.
struct PilotContext {
  Hands& hands;
  Rng& rng;
  RunRecord& record;
  const Config& config;
  float dt = 0;          // game seconds of the frame just run (0 while paused)
  float unscaledDt = 0;  // real seconds of the frame just run (fixed when headless)
  long long frame = 0;   // frames the driver has seen
  // A line of the readable log ("autopilot: " and the text).
  void Say(std::string_view text) const;
  // The status line: what the pilot is doing and at what ("fight", "soldier 3 at 24 m").
  void SetStatus(std::string_view goal, std::string_view target);
  std::string goal, target;
};

class Pilot {
 public:
  virtual ~Pilot() = default;
  // A short name for the log ("level", "menu").
  virtual const char* Name() const = 0;
  // Whether this pilot plays the scene now active.
  virtual bool Wants(const Engine::Scene& scene) const = 0;
  // The scene was entered (a new load, a reload of the same scene included); the hands hold nothing.
  virtual void Enter(PilotContext&) {}
  // One frame: look at the scene and act through context.hands.
  virtual void Think(PilotContext& context) = 0;
  // Another scene took over, or the run ended; the driver lets go of everything after this.
  virtual void Leave(PilotContext&) {}
  // The run is stopped from outside (a signal, the frame limit, a closed window) while this pilot
  // plays: record what was under way as given up.
  virtual void GiveUp(PilotContext&, std::string_view /*why*/) {}
};

}  // namespace Gunward::Autopilot
