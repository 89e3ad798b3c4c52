// The record of an autopilot run: what happened in each level played, the summary line a script
// reads, and the run's hash (the same seed and store give the same hash).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Gunward::Autopilot {

// One level played to its end (won, or given up).
struct LevelResult {
  int level = 0;  // 1..20
  bool won = false;
  double seconds = 0;  // game seconds from the first frame in the level to the win or the give-up
  float hpLeft = 0;    // the player's hit points at the end
  int shots = 0;       // rounds the player's weapons fired
  int hits = 0;        // of those, rounds that hurt a soldier or a zombie
  int deaths = 0;      // times the player died (and played the level again)
  std::string reason;  // why it was given up; empty when won
};

// "autopilot level=N won=yes|no time_s=S hp_left=H shots=N hits=N deaths=N", time and hit points
// with one decimal.
std::string SummaryLine(const LevelResult& result);

// FNV-1a over 64-bit words: the run's fingerprint.
class RunHash {
 public:
  void Add(uint64_t word);
  void AddFloat(float v, float unit);  // quantised to a whole number of units
  uint64_t Value() const { return hash_; }

 private:
  uint64_t hash_ = 1469598103934665603ull;
};

// Everything the pilots report. The driver owns it; pilots add to it.
struct RunRecord {
  std::vector<LevelResult> levels;
  bool finished = false;  // the run is over (won what it came for, or gave up)
  bool success = false;   // the run's goal was met
  std::string reason;     // the end's reason, for the log
  RunHash hash;
  std::vector<std::string> notes;  // further lines of the report (the campaign's), before the hash

  // Ends the run (the first call wins).
  void Finish(bool ok, std::string why);
};

}  // namespace Gunward::Autopilot
