// Input: keys, mouse, touches, text, scroll and gamepad, injected by the window, tests and the drive
// protocol and latched once per frame into the state that game code polls.
//
// Injected input takes effect at the next frame's ReadInput. A key that goes down and up between two
// frames counts as pressed and released in that frame (GetKeyDown and GetKeyUp both true, GetKey
// false).
#pragma once

#include "platform/core/math.h"

#include <string>
#include <string_view>

namespace Engine {

class Runtime;

// Key codes: printable keys by their character code (letters lower case), the rest below.
namespace KeyCode {
enum : int {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,
  Space = 32,
  Alpha0 = 48,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  A = 'a',
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Delete = 127,
  UpArrow = 273,
  DownArrow = 274,
  RightArrow = 275,
  LeftArrow = 276,
  Insert = 277,
  Home = 278,
  End = 279,
  PageUp = 280,
  PageDown = 281,
  F1 = 282,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  RightShift = 303,
  LeftShift = 304,
  RightControl = 305,
  LeftControl = 306,
  RightAlt = 307,
  LeftAlt = 308,
  // Mouse buttons polled as keys (GetKey(KeyCode::Mouse0) == GetMouseButton(0)).
  Mouse0 = 323,
  Mouse1,
  Mouse2,
  Count = 512,  // every valid code is below this
};
}  // namespace KeyCode

// Gamepad axes and buttons as the window numbers them (the usual controller layout).
namespace GamepadAxis {
enum : int { LeftX = 0, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };
}
namespace GamepadButton {
enum : int {
  A = 0,
  B,
  X,
  Y,
  Back,
  Guide,
  Start,
  LeftStick,
  RightStick,
  LeftShoulder,
  RightShoulder,
  DPadUp,
  DPadDown,
  DPadLeft,
  DPadRight,
  Count
};
}

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position{0, 0};       // logical screen pixels, (0,0) top left
  Vec2 deltaPosition{0, 0};  // movement since the last frame, screen pixels
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  // --- Injection (window events, tests, the drive protocol) ---
  static void InjectKey(int keyCode, bool down);
  static void InjectMouseButton(int button, bool down);          // 0 left, 1 right, 2 middle
  static void InjectMouseMove(float dx, float dy);               // pixels, screen y down
  static void InjectMousePosition(float x, float y);             // logical screen pixels, (0,0) top left
  static void InjectTouch(int id, int phase, float x, float y);  // phase 0 down, 1 move, 2 up
  static void InjectText(std::string_view utf8);
  static void InjectScroll(float dy);                    // wheel notches, positive away from the user
  static void InjectGamepadAxis(int axis, float value);  // -1..1 (triggers 0..1); stick y down
  static void InjectGamepadButton(int button, bool down);

  // --- Keys ---
  static bool GetKey(int keyCode);      // held this frame
  static bool GetKeyDown(int keyCode);  // went down this frame
  static bool GetKeyUp(int keyCode);    // went up this frame
  static bool AnyKey();                 // any key or mouse button held
  static bool AnyKeyDown();             // any key or mouse button went down this frame

  // --- Mouse ---
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vec2 MousePosition();  // logical screen pixels, (0,0) top left
  static Vec2 MouseDelta();     // pixels moved this frame, screen y down
  static float MouseScrollDelta();
  // True once the mouse has been seen (moved, positioned or clicked); touch-only devices never are.
  static bool MousePresent();

  // --- Axes ---
  // "Horizontal" (a/d, left/right, left stick x), "Vertical" (s/w, down/up, left stick y, up
  // positive): smoothed toward the keyboard target at 3 per second, back to 0 at 3 per second,
  // snapping through 0 on reversal; a stick beyond the keyboard's value wins. "Mouse X", "Mouse Y":
  // mouse motion this frame × 0.025 per pixel (Y positive upward) plus the right stick. Smoothing uses
  // the unscaled frame time, so menus and the pause keep working. Unknown names read 0 (logged once).
  static float GetAxis(std::string_view name);
  static float GetAxisRaw(std::string_view name);  // -1, 0 or 1 from keys; stick and mouse as is

  // --- Touches (this frame's fingers, in the order they went down) ---
  static int TouchCount();
  static Touch GetTouch(int index);  // index 0..TouchCount()-1; a default touch otherwise

  // --- Text typed this frame (UTF-8) ---
  static const std::string& InputString();

  // --- Cursor (the window applies these) ---
  static void SetCursorLocked(bool locked);
  static bool CursorLocked();
  static void SetCursorVisible(bool visible);
  static bool CursorVisible();

  // --- Frame ---
  // Latches the injected queue into this frame's state; the installed subsystem calls it in
  // ReadInput. frameSeconds is the unscaled frame time used by the axis smoothing.
  static void BeginFrame(float frameSeconds);
  // Forgets all state and pending injections (a new runtime, a test).
  static void Reset();
  // Adds the input subsystem to the frame loop (its ReadInput latches the injections); resets the
  // state. Safe to call once per runtime.
  static void Install(Runtime& runtime);
};

}  // namespace Engine
