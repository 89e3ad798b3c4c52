// Input: the injection queue, the per-frame latch, key and button states from several sources,
// touches with their phases, and the smoothed axes.
#include "platform/input/input.h"

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

namespace Engine {
namespace {

constexpr float AxisSensitivity = 3.0f;  // units per second toward the keyboard target
constexpr float AxisGravity = 3.0f;      // units per second back to 0 once released
// A mouse reports many more counts per turn than a finger drags pixels: a fortieth per pixel gives
// a tenth of a degree per pixel at the desktop's default multiplier of 4.
constexpr float MouseAxisPerPixel = 0.025f;
constexpr float StickAxisScale = 0.1f;  // the right stick's look, independent of the mouse's scale
constexpr float StickDeadZone = 0.15f;
constexpr float TriggerPressed = 0.5f;
// Full right-stick tilt turns the look axes as a mouse moving 600 pixels per second of real time would.
constexpr float StickLookPerSecond = 600.0f;

// Each key can be held by several sources at once (a keyboard key and the gamepad button mapped
// onto it); the key is held while any source holds it.
enum Source : int { SourceKeyboard = 0, SourceMouse, SourcePad, SourceCount };

struct KeyEvent {
  int source;
  int code;
  bool down;
};

struct TouchEvent {
  int id;
  int phase;  // 0 down, 1 move, 2 up
  Vec2 position;
};

struct AxisState {
  float value = 0;  // smoothed keyboard value
};

struct State {
  // Pending injections, consumed by BeginFrame.
  std::vector<KeyEvent> keyEvents;
  std::vector<TouchEvent> touchEvents;
  std::string pendingText;
  Vec2 pendingMouseDelta{0, 0};
  float pendingScroll = 0;
  Vec2 pendingMousePosition{0, 0};
  bool pendingMouseSeen = false;
  std::array<float, GamepadAxis::Count> padAxes{};

  // This frame.
  std::array<std::array<bool, KeyCode::Count>, SourceCount> sourceHeld{};
  std::array<uint8_t, KeyCode::Count> holders{};
  std::array<bool, KeyCode::Count> down{};
  std::array<bool, KeyCode::Count> up{};
  bool anyDown = false;
  Vec2 mousePosition{0, 0};
  Vec2 mouseDelta{0, 0};
  float scroll = 0;
  bool mouseSeen = false;
  std::string text;
  std::vector<Touch> touches;
  AxisState horizontal, vertical;
  float frameSeconds = 0;

