// The event system: hit-testing across canvases, hover (enter and exit) per pointer, press, drag and
// release for the mouse buttons and each finger, selection, and the subsystem that runs it every
// frame and draws the canvases.
#include "platform/ui/event_system.h"

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/render2d.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

#include <algorithm>

namespace Engine {
namespace {

EventSystem* current = nullptr;

// The nearest object, from `from` upwards, with an active and enabled handler of type H.
template <class H>
GameObject* FindHandler(GameObject* from) {
  for (Transform* t = from ? &from->GetTransform() : nullptr; t; t = t->Parent()) {
    GameObject& go = t->GetGameObject();
    for (size_t i = 0; i < go.ComponentCount(); ++i) {
      Component* c = go.ComponentAt(i);
      if (dynamic_cast<H*>(c) && c->IsActiveAndEnabled()) return &go;
    }
  }
  return nullptr;
}

// Calls every active handler of type H on the object itself. Indexing (not iterators) keeps this
// safe when a handler adds components; destruction is deferred to the end of the frame.
template <class H, class F>
void Execute(GameObject* target, F&& call) {
  if (!target) return;
  for (size_t i = 0; i < target->ComponentCount(); ++i) {
    Component* c = target->ComponentAt(i);
    if (auto* h = dynamic_cast<H*>(c); h && c->IsActiveAndEnabled()) call(*h);
  }
}

// Per-frame work reuses these buffers, so a running level allocates nothing here once they have
// grown (main thread only; drawing and hit-testing never nest).
struct Scratch {
  std::vector<Canvas*> canvases;
  std::vector<Graphic*> graphics;
  std::vector<GameObject*> hits;
};
Scratch& HitBuffers() {
  static Scratch s;
  return s;
}
Scratch& DrawBuffers() {
  static Scratch s;
  return s;
}

// Root canvases in hit order: screen overlays topmost first, then world-space canvases.
void CanvasesInHitOrder(std::vector<Canvas*>& out) {
  Canvas::RootCanvases(out);
  std::stable_partition(out.begin(), out.end(),
                        [](Canvas* c) { return c->renderMode == RenderMode::WorldSpace; });
  std::reverse(out.begin(), out.end());
}

void DrawCanvases() {
  auto& canvases = DrawBuffers().canvases;
  auto& graphics = DrawBuffers().graphics;
  CanvasesInHitOrder(canvases);
  std::reverse(canvases.begin(), canvases.end());
  for (Canvas* c : canvases) {
    graphics.clear();
    Graphic::CollectInDrawOrder(*c, graphics);
    for (Graphic* g : graphics) g->Draw();
  }
}

class UISubsystem final : public Subsystem {
 public:
  UISubsystem() {
    drawId_ = Render2D::AddDrawCallback(DrawCanvases);
    // The listener lives in the runtime, as this subsystem does.
    SceneManager::AddSceneLoadedListener([](Scene& scene) { Text::PrepareAtlases(scene); });
  }
  ~UISubsystem() override { Render2D::RemoveDrawCallback(drawId_); }
  void ReadInput() override { events.Process(); }
  // A drawn game's images and atlases of what the level's pools made after the load (hit arrows).
  void ReserveForPlay() override {
    if (!Render2D::Active()) return;
    if (const Scene* scene = SceneManager::GetActiveScene()) Text::PrepareAtlases(*scene);
  }
  EventSystem events;

 private:
  int drawId_ = -1;
};

}  // namespace

EventSystem::EventSystem() {
  current = this;
}
EventSystem::~EventSystem() {
  if (current == this) current = nullptr;
}

void EventSystem::Install(Runtime& runtime) {
  Input::Install(runtime);
  if (runtime.FindSubsystem<UISubsystem>()) return;
  runtime.AddSubsystem(std::make_unique<UISubsystem>());
}

EventSystem* EventSystem::Current() {
  return current;
}

void EventSystem::RaycastAll(Vec2 screenPoint, std::vector<GameObject*>& out) const {
  out.clear();
  auto& canvases = HitBuffers().canvases;
  auto& graphics = HitBuffers().graphics;
  CanvasesInHitOrder(canvases);
  for (Canvas* c : canvases) {
    graphics.clear();
    Graphic::CollectInDrawOrder(*c, graphics);
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
      Graphic* g = *it;
      if (!g->raycastTarget || !CanvasGroup::BlocksRaycasts(g->GetGameObject())) continue;
      if (g->HitTest(screenPoint)) out.push_back(&g->GetGameObject());
    }
  }
}

