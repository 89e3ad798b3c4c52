// What the interface offers a player right now: every element a press can reach (buttons,
// toggles, sliders, text fields, touch pads), where on screen to press it, and a name for the screen
// being shown, read from the live canvases the way the event system hit-tests them.
#pragma once

#include "platform/core/math.h"
#include "platform/core/object.h"

#include <string>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Monkey {

enum class ElementKind { Button, Toggle, Slider, TextField, Pad };
const char* ToString(ElementKind kind);

struct Element {
  Engine::Handle<Engine::GameObject> object;  // the object that takes the press
  std::string path;                           // names from the scene root, slash-separated
  ElementKind kind = ElementKind::Pad;
  Engine::Vec2 point{0, 0};           // a screen point where a press reaches it
  Engine::Vec2 min{0, 0}, max{0, 0};  // its rectangle on screen (top-left origin)
};

// A deterministic source of sample points for the probe (the monkey's own random source).
using PointPicker = Engine::Vec2 (*)(void* context, Engine::Vec2 min, Engine::Vec2 max);

// Every interactable element of the screen-space canvases that a press at some point of it would
// reach (not covered by another graphic, inside the screen), topmost first. The centre is tried
// first, then a few points inside the rectangle.
void ExposedElements(std::vector<Element>& out, PointPicker pick = nullptr, void* context = nullptr);

// The object that a press at a screen point reaches (the nearest pointer handler from the graphic
// hit upwards), or null.
Engine::GameObject* PressTarget(Engine::Vec2 screenPoint);

// Names from the scene root, slash-separated.
std::string PathOf(const Engine::GameObject& object);

// The screen being shown: the scene's name and the panels holding the elements offered (the
// exposed elements), such as "MainMenu_UI: Canvas/Menu+Canvas/TopBar" or "Gameplay: LevelPanels/Pause".
std::string ScreenName(const std::vector<Element>& elements);

// A scene is loading (the engine's load, or a loading panel on show).
bool Loading();

// The home scene is active and its main panel's play button can be pressed.
bool OnMainMenu();

}  // namespace Monkey