  bool cursorLocked = false;
  bool cursorVisible = true;
  std::set<std::string, std::less<>> unknownAxes;
  bool toldNonFinite = false;
};

State& S() {
  static State state;
  return state;
}

bool ValidCode(int code) {
  return code > 0 && code < KeyCode::Count;
}

int MouseCode(int button) {
  return KeyCode::Mouse0 + button;
}

// The key a gamepad button stands for: jump, crouch, reload, use vehicle, grenade, weapon choice,
// pause, and the arrows on the pad.
int PadButtonCode(int button) {
  switch (button) {
    case GamepadButton::A:
      return KeyCode::Space;
    case GamepadButton::B:
      return KeyCode::C;
    case GamepadButton::X:
      return KeyCode::R;
    case GamepadButton::Y:
      return KeyCode::F;
    case GamepadButton::LeftShoulder:
      return KeyCode::G;
    case GamepadButton::RightShoulder:
      return KeyCode::P;
    case GamepadButton::LeftStick:
      return KeyCode::LeftShift;
    case GamepadButton::Start:
      return KeyCode::Escape;
    case GamepadButton::Back:
      return KeyCode::Escape;
    case GamepadButton::DPadUp:
      return KeyCode::UpArrow;
    case GamepadButton::DPadDown:
      return KeyCode::DownArrow;
    case GamepadButton::DPadLeft:
      return KeyCode::LeftArrow;
    case GamepadButton::DPadRight:
      return KeyCode::RightArrow;
    default:
      return KeyCode::None;
  }
}

void ApplyKeyEvent(State& s, const KeyEvent& e) {
  bool& held = s.sourceHeld[static_cast<size_t>(e.source)][static_cast<size_t>(e.code)];
  if (held == e.down) return;
  held = e.down;
  uint8_t& n = s.holders[static_cast<size_t>(e.code)];
  if (e.down) {
    if (n++ == 0) {
      s.down[static_cast<size_t>(e.code)] = true;
      s.anyDown = true;
    }
  } else if (n > 0 && --n == 0) {
    s.up[static_cast<size_t>(e.code)] = true;
  }
}

Touch* FindTouch(State& s, int id) {
  for (Touch& t : s.touches)
    if (t.fingerId == id) return &t;
  return nullptr;
}

// Advances last frame's touches and applies this frame's events. A finger that goes down and up
// within one frame shows Began this frame and Ended the next, so every reader sees both phases;
// events after such an up wait for the next frame as well.
void LatchTouches(State& s) {
  s.touches.erase(std::remove_if(s.touches.begin(), s.touches.end(),
                                 [](const Touch& t) {
                                   return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                 }),
                  s.touches.end());
  for (Touch& t : s.touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {0, 0};
  }
  std::vector<TouchEvent> deferred;
  std::vector<int> blocked;  // ids whose remaining events wait for the next frame
  for (const TouchEvent& e : s.touchEvents) {
    if (std::find(blocked.begin(), blocked.end(), e.id) != blocked.end()) {
      deferred.push_back(e);
      continue;
    }
    Touch* t = FindTouch(s, e.id);
    if (e.phase == 0) {
      if (t && t->phase != TouchPhase::Ended) {
        // A second down for a finger still on the glass: end the old contact first.
        t->phase = TouchPhase::Ended;
        blocked.push_back(e.id);
        deferred.push_back(e);
        continue;
      }
      Touch n;
      n.fingerId = e.id;
      n.position = e.position;
      n.phase = TouchPhase::Began;
      s.touches.push_back(n);
    } else if (!t) {
      continue;  // move or up for a finger never seen down
    } else if (e.phase == 1) {
      t->deltaPosition += e.position - t->position;
      t->position = e.position;
      if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
    } else {
      if (t->phase == TouchPhase::Began) {
        blocked.push_back(e.id);
        deferred.push_back(e);
        continue;
      }
      t->deltaPosition += e.position - t->position;
      t->position = e.position;
      t->phase = TouchPhase::Ended;
    }
  }
  s.touchEvents = std::move(deferred);
}

float Stick(const State& s, int axis) {
  const float v = s.padAxes[static_cast<size_t>(axis)];
  return std::fabs(v) < StickDeadZone ? 0.0f : v;
}

float KeyTarget(int positiveA, int positiveB, int negativeA, int negativeB) {
  const bool pos = Input::GetKey(positiveA) || Input::GetKey(positiveB);
  const bool neg = Input::GetKey(negativeA) || Input::GetKey(negativeB);
  return static_cast<float>(pos) - static_cast<float>(neg);
}

float HorizontalTarget() {
  return KeyTarget(KeyCode::D, KeyCode::RightArrow, KeyCode::A, KeyCode::LeftArrow);
}
float VerticalTarget() {
  return KeyTarget(KeyCode::W, KeyCode::UpArrow, KeyCode::S, KeyCode::DownArrow);
}

void SmoothAxis(AxisState& a, float target, float dt) {
  if (target != 0) {
    // Reversing direction snaps through 0 instead of gliding back across it.
    if (a.value != 0 && (a.value > 0) != (target > 0)) a.value = 0;
    a.value = Math::MoveTowards(a.value, target, AxisSensitivity * dt);
  } else {
    a.value = Math::MoveTowards(a.value, 0, AxisGravity * dt);
  }
}

// The stick wins where it is tilted further than the keyboard value.
float Combine(float keys, float stick) {
  return std::fabs(stick) > std::fabs(keys) ? stick : keys;
}

enum class AxisId { Horizontal, Vertical, MouseX, MouseY, Unknown };

AxisId ParseAxis(std::string_view name) {
  if (name == "Horizontal") return AxisId::Horizontal;
  if (name == "Vertical") return AxisId::Vertical;
  if (name == "Mouse X") return AxisId::MouseX;
  if (name == "Mouse Y") return AxisId::MouseY;
  State& s = S();
  if (s.unknownAxes.find(name) == s.unknownAxes.end()) {
    s.unknownAxes.emplace(name);
    Log::Errorf("Input: unknown axis \"{}\"", name);
  }
  return AxisId::Unknown;
}

float MouseAxis(const State& s, bool y) {
  const float mouse = y ? -s.mouseDelta.y : s.mouseDelta.x;
  const float stick = y ? -Stick(s, GamepadAxis::RightY) : Stick(s, GamepadAxis::RightX);
  return mouse * MouseAxisPerPixel + stick * StickLookPerSecond * StickAxisScale * s.frameSeconds;
}

// Input from the outside (a window, a driver, a test) is only trusted to be a number: what is not
// finite is dropped, and what is beyond any screen or device is held at these bounds, so no value
// that could overflow the camera's or the player's sums ever gets through.
constexpr float MaxMouseDelta = 10000;      // pixels per frame
constexpr float MaxScreenCoordinate = 1e5;  // pixels from the top left, either way
constexpr float MaxScroll = 100;            // notches per frame

bool Finite(float a, float b = 0) {
  if (std::isfinite(a) && std::isfinite(b)) return true;
  State& s = S();
  if (!s.toldNonFinite) {
    s.toldNonFinite = true;
    Log::Warning("Input: a value that is not a finite number was dropped (said once)");
  }
  return false;
}

float Bound(float v, float limit) {
  return std::clamp(v, -limit, limit);
}

class InputSubsystem final : public Subsystem {
 public:
  void ReadInput() override { Input::BeginFrame(Time::UnscaledDeltaTime()); }
};

}  // namespace

void Input::InjectKey(int keyCode, bool down) {
  if (!ValidCode(keyCode)) return;
  S().keyEvents.push_back({SourceKeyboard, keyCode, down});
}

void Input::InjectMouseButton(int button, bool down) {
  if (button < 0 || button > 2) return;
  State& s = S();
  s.pendingMouseSeen = true;
  s.keyEvents.push_back({SourceMouse, MouseCode(button), down});
}

void Input::InjectMouseMove(float dx, float dy) {
  if (!Finite(dx, dy)) return;
  State& s = S();
  s.pendingMouseDelta = {Bound(s.pendingMouseDelta.x + Bound(dx, MaxMouseDelta), MaxMouseDelta),
                         Bound(s.pendingMouseDelta.y + Bound(dy, MaxMouseDelta), MaxMouseDelta)};
  s.pendingMouseSeen = true;
}

void Input::InjectMousePosition(float x, float y) {
  if (!Finite(x, y)) return;
  State& s = S();
  s.pendingMousePosition = {Bound(x, MaxScreenCoordinate), Bound(y, MaxScreenCoordinate)};
  s.pendingMouseSeen = true;
}

void Input::InjectTouch(int id, int phase, float x, float y) {
  if (phase < 0 || phase > 2 || !Finite(x, y)) return;
  S().touchEvents.push_back({id, phase, {Bound(x, MaxScreenCoordinate), Bound(y, MaxScreenCoordinate)}});
}

void Input::InjectText(std::string_view utf8) {
  S().pendingText.append(utf8);
}

void Input::InjectScroll(float dy) {
  if (!Finite(dy)) return;
  S().pendingScroll = Bound(S().pendingScroll + Bound(dy, MaxScroll), MaxScroll);
}

void Input::InjectGamepadAxis(int axis, float value) {
  if (axis < 0 || axis >= GamepadAxis::Count || !Finite(value)) return;
  State& s = S();
  const float v = Math::Clamp(value, -1.0f, 1.0f);
  // Triggers press the mouse buttons: right fires, left aims.
  if (axis == GamepadAxis::TriggerLeft || axis == GamepadAxis::TriggerRight) {
    const int code = MouseCode(axis == GamepadAxis::TriggerRight ? 0 : 1);
    const bool was = s.padAxes[static_cast<size_t>(axis)] > TriggerPressed;
    const bool now = v > TriggerPressed;
    if (was != now) s.keyEvents.push_back({SourcePad, code, now});
  }
  s.padAxes[static_cast<size_t>(axis)] = v;
}

void Input::InjectGamepadButton(int button, bool down) {
  const int code = PadButtonCode(button);
  if (code == KeyCode::None) return;
  S().keyEvents.push_back({SourcePad, code, down});
}

bool Input::GetKey(int keyCode) {
  return ValidCode(keyCode) && S().holders[static_cast<size_t>(keyCode)] > 0;
}
bool Input::GetKeyDown(int keyCode) {
  return ValidCode(keyCode) && S().down[static_cast<size_t>(keyCode)];
}
bool Input::GetKeyUp(int keyCode) {
  return ValidCode(keyCode) && S().up[static_cast<size_t>(keyCode)];
}

bool Input::AnyKey() {
  const State& s = S();
  return std::any_of(s.holders.begin(), s.holders.end(), [](uint8_t n) { return n > 0; });
}
bool Input::AnyKeyDown() {
  return S().anyDown;
}

bool Input::GetMouseButton(int button) {
  return button >= 0 && button <= 2 && GetKey(MouseCode(button));
}
bool Input::GetMouseButtonDown(int button) {
  return button >= 0 && button <= 2 && GetKeyDown(MouseCode(button));
}
bool Input::GetMouseButtonUp(int button) {
  return button >= 0 && button <= 2 && GetKeyUp(MouseCode(button));
}
Vec2 Input::MousePosition() {
  return S().mousePosition;
}
Vec2 Input::MouseDelta() {
  return S().mouseDelta;
}
float Input::MouseScrollDelta() {
  return S().scroll;
}
bool Input::MousePresent() {
  return S().mouseSeen;
}

float Input::GetAxis(std::string_view name) {
  const State& s = S();
  switch (ParseAxis(name)) {
    case AxisId::Horizontal:
      return Combine(s.horizontal.value, Stick(s, GamepadAxis::LeftX));
    case AxisId::Vertical:
      return Combine(s.vertical.value, -Stick(s, GamepadAxis::LeftY));
    case AxisId::MouseX:
      return MouseAxis(s, false);
    case AxisId::MouseY:
      return MouseAxis(s, true);
    case AxisId::Unknown:
      break;
  }
  return 0;
}

float Input::GetAxisRaw(std::string_view name) {
  const State& s = S();
  switch (ParseAxis(name)) {
    case AxisId::Horizontal:
      return Combine(HorizontalTarget(), Stick(s, GamepadAxis::LeftX));
    case AxisId::Vertical:
      return Combine(VerticalTarget(), -Stick(s, GamepadAxis::LeftY));
    case AxisId::MouseX:
      return MouseAxis(s, false);
    case AxisId::MouseY:
      return MouseAxis(s, true);
    case AxisId::Unknown:
      break;
  }
  return 0;
}

int Input::TouchCount() {
  return static_cast<int>(S().touches.size());
}

Touch Input::GetTouch(int index) {
  const State& s = S();
  if (index < 0 || index >= static_cast<int>(s.touches.size())) return {};
  return s.touches[static_cast<size_t>(index)];
}

const std::string& Input::InputString() {
  return S().text;
}

void Input::SetCursorLocked(bool locked) {
  S().cursorLocked = locked;
}
bool Input::CursorLocked() {
  return S().cursorLocked;
}
void Input::SetCursorVisible(bool visible) {
  S().cursorVisible = visible;
}
bool Input::CursorVisible() {
  return S().cursorVisible;
}

void Input::BeginFrame(float frameSeconds) {
  State& s = S();
  s.frameSeconds = std::max(0.0f, frameSeconds);
  s.down.fill(false);
  s.up.fill(false);
  s.anyDown = false;
  for (const KeyEvent& e : s.keyEvents) ApplyKeyEvent(s, e);
  s.keyEvents.clear();

  s.mouseDelta = s.pendingMouseDelta;
  s.pendingMouseDelta = {0, 0};
  s.mousePosition = s.pendingMousePosition;
  s.mouseSeen = s.mouseSeen || s.pendingMouseSeen;
  s.scroll = s.pendingScroll;
  s.pendingScroll = 0;
  s.text.swap(s.pendingText);
  s.pendingText.clear();
  LatchTouches(s);

  SmoothAxis(s.horizontal, HorizontalTarget(), s.frameSeconds);
  SmoothAxis(s.vertical, VerticalTarget(), s.frameSeconds);
}

void Input::Reset() {
  S() = State{};
}

void Input::Install(Runtime& runtime) {
  if (runtime.FindSubsystem<InputSubsystem>()) return;
  Reset();
  runtime.AddSubsystem(std::make_unique<InputSubsystem>());
}

}  // namespace Engine
