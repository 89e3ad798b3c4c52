// The kit world with the interface installed and a screen-space canvas on the UI layer, and a panel
// that records its hooks.
#pragma once

#include "core/kit_fixture.h"
#include "core/ui/canvas_element.h"
#include "platform/core/layers.h"
#include "platform/core/rect_transform.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/window/screen.h"

#include <string>
#include <vector>

namespace PanelTest {

struct Panel : Norvik::UI::CanvasElement {
  std::vector<std::string>* log = nullptr;
  void Note(const char* what) {
    if (log) log->push_back(GetGameObject().Name() + ":" + what);
  }
  void Awake() override { Note("awake"); }
  void Subscribe() override { Note("subscribe"); }
  void Unsubscribe() override { Note("unsubscribe"); }
  void OnStartShowing() override { Note("startShow"); }
  void OnFinishShowing() override { Note("finishShow"); }
  void OnStartHiding() override { Note("startHide"); }
  void OnFinishHiding() override { Note("finishHide"); }
};

class PanelWorld : public KitTest::KitWorld {
 protected:
  PanelWorld() {
    Engine::Screen::SetSize(1920, 1080);
    Engine::EventSystem::Install(world.Runtime());
    canvas = Engine::GameObject::Create("Canvas", true);
    canvas->SetLayer(Engine::LayerMask::UI);
    canvas->AddComponent<Engine::Canvas>();
  }
  ~PanelWorld() override { Engine::Input::Reset(); }

  // An interface object under parent (the canvas when null), centred, on the UI layer.
  Engine::GameObject* Make(const std::string& name, Engine::Vec2 size = {200, 100},
                           Engine::GameObject* parent = nullptr) {
    Engine::GameObject* g = Engine::GameObject::Create(name, true);
    g->GetTransform().SetParent(&(parent ? parent : canvas)->GetTransform(), false);
    g->SetLayer(Engine::LayerMask::UI);
    g->GetRectTransform()->SetSizeDelta(size);
    g->GetRectTransform()->SetAnchoredPosition({0, 0});
    return g;
  }

  Engine::GameObject* canvas = nullptr;
  std::vector<std::string> log;
};

}  // namespace PanelTest
