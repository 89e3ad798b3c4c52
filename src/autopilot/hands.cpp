// The autopilot's hands: held keys, mouse motion, fingers and interface presses, all through the
// engine's input injection and the event system, each folded into a journal for the run's hash.
#include "autopilot/hands.h"

#include "platform/core/game_object.h"
#include "platform/core/object_path.h"
#include "platform/core/rect_transform.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/screen_press.h"

#include <cmath>

namespace Gunward::Autopilot {

using Engine::GameObject;
using Engine::Input;
namespace KeyCode = Engine::KeyCode;

namespace {

// Hold turns a button code into an index by subtracting Mouse0, so this range has to stay
// contiguous.
bool IsMouseButton(int code) {
  return code >= KeyCode::Mouse0 && code <= KeyCode::Mouse2;
}

// Screen points are hashed at a tenth of a pixel, so float noise in the last bits cannot matter.
uint64_t Quantised(float v) {
  // 12.34 becomes 123. A negative value sign-extends, so -0.5 becomes -5 with its upper bits all
  // set; callers therefore mix the result in with XOR, as OR would wipe out the tag and the other
  // coordinate.
  return static_cast<uint64_t>(static_cast<int64_t>(std::lround(v * 10.0f)));
}

uint64_t NameHash(std::string_view name) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
  return h;
}

}  // namespace

// Folds the word in byte by byte, lowest first, so the same actions in another order give another
// hash.
void HandsJournal::Add(uint64_t word) {
  for (int i = 0; i < 8; ++i) {
    hash ^= (word >> (8 * i)) & 0xffu;
    hash *= 1099511628211ull;
  }
  ++actions;
}

bool ScreenCentre(const GameObject& object, Engine::Vec2& centre) {
  const Engine::RectTransform* rect = const_cast<GameObject&>(object).GetRectTransform();
  return rect && Engine::GetScreenCenter(*rect, centre);
}

void Hands::Hold(int keyCode, bool held) {
  // Out-of-range codes and repeats stop here, before the journal, so asking for the same key every
  // frame leaves the hash unchanged.
  if (keyCode <= 0 || keyCode >= static_cast<int>(held_.size()) || held_[keyCode] == held) return;
  held_[keyCode] = held;
  if (IsMouseButton(keyCode))
    Input::InjectMouseButton(keyCode - KeyCode::Mouse0, held);
  else
    Input::InjectKey(keyCode, held);
  // The top byte tags the kind of action. Codes stay below 512, so the fields cannot overlap:
  // pressing code 32 gives 0x0100000100000020.
  journal_.Add((1ull << 56) | (static_cast<uint64_t>(held) << 32) | static_cast<uint64_t>(keyCode));
}

bool Hands::IsHeld(int keyCode) const {
  return keyCode > 0 && keyCode < static_cast<int>(held_.size()) && held_[keyCode];
}

void Hands::Tap(int keyCode) {
  // A key already held is left alone, since BeginFrame would otherwise release it under whoever
  // holds it. Once the tap list is full, further taps are dropped.
  if (IsHeld(keyCode) || tappedCount_ >= static_cast<int>(tapped_.size())) return;
  Hold(keyCode, true);
  tapped_[tappedCount_++] = keyCode;
}

void Hands::MoveMouse(float dx, float dy) {
  if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0 && dy == 0)) return;
  Input::InjectMouseMove(dx, dy);
  journal_.Add((2ull << 56) ^ (Quantised(dx) << 24) ^ Quantised(dy));
}

void Hands::Touch(int finger, Engine::Vec2 at) {
  if (finger < 0 || finger >= MaxFingers) return;
  Finger& f = fingers_[finger];
  if (f.down && f.at.x == at.x && f.at.y == at.y) return;
  // The phase is 0 for down, 1 for a move and 2 in Lift; it is read from f.down, so that flag may
  // only be set afterwards.
  Input::InjectTouch(finger, f.down ? 1 : 0, at.x, at.y);
  journal_.Add((3ull << 56) ^ (static_cast<uint64_t>(finger) << 48) ^ (Quantised(at.x) << 24) ^
               Quantised(at.y));
  f.down = true;
  f.at = at;
}

void Hands::Lift(int finger) {
  if (!IsTouching(finger)) return;
  Finger& f = fingers_[finger];
  Input::InjectTouch(finger, 2, f.at.x, f.at.y);
  journal_.Add((4ull << 56) | static_cast<uint64_t>(finger));
  f.down = false;
}

Engine::Vec2 Hands::FingerAt(int finger) const {
  return IsTouching(finger) ? fingers_[finger].at : Engine::Vec2{0, 0};
}

// Only a press that succeeded is journalled, by object name alone.
bool Hands::Press(GameObject& object, std::string& error) {
  if (!Engine::PressOnScreen(object, error)) return false;
  journal_.Add((5ull << 56) ^ NameHash(object.Name()));
  return true;
}

void Hands::Type(std::string_view text) {
  Input::InjectText(text);
  journal_.Add((6ull << 56) ^ NameHash(text));
}

bool Hands::Press(std::string_view path, std::string& error) {
  GameObject* object = Engine::FindObjectByPath(path);
  if (!object) {
    error = "no object " + std::string(path);
    return false;
  }
  return Press(*object, error);
}

void Hands::BeginFrame() {
  // Releasing through Hold journals it too, and does nothing if the key was let go meanwhile.
  for (int i = 0; i < tappedCount_; ++i) Hold(tapped_[i], false);
  tappedCount_ = 0;
}

void Hands::ReleaseAll() {
  for (int code = 1; code < static_cast<int>(held_.size()); ++code) Hold(code, false);
  // Forgets pending taps, or the next BeginFrame could release a key pressed anew since.
  tappedCount_ = 0;
  for (int f = 0; f < MaxFingers; ++f) Lift(f);
}

}  // namespace Gunward::Autopilot
