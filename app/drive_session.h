// The drive protocol's link to the running game: stepping frames on the fixed frame time.
#pragma once

#include "drive.h"

#include <functional>
#include <iosfwd>

namespace App {

class DriveSession {
 public:
  static DriveSession& Get();
  // Installed by main: runs one frame of the game.
  void SetStepper(std::function<void()> stepOneFrame) { step_ = std::move(stepOneFrame); }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) {
      step_();
      ++framesRun_;
    }
  }
  long long FramesRun() const { return framesRun_; }

 private:
  std::function<void()> step_ = [] {};
  long long framesRun_ = 0;
};

// Starts collecting log lines for the `log` command.
void StartDriveLogJournal();
// Parses and runs one command line.
DriveReply RunDriveLine(const std::string& line);
// Reads commands until `quit` or end of input; replies one line each. Returns the exit code.
int RunDriveLoop(std::istream& in, std::ostream& out);

}  // namespace App
