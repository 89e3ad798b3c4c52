// The run's record: the summary line and the hash.
#include "autopilot/run_record.h"

#include <fmt/format.h>

#include <cmath>

namespace Gunward::Autopilot {

// Hit points below zero print as 0.0, so an hpLeft of -12.5 reads hp_left=0.0. The result's reason
// is left out of the line.
std::string SummaryLine(const LevelResult& r) {
  return fmt::format("autopilot level={} won={} time_s={:.1f} hp_left={:.1f} shots={} hits={} deaths={}",
                     r.level, r.won ? "yes" : "no", r.seconds, std::max(0.0f, r.hpLeft), r.shots, r.hits,
                     r.deaths);
}

// Takes the word's bytes lowest first by shifting, so the hash doesn't depend on the machine's
// byte order. The order of the calls counts too.
void RunHash::Add(uint64_t word) {
  for (int i = 0; i < 8; ++i) {
    hash_ ^= (word >> (8 * i)) & 0xffu;
    hash_ *= 1099511628211ull;
  }
}

void RunHash::AddFloat(float v, float unit) {
  if (!std::isfinite(v)) {
    Add(0x7fc00000u);
    return;
  }
  // Rounding hides differences well below a unit: 1.26 in units of 0.5 is 2.52 and goes in as 3.
  Add(static_cast<uint64_t>(static_cast<int64_t>(std::llround(static_cast<double>(v) / unit))));
}

void RunRecord::Finish(bool ok, std::string why) {
  if (finished) return;
  finished = true;
  success = ok;
  reason = std::move(why);
}

}  // namespace Gunward::Autopilot
