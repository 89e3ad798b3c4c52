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
  std::string scene;  // a scene by name; empty: the main menu
  int level = 0;      // 1..20: straight into a level
  std::string screenshot;
  long long atFrame = 1;
};

}  // namespace App
