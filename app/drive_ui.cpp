// Drive commands of input and the interface: injected keys, mouse and touches, clicks on named
// interface objects through the event system, and reading texts and activity.
//   key down|up CODE          CODE a key code number or a single printable character
//   mouse move DX DY          mouse motion in screen pixels
//   mouse down|up BUTTON      0 left, 1 right, 2 middle
//   touch down|move|up ID X Y finger ID at logical screen pixels
//   click PATH                a press and release at the centre of the object
//   text PATH                 the text shown by the object
//   active PATH               true or false: active in the hierarchy
#include "drive.h"
#include "platform/core/game_object.h"
#include "platform/core/rect_transform.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/screen_press.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using App::DriveArgs;
using App::DriveReply;
using App::FindObjectByPath;
using App::ParseFloat;
using App::ParseInt;
using Engine::GameObject;

// Key codes, buttons and finger ids are small; anything larger is a typo, not an input.
bool ParseSmallInt(const std::string& text, int& out) {
  int v = 0;
  if (!ParseInt(text, v) || v < -1000000 || v > 1000000) return false;
  out = v;
  return true;
}

DriveReply Key(const DriveArgs& a) {
  if (a.Count() != 2 || (a[0] != "down" && a[0] != "up")) return DriveReply::Error("usage: key down|up CODE");
  int code = 0;
  if (!ParseSmallInt(a[1], code)) {
    if (a[1].size() != 1) return DriveReply::Error("not a key code: " + a[1]);
    code = static_cast<unsigned char>(a[1][0]);
    if (code >= 'A' && code <= 'Z') code += 'a' - 'A';
  }
  if (code <= 0 || code >= Engine::KeyCode::Count) return DriveReply::Error("not a key code: " + a[1]);
  Engine::Input::InjectKey(code, a[0] == "down");
  return DriveReply::Ok();
}

DriveReply Mouse(const DriveArgs& a) {
  if (a.Count() == 3 && a[0] == "move") {
    float dx = 0, dy = 0;
    if (!ParseFloat(a[1], dx) || !ParseFloat(a[2], dy)) return DriveReply::Error("usage: mouse move DX DY");
    const Engine::Vec2 p = Engine::Input::MousePosition();
    Engine::Input::InjectMouseMove(dx, dy);
    Engine::Input::InjectMousePosition(p.x + dx, p.y + dy);
    return DriveReply::Ok();
  }
  if (a.Count() == 2 && (a[0] == "down" || a[0] == "up")) {
    int button = 0;
    if (!ParseSmallInt(a[1], button) || button < 0 || button > 2)
      return DriveReply::Error("button is 0, 1 or 2");
    Engine::Input::InjectMouseButton(button, a[0] == "down");
    return DriveReply::Ok();
  }
  return DriveReply::Error("usage: mouse move DX DY | mouse down|up BUTTON");
}

DriveReply TouchCommand(const DriveArgs& a) {
  const char* usage = "usage: touch down|move|up ID X Y";
  if (a.Count() != 4) return DriveReply::Error(usage);
  const int phase = a[0] == "down" ? 0 : a[0] == "move" ? 1 : a[0] == "up" ? 2 : -1;
  int id = 0;
  float x = 0, y = 0;
  if (phase < 0 || !ParseSmallInt(a[1], id) || !ParseFloat(a[2], x) || !ParseFloat(a[3], y))
    return DriveReply::Error(usage);
  Engine::Input::InjectTouch(id, phase, x, y);
  return DriveReply::Ok();
}

DriveReply Click(const DriveArgs& a) {
  if (a.Count() < 1) return DriveReply::Error("usage: click PATH");
  const std::string path = a.Rest(0);
  GameObject* go = FindObjectByPath(path);
  if (!go) return DriveReply::Error("no object " + App::EscapeText(path));
  std::string error;
  if (!Engine::PressOnScreen(*go, error)) return DriveReply::Error(error);
  return DriveReply::Ok();
}

DriveReply TextCommand(const DriveArgs& a) {
  if (a.Count() < 1) return DriveReply::Error("usage: text PATH");
  const std::string path = a.Rest(0);
  GameObject* go = FindObjectByPath(path);
  if (!go) return DriveReply::Error("no object " + App::EscapeText(path));
  if (auto* t = go->GetComponent<Engine::Text>()) return DriveReply::Ok(App::EscapeText(t->GetText()));
  if (auto* f = go->GetComponent<Engine::InputField>()) return DriveReply::Ok(App::EscapeText(f->GetText()));
  if (auto* t = go->GetComponentInChildren<Engine::Text>(true))
    return DriveReply::Ok(App::EscapeText(t->GetText()));
  return DriveReply::Error("no text on " + path);
}

DriveReply Active(const DriveArgs& a) {
  if (a.Count() < 1) return DriveReply::Error("usage: active PATH");
  const std::string path = a.Rest(0);
  GameObject* go = FindObjectByPath(path);
  if (!go) return DriveReply::Error("no object " + App::EscapeText(path));
  return DriveReply::Ok(go->ActiveInHierarchy() ? "true" : "false");
}

const App::DriveCommand keyCommand("key", Key);
const App::DriveCommand mouseCommand("mouse", Mouse);
const App::DriveCommand touchCommand("touch", TouchCommand);
const App::DriveCommand clickCommand("click", Click);
const App::DriveCommand textCommand("text", TextCommand);
const App::DriveCommand activeCommand("active", Active);

}  // namespace
