// A headless interface world: a runtime with input and the event system, a 1920 × 1080 screen-space
// canvas, helpers that build rectangles and a recorder of every pointer event it receives.
#pragma once

#include "platform/core/game_object.h"
#include "platform/core/rect_transform.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "testkit/headless_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace UITest {

// Appends "<kind>:<object name>" to a shared log for every pointer event.
class Recorder : public Engine::Component,
                 public Engine::IPointerDownHandler,
                 public Engine::IPointerUpHandler,
                 public Engine::IPointerClickHandler,
                 public Engine::IPointerEnterHandler,
                 public Engine::IPointerExitHandler,
                 public Engine::IBeginDragHandler,
                 public Engine::IDragHandler,
                 public Engine::IEndDragHandler {
 public:
  explicit Recorder(std::vector<std::string>* log) : log_(log) {}
  void OnPointerDown(Engine::PointerEventData& e) override { Add("down", e); }
  void OnPointerUp(Engine::PointerEventData& e) override { Add("up", e); }
  void OnPointerClick(Engine::PointerEventData& e) override { Add("click", e); }
  void OnPointerEnter(Engine::PointerEventData& e) override { Add("enter", e); }
  void OnPointerExit(Engine::PointerEventData& e) override { Add("exit", e); }
  void OnBeginDrag(Engine::PointerEventData& e) override { Add("begindrag", e); }
  void OnDrag(Engine::PointerEventData& e) override { Add("drag", e); }
  void OnEndDrag(Engine::PointerEventData& e) override { Add("enddrag", e); }
  std::vector<int> pointerIds;

 private:
  void Add(const char* kind, const Engine::PointerEventData& e) {
    log_->push_back(std::string(kind) + ":" + GetGameObject().Name());
    pointerIds.push_back(e.pointerId);
  }
  std::vector<std::string>* log_;
};

class UIWorld : public ::testing::Test {
 protected:
  UIWorld();
  ~UIWorld() override;

  // A rectangle under parent (the canvas when null), anchored and pivoted at the centre unless told.
  Engine::GameObject* Rect(const std::string& name, Engine::Vec2 position, Engine::Vec2 size,
                           Engine::GameObject* parent = nullptr);
  // The same with an image on it.
  Engine::GameObject* ImageRect(const std::string& name, Engine::Vec2 position, Engine::Vec2 size,
                                Engine::GameObject* parent = nullptr);
  // Screen point (top-left origin) of a canvas point given relative to the screen centre, y up.
  static Engine::Vec2 Screen(Engine::Vec2 fromCentre) { return {960 + fromCentre.x, 540 - fromCentre.y}; }

  void Step(int frames = 1) { world.Step(frames); }
  void Touch(int id, int phase, Engine::Vec2 screen) {
    Engine::Input::InjectTouch(id, phase, screen.x, screen.y);
  }

  Testkit::HeadlessWorld world;
  Engine::GameObject* canvasObject = nullptr;
  Engine::Canvas* canvas = nullptr;
  std::vector<std::string> log;
};

}  // namespace UITest
