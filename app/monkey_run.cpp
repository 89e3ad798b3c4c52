// The random-player run: fixed frame time in the window as well as headless, so the seconds asked
// for are seconds of play and a seed plays the same run on the same store.
#include "monkey_run.h"

#include "autopilot/driver.h"
#include "drive_session.h"
#include "monkey/monkey.h"
#include "platform/core/runtime.h"
#include "platform/window/window.h"

#include <iostream>
#include <memory>

namespace App {

int RunMonkey(Engine::Runtime& runtime, const Options& options) {
  Monkey::Config config;
  config.seed = options.seed;
  config.seconds = options.monkeySeconds;
  config.frameTime = options.frameTime;
  config.touch = options.touch;
  config.away = [&runtime](bool away) {
    runtime.NotifyFocus(!away);
    runtime.NotifyPause(away);
  };
  // The autopilot lends a hand now and then: it plays from whatever scene it finds. A run of it that
  // ended (won, or lost its way after the monkey's presses) is followed by a fresh one next time.
  Gunward::Autopilot::Config pilotConfig;
  pilotConfig.touch = options.touch;
  pilotConfig.seed = options.seed;
  std::unique_ptr<Gunward::Autopilot::Driver> pilot;
  config.guide = [&pilot, &pilotConfig](int phase) {
    if (phase == 2) {
      if (pilot) pilot->Context().hands.ReleaseAll();
      if (pilot && pilot->Finished()) pilot.reset();
      return true;
    }
    if (!pilot) {
      ++pilotConfig.seed;
      pilot = Gunward::Autopilot::MakeDriver(pilotConfig);
    }
    if (pilot->Finished()) return false;
    if (phase == 0) pilot->BeforeFrame();
    if (phase == 1) pilot->AfterFrame();
    return !pilot->Finished();
  };
  const bool windowed = !options.headless;
  Monkey::Player monkey(
      config,
      [&] {
        if (StopRequested()) return false;
        if (windowed && !Engine::Window::PumpEvents()) return false;
        runtime.Step(options.frameTime);
        return true;
      },
      std::cout);
  const Monkey::Result result = monkey.Run();
  if (result.interrupted) std::cout << "monkey stopped before its time was up\n";
  std::cout << Monkey::Player::Summary(result) << std::endl;
  return result.violation.empty() ? 0 : 1;
}

}  // namespace App
