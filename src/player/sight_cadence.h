// How often a soldier or zombie looks along its line of sight for the player: every few frames,
// each on a beat of its own, so a crowd spreads its sight rays over the frames.
#pragma once

#include "platform/core/math.h"

#include <bit>
#include <cstdint>

namespace Gunward::SightCadence {

// Frames between two looks (a twentieth of a second at 60 frames a second: a reaction delay
// nobody sees, a third of the rays).
inline constexpr int64_t Frames = 3;

// The beat of a creature, counted from the frame it started on (frame numbers themselves depend
// on how long the level took to load), offset by a hash of where it stood then: the same in every
// run of the same fight, and spread over a crowd standing in different places.
struct Beat {
  int64_t startFrame = 0;
  int64_t offset = 0;
};

inline Beat BeatOf(int64_t startFrame, Engine::Vec3 start) {
  uint64_t h =
      (static_cast<uint64_t>(std::bit_cast<uint32_t>(start.x)) << 32) | std::bit_cast<uint32_t>(start.z);
  h ^= std::bit_cast<uint32_t>(start.y);
  // splitmix64's finaliser: every input bit reaches the low bits the beat is taken from.
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
  h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
  h ^= h >> 31;
  return {startFrame, static_cast<int64_t>(h % static_cast<uint64_t>(Frames))};
}

// Whether a creature on this beat that last looked on lastFrame (-1: never) looks again on frame:
// on its beat, or at once when it was not asked on its beat (it was busy with something else).
inline bool Due(int64_t frame, int64_t lastFrame, const Beat& beat) {
  if (lastFrame < 0) return true;
  if (frame == lastFrame) return false;
  const int64_t since = frame - beat.startFrame;
  return since < 0 || (since + beat.offset) % Frames == 0 || frame - lastFrame >= Frames;
}

}  // namespace Gunward::SightCadence
