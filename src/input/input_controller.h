// The shared input state: movement, camera rotation, run and brake, written by whichever input
// producer the scene carries (on-screen panels or the desktop keys) and polled every frame by the
// player, the camera, the weapon sway and the cars.
#pragma once

namespace Gunward {

// Class-wide state only; a value stays as last written until a producer writes it again.
class InputController {
 public:
  InputController() = delete;

  // Forward (+) / backward (-), nominally -1..1.
  static inline float VerticalMovement = 0.0f;
  // Right (+) / left (-), nominally -1..1.
  static inline float HorizontalMovement = 0.0f;
  // Camera pitch change for this frame, degrees; positive looks up.
  static inline float VerticalRotation = 0.0f;
  // Camera yaw change for this frame, degrees; positive turns right.
  static inline float HorizontalRotation = 0.0f;
  // Run requested.
  static inline bool IsRun = false;
  // Car hand brake held.
  static inline bool IsBrakePressed = false;

  // Puts every value back to its initial 0 / false (a new session, a test).
  static void Reset();
};

}  // namespace Gunward
