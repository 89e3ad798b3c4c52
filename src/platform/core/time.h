// Game time (scaled, still at time scale 0), unscaled time, the time scale, the frame number and the
// fixed step. Inside fixed-step callbacks DeltaTime() is the fixed step.
#pragma once

#include <cstdint>

namespace Engine {

class Time {
 public:
  static float DeltaTime();          // seconds of game time this frame (fixed step inside fixed steps)
  static float UnscaledDeltaTime();  // seconds of real (frame) time this frame
  static float GameTime();           // seconds of game time since start-up
  static float UnscaledTime();       // seconds of real time since start-up
  static float TimeScale();
  static void SetTimeScale(float scale);  // clamped to >= 0
  static float FixedDeltaTime();          // seconds of game time per physics step
  static void SetFixedDeltaTime(float seconds);
  static uint64_t FrameCount();  // frames completed; 0 during the first frame
  static bool InFixedStep();
  // Inside Runtime::Step (false between frames, e.g. in a test body or a drive command).
  static bool InFrame();
  // The same clocks in double precision, for long runs.
  static double GameTimeAsDouble();
  static double UnscaledTimeAsDouble();
};

}  // namespace Engine
