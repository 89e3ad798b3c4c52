// Pointer events for the interface: the mouse and every finger at once, each pointer keeping its
// own pressed and dragged objects. An event goes to the nearest object, from the one hit upwards,
// with an enabled component implementing its handler interface. Hit-testing walks the graphics of
// all canvases in reverse draw order and honours the hit-test flag and canvas groups.
//
// A tap delivers enter, down, up, click, exit in that order; a press released over another object
// than the one pressed gives no click; the object pressed receives the up wherever it happens.
#pragma once

#include "platform/core/math.h"
#include "platform/core/object.h"

#include <deque>
#include <vector>

namespace Engine {

class GameObject;
class Runtime;

// Pointer ids: the mouse buttons are negative, fingers keep the window's finger ids (>= 0).
namespace PointerId {
enum : int { MouseLeft = -1, MouseRight = -2, MouseMiddle = -3 };
}

struct PointerEventData {
  int pointerId = PointerId::MouseLeft;
  int button = 0;                      // 0 left (and fingers), 1 right, 2 middle
  Vec2 position{0, 0};                 // logical screen pixels, (0,0) top left
  Vec2 delta{0, 0};                    // movement since the last event of this pointer
  Vec2 pressPosition{0, 0};            // where the press went down
  Handle<GameObject> pointerEnter;     // the object hit under the pointer
  Handle<GameObject> pointerPress;     // the object that received the down (or would take the click)
  Handle<GameObject> rawPointerPress;  // the object hit when the press went down
  Handle<GameObject> pointerDrag;      // the object receiving drag events
  bool dragging = false;
  bool eligibleForClick = false;
  int clickCount = 0;
  float clickTime = 0;   // unscaled time of the last click
  bool pressed = false;  // a press is held (the up is still to come)
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
// Selection follows presses: pressing a selectable selects it, pressing anything else deselects.
class ISelectHandler {
 public:
  virtual ~ISelectHandler() = default;
  virtual void OnSelect() = 0;
};
class IDeselectHandler {
 public:
  virtual ~IDeselectHandler() = default;
  virtual void OnDeselect() = 0;
};

class EventSystem {
 public:
  // Adds the interface to the frame loop: after input is latched, canvases are fitted to the screen
  // and pointer events are delivered; the canvases are drawn through the 2D renderer. Installs
  // input first if it is not yet. Once per runtime.
  static void Install(Runtime& runtime);
  // The installed event system, or null.
  static EventSystem* Current();

  // Screen pixels a press must move before it becomes a drag.
  float dragThreshold = 10;

  // Fits the canvases and delivers this frame's pointer events from Input (the installed subsystem
  // calls it each frame).
  void Process();

  // The topmost graphic's object under a screen point that takes pointer events, or null.
  GameObject* Raycast(Vec2 screenPoint) const;
  // Every hit object under the point, topmost first.
  void RaycastAll(Vec2 screenPoint, std::vector<GameObject*>& out) const;
  // Whether the pointer (a finger id, or a mouse id) is over an interface object this frame.
  bool IsPointerOverGameObject(int pointerId = PointerId::MouseLeft) const;

  // A whole tap at a screen point, delivered at once through hit-testing: enter, down, up, click,
  // exit. Used by automation; pointerId should not be one that is held right now.
  void Tap(Vec2 screenPoint, int pointerId = 900);

  GameObject* SelectedGameObject() const;
  void SetSelectedGameObject(GameObject* object);

  // Pointer states (press, drag, hover) are forgotten, without events (a scene change).
  void ResetPointers();

  struct Pointer {
    PointerEventData data;
    std::vector<Handle<GameObject>> hovered;  // the hit object and its ancestors with the pointer in
    std::vector<Handle<GameObject>> spare;    // reused while the hover changes
    bool active = false;
  };

  EventSystem();
  ~EventSystem();
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

 private:
  Pointer& GetPointer(int id);
  void UpdateHover(Pointer& p, GameObject* hit);
  void Press(Pointer& p, Vec2 position);
  void Move(Pointer& p, Vec2 position);
  void Release(Pointer& p, Vec2 position);
  void ProcessMouse();
  void ProcessTouches();

  std::deque<std::pair<int, Pointer>> pointers_;  // a deque: references stay valid as pointers are added
  Handle<GameObject> selected_;
};

}  // namespace Engine
