// The monkey: a seeded random player. It taps, drags, clicks, presses keys and types anywhere on the
// menus and in levels, leaning toward the interface's buttons, through the same input the window
// and the phone's screen feed (Engine::Input). After every action it checks the game's invariants
// (stored keys within their meaning, counts within bounds, no screen without a way on, a way back
// to the main menu from wherever it is) and stops at the first one broken.
//
//   Monkey::Config config;                   // seed, seconds, touch or desktop input
//   Monkey::Player monkey(config, [&] { runtime.Step(config.frameTime); return true; }, std::cout);
//   const Monkey::Result r = monkey.Run();   // r.violation names what broke, empty when nothing did
//
// The same seed on the same store plays the same run: every choice comes from the monkey's own
// random source, the game's clock is stopped and moved only by the monkey, and the internet is as
// the monkey says.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace Monkey {

struct Config {
  uint64_t seed = 1;
  double seconds = 60;             // of play: frames × frameTime (pauses and loads included)
  float frameTime = 1.0f / 60.0f;  // seconds per frame
  bool touch = false;              // fingers on the screen (and the phone's back key), else keys and mouse
  // Limits of the screen checks, in seconds of play.
  double stuckSeconds = 30;     // no element to press and no key that works, outside loading
  double loadingSeconds = 120;  // a load that never ends
  double homeSeconds = 120;     // trying to get back to the main menu
  double homeEvery = 120;       // a trip home starts 0.5 to 1.5 times this long after the last one
  // Sends the game to the background (true) and back (false), as the system does when the player
  // switches apps; null leaves that action out.
  std::function<void(bool)> away;
  // A player who knows the game, to lend a hand now and then (so levels get won and their endings
  // seen): called with 0 before a frame and 1 after it while it plays, and 2 when the monkey takes
  // over again (it lets go of every key and finger). False once it has nothing more to do; null
  // leaves guided stretches out.
  std::function<bool(int phase)> guide;
};

struct Result {
  double seconds = 0;
  long long actions = 0;
  int screens = 0;           // distinct screens visited
  std::string violation;     // empty when every invariant held
  std::string action;        // the action after which it broke
  bool interrupted = false;  // the window closed or a stop signal came before the end
};

class Player {
 public:
  // stepFrame runs one frame of the game and returns false when the run must stop (window closed,
  // stop signal). The readable log of actions goes to log.
  Player(Config config, std::function<bool()> stepFrame, std::ostream& log);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  Result Run();

  // The summary line a script reads: "monkey seconds=... actions=... screens=... violations=N".
  static std::string Summary(const Result& result);

 private:
  struct State;
  State* s_;
};

}  // namespace Monkey
