// The game's one random source: a 64-bit PCG-style generator with its own uniform mapping, so a
// seed gives the same numbers on every compiler and library.
#include "platform/core/random.h"

namespace Engine {
namespace {

struct RandomState {
  uint64_t state = 0x853c49e6748fea9bULL;
};

RandomState& State() {
  static RandomState s;
  return s;
}

// splitmix64: good statistical quality, one multiply chain, fully portable.
uint64_t Next() {
  uint64_t z = (State().state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

void Random::Seed(uint64_t seed) {
  State().state = seed * 0x2545F4914F6CDD1DULL + 0x853c49e6748fea9bULL;
}

uint64_t Random::NextBits() {
  return Next();
}

float Random::Value() {
  // 24 random bits over [0, 2^24], so both ends can occur, as game code expects of Value().
  uint64_t bits = Next() >> 40;
  return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float min, float max) {
  return min + (max - min) * Value();
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(min + static_cast<int64_t>(Next() % span));
}

}  // namespace Engine