GameObject* EventSystem::Raycast(Vec2 screenPoint) const {
  auto& hits = HitBuffers().hits;
  RaycastAll(screenPoint, hits);
  return hits.empty() ? nullptr : hits.front();
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  for (const auto& [id, p] : pointers_)
    if (id == pointerId)
      return std::any_of(p.hovered.begin(), p.hovered.end(),
                         [](const Handle<GameObject>& h) { return bool(h); });
  return false;
}

GameObject* EventSystem::SelectedGameObject() const {
  return selected_.Get();
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
  GameObject* old = selected_.Get();
  if (old == object) return;
  selected_ = object;
  Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
  if (selected_.Get() == object) Execute<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
}

void EventSystem::ResetPointers() {
  pointers_.clear();
}

EventSystem::Pointer& EventSystem::GetPointer(int id) {
  for (auto& [pid, p] : pointers_)
    if (pid == id) return p;
  pointers_.emplace_back(id, Pointer{});
  Pointer& p = pointers_.back().second;
  p.data.pointerId = id;
  p.data.button = id == PointerId::MouseRight ? 1 : id == PointerId::MouseMiddle ? 2 : 0;
  return p;
}

void EventSystem::UpdateHover(Pointer& p, GameObject* hit) {
  // The new chain goes into the pointer's spare list, then the two swap: no allocation per move.
  std::vector<Handle<GameObject>>& chain = p.spare;
  chain.clear();
  for (Transform* t = hit ? &hit->GetTransform() : nullptr; t; t = t->Parent())
    chain.emplace_back(&t->GetGameObject());
  std::swap(p.hovered, p.spare);
  const std::vector<Handle<GameObject>>& now = p.hovered;
  const std::vector<Handle<GameObject>>& old = p.spare;
  auto contains = [](const std::vector<Handle<GameObject>>& list, const Handle<GameObject>& h) {
    return std::find(list.begin(), list.end(), h) != list.end();
  };
  p.data.pointerEnter = hit;
  for (size_t i = 0; i < old.size(); ++i)
    if (old[i] && !contains(now, old[i]))
      Execute<IPointerExitHandler>(old[i].Get(), [&](IPointerExitHandler& x) { x.OnPointerExit(p.data); });
  for (size_t i = 0; i < now.size(); ++i)
    if (now[i] && !contains(old, now[i]))
      Execute<IPointerEnterHandler>(now[i].Get(), [&](IPointerEnterHandler& x) { x.OnPointerEnter(p.data); });
}

void EventSystem::Press(Pointer& p, Vec2 position) {
  PointerEventData& d = p.data;
  d.delta = position - d.position;
  d.position = position;
  d.pressPosition = position;
  GameObject* hit = Raycast(position);
  d.pointerEnter = hit;
  d.rawPointerPress = hit;
  d.eligibleForClick = true;
  d.dragging = false;
  d.pressed = true;
  p.active = true;
  if (d.button == 0) SetSelectedGameObject(FindHandler<ISelectHandler>(hit));
  GameObject* down = FindHandler<IPointerDownHandler>(hit);
  d.pointerPress = down ? down : FindHandler<IPointerClickHandler>(hit);
  d.pointerDrag = FindHandler<IDragHandler>(hit);
  Execute<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
}

