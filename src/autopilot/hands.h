// Hands: the autopilot's only way to act. Keys, mouse and fingers go in through the engine's input
// injection exactly as the window delivers them, and interface buttons are pressed by a tap at the
// centre of their on-screen rectangle through the event system's hit-testing.
#pragma once

#include "platform/core/math.h"
#include "platform/core/object_path.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {
class GameObject;
}

namespace Gunward::Autopilot {

// The object at a slash-separated path of names from a scene root (the engine's lookup).
using Engine::FindObjectByPath;

// The centre of an interface object on the screen, in logical screen pixels; false when it has no
// rectangle or is not laid out on a canvas.
bool ScreenCentre(const Engine::GameObject& object, Engine::Vec2& centre);

// What the hands did since the last Drain (folded into the run's hash).
struct HandsJournal {
  uint64_t hash = 1469598103934665603ull;  // FNV-1a over every action
  long long actions = 0;
  void Add(uint64_t word);
};

// Holds and releases what a player holds: keys and mouse buttons stay down until released, fingers
// stay on the glass until lifted. Each call that changes nothing injects nothing, so the pilot can
// say what it wants held every frame.
class Hands {
 public:
  static constexpr int MaxFingers = 5;

  // Key held or released (engine key codes; Mouse0..Mouse2 are the mouse buttons).
  void Hold(int keyCode, bool held);
  bool IsHeld(int keyCode) const;
  // A press this frame and the release on the next (a tap of the key).
  void Tap(int keyCode);
  // Mouse motion in screen pixels (y down), as a mouse reports it.
  void MoveMouse(float dx, float dy);
  // Finger id (0..MaxFingers-1) on the glass at a logical screen point: down where it was up, a
  // move where it was down elsewhere.
  void Touch(int finger, Engine::Vec2 at);
  // Finger lifted (where it is).
  void Lift(int finger);
  bool IsTouching(int finger) const { return finger >= 0 && finger < MaxFingers && fingers_[finger].down; }
  Engine::Vec2 FingerAt(int finger) const;
  // Types text into the focused text field, as a keyboard does (at the next frame).
  void Type(std::string_view text);
  // Presses an interface button at the centre of its rectangle; false with the reason when it cannot.
  bool Press(Engine::GameObject& object, std::string& error);
  bool Press(std::string_view path, std::string& error);

  // Called once before each frame: finishes the taps of the frame before.
  void BeginFrame();
  // Lets go of every key, button and finger (a scene change, the end of the run).
  void ReleaseAll();

  const HandsJournal& Journal() const { return journal_; }

 private:
  struct Finger {
    bool down = false;
    Engine::Vec2 at{0, 0};
  };
  std::array<bool, 512> held_{};
  std::array<int, 8> tapped_{};
  int tappedCount_ = 0;
  std::array<Finger, MaxFingers> fingers_{};
  HandsJournal journal_;
};

}  // namespace Gunward::Autopilot
