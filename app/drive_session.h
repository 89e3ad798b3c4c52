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
  // Asked every few frames of a long step; true stops it (the end of input, a stop signal).
  void SetInterrupt(std::function<bool()> shouldStop) { interrupt_ = std::move(shouldStop); }
  // Runs up to frames frames; returns how many ran (fewer when interrupted).
  int Step(int frames) {
    for (int i = 0; i < frames; ++i) {
      if (i % 32 == 31 && interrupt_ && interrupt_()) return i;
      step_();
      ++framesRun_;
    }
    return frames;
  }
  long long FramesRun() const { return framesRun_; }

 private:
  std::function<void()> step_ = [] {};
  std::function<bool()> interrupt_;
  long long framesRun_ = 0;
};

// Most frames one step command runs.
constexpr int MaxStepFrames = 1000000;
// Log lines and bytes the `log` command keeps between two asks; older lines are dropped and counted.
constexpr size_t MaxJournalLines = 2000;
constexpr size_t MaxJournalBytes = 1 << 20;
constexpr size_t MaxJournalLineBytes = 4096;

// Starts collecting log lines for the `log` command.
void StartDriveLogJournal();
// Parses and runs one command line.
DriveReply RunDriveLine(const std::string& line);
// The reply as its one line (no newline): "ok ..." or "error ...", any control character escaped.
std::string ReplyLine(const DriveReply& reply);
// Reads commands from the file descriptor until `quit` or end of input; replies one line each.
// A step stops early at the end of input (nothing more to read) or on a stop signal. Returns the
// exit code.
int RunDriveLoop(int inputFd, std::ostream& out);
// True once SIGINT, SIGTERM or SIGHUP arrived (after InstallStopSignals).
void InstallStopSignals();
bool StopRequested();

}  // namespace App
