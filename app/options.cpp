// The numeric options of the command line, checked with the drive protocol's number parsers.
#include "options.h"

#include "drive.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace App {
namespace {

// Turns option text into numbers, storing a value only once it has passed its checks; empty text
// leaves the default alone. Whole numbers go through the drive protocol's parsers, seconds through
// strtod and a range test, and a refusal throws at once. LooksNumeric accepts text that strtod
// consumes to its last character, so "1e3" and "nan" pass but "5s" and a leading space do not.
// Range is left to the callers.
bool LooksNumeric(const std::string& text) {
  char* end = nullptr;
  (void)std::strtod(text.c_str(), &end);
  return !text.empty() && end && *end == '\0' && !std::isspace(static_cast<unsigned char>(text[0]));
}

long long WholeNumber(const char* name, const std::string& text, long long min, long long max) {
  long long v = 0;
  if (ParseInt64(text, min, max, v)) return v;
  // Picks the error sentence for refused text: with a minimum of 1, "0" is told the range, while
  // "abc" is told it is not a number.
  if (!LooksNumeric(text)) throw CLI::ValidationError(name, "not a number: " + text);
  throw CLI::ValidationError(name, "must be a whole number from " + std::to_string(min) + " to " +
                                       std::to_string(max) + ", got " + text);
}

}  // namespace

void ParseNumberOptions(const std::string& frames, const std::string& frameTime, const std::string& seed,
                        const std::string& atFrame, Options& opt) {
  constexpr long long MaxLong = std::numeric_limits<long long>::max();
  // Values are stored as they pass, so a bad --seed throws with the earlier options already
  // written to opt.
  if (!frames.empty()) opt.frames = WholeNumber("--frames", frames, 0, MaxLong);
  if (!atFrame.empty()) opt.atFrame = WholeNumber("--at-frame", atFrame, 1, MaxLong);
  if (!frameTime.empty()) {
    char* end = nullptr;
    const double v = std::strtod(frameTime.c_str(), &end);
    if (!LooksNumeric(frameTime)) throw CLI::ValidationError("--frame-time", "not a number: " + frameTime);
    // The negated range refuses NaN, which fails both comparisons. MinFrameTime is a float
    // slightly below 0.0001, so the text "0.0001" read as a double still passes.
    if (!(v >= MinFrameTime && v <= MaxFrameTime))
      throw CLI::ValidationError("--frame-time", "must be between 0.0001 and 1, got " + frameTime);
    opt.frameTime = static_cast<float>(v);
  }
  if (!seed.empty()) {
    uint64_t v = 0;
    if (!ParseUInt64(seed, v)) {
      if (!LooksNumeric(seed)) throw CLI::ValidationError("--seed", "not a number: " + seed);
      throw CLI::ValidationError("--seed",
                                 "must be a whole number from 0 to 18446744073709551615, got " + seed);
    }
    opt.seed = v;
  }
}

void ParseMonkeySeconds(const std::string& seconds, Options& opt) {
  if (seconds.empty()) return;
  if (!LooksNumeric(seconds)) throw CLI::ValidationError("--monkey", "not a number: " + seconds);
  const double v = std::strtod(seconds.c_str(), nullptr);
  if (!(v >= 0.1 && v <= 1000000))
    throw CLI::ValidationError("--monkey", "must be between 0.1 and 1000000 seconds, got " + seconds);
  opt.monkeySeconds = v;
}

void ParseScreenshotEvery(const std::string& seconds, Options& opt) {
  if (seconds.empty()) return;
  if (!LooksNumeric(seconds)) throw CLI::ValidationError("--screenshot-every", "not a number: " + seconds);
  const double v = std::strtod(seconds.c_str(), nullptr);
  // Infinity counts as numeric above; the upper bound is what turns it away.
  if (!(v >= 0.1 && v <= 3600))
    throw CLI::ValidationError("--screenshot-every", "must be between 0.1 and 3600 seconds, got " + seconds);
  opt.screenshotEvery = v;
}

}  // namespace App
