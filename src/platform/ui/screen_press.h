// A press and release on an interface object at the centre of its on-screen rectangle, as a finger
// or the mouse gives it, for automation (the drive protocol, the autopilot).
#pragma once

#include <string>

namespace Engine {

class GameObject;

// Presses the object through the event system's hit-testing: refused (false, with the reason) when
// it is inactive, not laid out on screen, or covered by another object that would take the press.
bool PressOnScreen(GameObject& object, std::string& error);

}  // namespace Engine
