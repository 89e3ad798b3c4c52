// The program's command line.
#pragma once

#include <cstdint>
#include <string>

namespace App {

struct Options {
  bool headless = false;
  bool drive = false;
  bool touch = false;
  bool autopilot = false;
  bool offline = false;
  std::string clock;  // ISO-8601: the game's clock stopped at this moment (tests)   // the no-internet path,
                      // whatever the network says
  long long frames = -1;  // -1: run until quit
  float frameTime = 1.0f / 60.0f;
  int width = 1920;
  int height = 1080;
  std::string dataDir;  // empty: the user's data directory
  uint64_t seed = 1;
  std::string scene;    // a scene by name; empty: the main menu
  int level = 0;        // 1..20: straight into a level
  int untilLevel = 20;  // the campaign autopilot ends once this level is won; 0: into a level and home
  std::string screenshot;
  long long atFrame = 1;
  double monkeySeconds = 0;    // > 0: the random player plays this many seconds (--monkey)
  std::string memoryReport;    // a file to write what the process holds to, after the last frame
  std::string screenshotDir;   // non-empty: a PNG of the screen every screenshotEvery game seconds
  double screenshotEvery = 3;  // --screenshot-every
};

// Checks the numeric options given as text and stores them in opt (empty text keeps the default).
// Throws CLI::ValidationError with one sentence naming the option on the first mistake:
//   --frames      whole number, 0 to 9223372036854775807
//   --frame-time  seconds, 0.0001 to 1 (NaN and infinity refused)
//   --seed        whole number, 0 to 18446744073709551615
//   --at-frame    whole number, 1 to 9223372036854775807
void ParseNumberOptions(const std::string& frames, const std::string& frameTime, const std::string& seed,
                        const std::string& atFrame, Options& opt);

// Checks --monkey's seconds (a number from 0.1 to 1000000) and stores them in opt; throws
// CLI::ValidationError with one sentence on a mistake.
void ParseMonkeySeconds(const std::string& seconds, Options& opt);

// Checks --screenshot-every's seconds (a number from 0.1 to 3600) and stores them in opt; throws
// CLI::ValidationError with one sentence on a mistake.
void ParseScreenshotEvery(const std::string& seconds, Options& opt);

constexpr float MinFrameTime = 0.0001f;
constexpr float MaxFrameTime = 1.0f;

}  // namespace App
