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

// A beat 0..Frames-1 from where the creature stood when it started: the same in every run of the
// same fight, and spread over a crowd standing in different places.
inline int BeatOf(Engine::Vec3 start) {
  uint32_t h = std::bit_cast<uint32_t>(start.x) * 0x9E3779B1u;
  h ^= std::bit_cast<uint32_t>(start.z) * 0x85EBCA77u;
  h ^= h >> 15;
  return static_cast<int>(h % static_cast<uint32_t>(Frames));
}

// Whether a creature on this beat that last looked on lastFrame (-1: never) looks again on frame:
// on its beat, or at once when it was not asked on its beat (it was busy with something else).
inline bool Due(int64_t frame, int64_t lastFrame, int beat) {
  if (lastFrame < 0) return true;
  if (frame == lastFrame) return false;
  return (frame + beat) % Frames == 0 || frame - lastFrame >= Frames;
}

}  // namespace Gunward::SightCadence
