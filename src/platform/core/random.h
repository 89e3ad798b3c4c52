// The game's one random source, seeded once (--seed), so that every run with a seed is identical.
#pragma once

#include <cstdint>

namespace Engine {

class Random {
 public:
  static void Seed(uint64_t seed);
  static float Value();                      // uniform in [0, 1]
  static float Range(float min, float max);  // uniform in [min, max]
  static int Range(int min, int max);        // uniform in [min, max), min when max <= min
  static uint64_t NextBits();
};

}  // namespace Engine