void EventSystem::Move(Pointer& p, Vec2 position) {
  PointerEventData& d = p.data;
  d.delta = position - d.position;
  d.position = position;
  if (d.delta == Vec2(0)) return;
  if (d.button == 0) UpdateHover(p, Raycast(position));
  if (!d.pressed) return;
  GameObject* drag = d.pointerDrag.Get();
  if (drag && !d.dragging && Math::Magnitude(position - d.pressPosition) >= dragThreshold) {
    d.dragging = true;
    Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
    // Dragging something other than the pressed object (a list under a button) cancels the press.
    if (d.pointerPress.Get() != drag) {
      Execute<IPointerUpHandler>(FindHandler<IPointerUpHandler>(d.rawPointerPress.Get()),
                                 [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
      d.eligibleForClick = false;
      d.pointerPress.Reset();
    }
  }
  if (d.dragging && d.pointerDrag)
    Execute<IDragHandler>(d.pointerDrag.Get(), [&](IDragHandler& h) { h.OnDrag(d); });
}

void EventSystem::Release(Pointer& p, Vec2 position) {
  PointerEventData& d = p.data;
  if (position != d.position) Move(p, position);
  if (!d.pressed) return;
  d.pressed = false;
  GameObject* raw = d.rawPointerPress.Get();
  if (d.eligibleForClick || d.pointerPress) {
    Execute<IPointerUpHandler>(FindHandler<IPointerUpHandler>(raw),
                               [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
  }
  GameObject* clickPressed = FindHandler<IPointerClickHandler>(raw);
  GameObject* clickNow = FindHandler<IPointerClickHandler>(Raycast(position));
  if (d.eligibleForClick && clickPressed && clickPressed == clickNow) {
    const float now = Time::UnscaledTime();
    d.clickCount = now - d.clickTime < 0.3f ? d.clickCount + 1 : 1;
    d.clickTime = now;
    Execute<IPointerClickHandler>(clickPressed, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
  }
  if (d.dragging && d.pointerDrag)
    Execute<IEndDragHandler>(d.pointerDrag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(d); });
  d.dragging = false;
  d.eligibleForClick = false;
  d.pointerPress.Reset();
  d.pointerDrag.Reset();
  d.rawPointerPress.Reset();
}

void EventSystem::ProcessMouse() {
  if (!Input::MousePresent()) return;
  if (Input::CursorLocked()) {
    // A locked cursor points at nothing: firing with the mouse in play must not press the HUD.
    for (auto& [id, p] : pointers_) {
      if (id >= 0 || id < PointerId::MouseMiddle) continue;
      if (p.data.pressed) Release(p, p.data.position);
      if (!p.hovered.empty()) UpdateHover(p, nullptr);
      p.active = false;
    }
    return;
  }
  const Vec2 pos = Input::MousePosition();
  Pointer& left = GetPointer(PointerId::MouseLeft);
  if (pos != left.data.position || !left.active) {
    left.active = true;
    UpdateHover(left, Raycast(pos));
  }
  for (int b = 0; b < 3; ++b) {
    Pointer& p = GetPointer(-1 - b);
    const bool down = Input::GetMouseButtonDown(b), up = Input::GetMouseButtonUp(b);
    if (down && up && Input::GetMouseButton(b)) {
      Release(p, pos);  // released and pressed again within the frame
      Press(p, pos);
    } else {
      if (down) Press(p, pos);
      if (!down && !up) Move(p, pos);
      if (up) Release(p, pos);
    }
  }
}

void EventSystem::ProcessTouches() {
  const int n = Input::TouchCount();
  for (int i = 0; i < n; ++i) {
    const Touch t = Input::GetTouch(i);
    Pointer& p = GetPointer(t.fingerId);
    switch (t.phase) {
      case TouchPhase::Began:
        p.data.position = t.position;
        UpdateHover(p, Raycast(t.position));
        Press(p, t.position);
        break;
      case TouchPhase::Moved:
        Move(p, t.position);
        break;
      case TouchPhase::Stationary:
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled:
        Release(p, t.position);
        UpdateHover(p, nullptr);
        p.active = false;
        break;
    }
  }
  // A finger that vanished without ending (input reset) is released where it was last seen.
  auto live = [n](int id) {
    for (int i = 0; i < n; ++i)
      if (Input::GetTouch(i).fingerId == id) return true;
    return false;
  };
  for (auto& [id, p] : pointers_) {
    if (id < 0 || !p.active || live(id)) continue;
    Release(p, p.data.position);
    UpdateHover(p, nullptr);
    p.active = false;
  }
  std::erase_if(pointers_, [](const auto& e) { return e.first >= 0 && !e.second.active; });
}

void EventSystem::Process() {
  auto& canvases = HitBuffers().canvases;
  Canvas::RootCanvases(canvases);
  for (Canvas* c : canvases) c->Refresh();
  ProcessTouches();
  ProcessMouse();
}

void EventSystem::Tap(Vec2 screenPoint, int pointerId) {
  Pointer& p = GetPointer(pointerId);
  p.data.position = screenPoint;
  UpdateHover(p, Raycast(screenPoint));
  Press(p, screenPoint);
  Release(p, screenPoint);
  UpdateHover(p, nullptr);
  std::erase_if(pointers_, [pointerId](const auto& e) { return e.first == pointerId; });
}

}  // namespace Engine
