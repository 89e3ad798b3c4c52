// The interface probe: hit-testing the live canvases as the event system does, to list what a press
// can reach and to name the screen on show.
#include "monkey/interface_probe.h"

#include "core/ui/base_button.h"
#include "platform/core/game_object.h"
#include "platform/core/rect_transform.h"
#include "platform/core/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "platform/window/screen.h"

#include <algorithm>

namespace Monkey {
namespace {

using Engine::GameObject;
using Engine::Vec2;

// The casts test the interfaces a component implements, so a handler type unknown here counts too.
// A null component gives false, since a dynamic_cast of null is null.
bool IsPointerHandler(const Engine::Component* c) {
  return dynamic_cast<const Engine::IPointerDownHandler*>(c) ||
         dynamic_cast<const Engine::IPointerClickHandler*>(c) || dynamic_cast<const Engine::IDragHandler*>(c);
}

// The nearest object from `from` upwards with an enabled pointer handler: where a press lands.
GameObject* HandlerOf(GameObject* from) {
  // The climb starts at the object itself. A null start skips the loop and gives null, so
  // PressTarget can pass on a raycast that hit nothing.
  for (Engine::Transform* t = from ? &from->GetTransform() : nullptr; t; t = t->Parent()) {
    GameObject& go = t->GetGameObject();
    for (size_t i = 0; i < go.ComponentCount(); ++i) {
      const Engine::Component* c = go.ComponentAt(i);
      // A disabled handler is passed over and the climb goes on, so a press on it can still land
      // on an enabled parent.
      if (IsPointerHandler(c) && c->IsActiveAndEnabled()) return &go;
    }
  }
  return nullptr;
}

// The kind of element and whether it takes input now; false for a widget switched off.
bool Classify(const GameObject& go, ElementKind& kind) {
  // The order decides the kind: an object with both a Toggle and a Button is listed as a toggle.
  // Only components on the handler object itself are looked at, and kind is written even when the
  // result is false.
  if (auto* s = go.GetComponent<Engine::Slider>()) {
    kind = ElementKind::Slider;
    return s->IsInteractable();
  }
  if (auto* f = go.GetComponent<Engine::InputField>()) {
    kind = ElementKind::TextField;
    return f->IsInteractable();
  }
  if (auto* t = go.GetComponent<Engine::Toggle>()) {
    kind = ElementKind::Toggle;
    return t->IsInteractable();
  }
  if (auto* b = go.GetComponent<Engine::Button>()) {
    kind = ElementKind::Button;
    return b->IsInteractable();
  }
  // For the game's own button the canvas groups above it are asked as well as its own flag; both
  // have to allow input.
  if (auto* b = go.GetComponent<Norvik::UI::BaseButton>()) {
    kind = ElementKind::Button;
    return b->IsInteractable() && Engine::CanvasGroup::Interactable(go);
  }
  // Whatever handles the pointer without being one of the widgets above is a pad, such as a look
  // area. It has no switch of its own to ask, so the canvas groups alone decide.
  kind = ElementKind::Pad;
  return Engine::CanvasGroup::Interactable(go);
}

// Screen-space root canvases, topmost first (the event system's hit order without world canvases).
void OverlayCanvases(std::vector<Engine::Canvas*>& out) {
  Engine::Canvas::RootCanvases(out);
  std::erase_if(out,
                [](Engine::Canvas* c) { return c->renderMode != Engine::RenderMode::ScreenSpaceOverlay; });
  // The root canvases come in drawing order, bottom first. ExposedElements relies on the reversal
  // to meet the covering canvas before the covered one.
  std::reverse(out.begin(), out.end());
}

bool ScreenRect(const Engine::RectTransform& rect, Vec2& lo, Vec2& hi) {
  Vec2 corners[4];
  if (!Engine::GetScreenCorners(rect, corners)) return false;
  // The four corners are reduced to their enclosing upright box, so for a rotated element the box
  // also holds points outside the element. PressTarget sorts those out later.
  lo = hi = corners[0];
  for (const Vec2& c : corners) {
    lo = glm::min(lo, c);
    hi = glm::max(hi, c);
  }
  const Vec2 screen(static_cast<float>(Engine::Screen::Width()),
                    static_cast<float>(Engine::Screen::Height()));
  // Clips to the pixels 0 to size - 1. On a screen 1920 wide, x from -50 to 100 becomes 0 to 100,
  // while x from 2000 to 2100 becomes 2000 to 1919 and fails the test below.
  lo = glm::max(lo, Vec2(0));
  hi = glm::min(hi, screen - Vec2(1));
  return hi.x > lo.x && hi.y > lo.y;
}

}  // namespace

const char* ToString(ElementKind kind) {
  switch (kind) {
    case ElementKind::Button:
      return "button";
    case ElementKind::Toggle:
      return "toggle";
    case ElementKind::Slider:
      return "slider";
    case ElementKind::TextField:
      return "text field";
    case ElementKind::Pad:
      return "pad";
  }
  return "element";
}

// Built from the leaf upwards by prepending: "Play", then "Menu/Play", then "Canvas/Menu/Play".
// Other code compares these paths as exact text, so renaming an object in the scene changes what
// it matches.
std::string PathOf(const GameObject& object) {
  std::string path = object.Name();
  for (const Engine::Transform* t = object.GetTransform().Parent(); t; t = t->Parent())
    path = t->GetGameObject().Name() + "/" + path;
  return path;
}

GameObject* PressTarget(Vec2 screenPoint) {
  const Engine::EventSystem* events = Engine::EventSystem::Current();
  return events ? HandlerOf(events->Raycast(screenPoint)) : nullptr;
}

void ExposedElements(std::vector<Element>& out, PointPicker pick, void* context) {
  out.clear();
  std::vector<Engine::Canvas*> canvases;
  std::vector<Engine::Graphic*> graphics;
  std::vector<const GameObject*> seen;
  OverlayCanvases(canvases);
  for (Engine::Canvas* canvas : canvases) {
    graphics.clear();
    Engine::Graphic::CollectInDrawOrder(*canvas, graphics);
    // Draw order is bottom to top, so walking it backwards meets the topmost graphic of the canvas
    // first.
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
      Engine::Graphic* g = *it;
      if (!g->raycastTarget || !Engine::CanvasGroup::BlocksRaycasts(g->GetGameObject())) continue;
      GameObject* handler = HandlerOf(&g->GetGameObject());
      if (!handler || std::find(seen.begin(), seen.end(), handler) != seen.end()) continue;
      // Marked before the tests below, so a handler with several graphics is judged once, by its
      // topmost raycast graphic.
      seen.push_back(handler);
      Element e;
      if (!Classify(*handler, e.kind)) continue;
      // The rectangle is that of the graphic hit, not of the handler, because the handler may be a
      // parent with a different size.
      const Engine::RectTransform* rect = g->GetRectTransform();
      if (!rect || !ScreenRect(*rect, e.min, e.max)) continue;
      bool reached = false;
      for (int attempt = 0; attempt < 8 && !reached; ++attempt) {
        Vec2 p = (e.min + e.max) * 0.5f;
        // Without a picker the later tries step along the diagonal in eighths: for a box from 0 to
        // 80 they are 10, 20 and so on up to 70. That keeps callers without a random source
        // repeatable.
        if (attempt > 0) p = pick ? pick(context, e.min, e.max) : e.min + (e.max - e.min) * (attempt / 8.0f);
        // The full raycast has the last word: a point counts only if the press lands on this very
        // handler, so an element covered at all eight points is left out.
        if (PressTarget(p) == handler) {
          e.point = p;
          reached = true;
        }
      }
      if (!reached) continue;
      e.object = handler;
      e.path = PathOf(*handler);
      out.push_back(std::move(e));
    }
  }
}

std::string ScreenName(const std::vector<Element>& elements) {
  const Engine::Scene* scene = Engine::SceneManager::GetActiveScene();
  std::string name = scene ? scene->Name() : "(no scene)";
  // The panels that offer something: for each element, its canvas and the canvas' child that holds
  // it. Pictures and the HUD's pieces that come and go while playing make no new screen.
  std::vector<std::string> panels;
  for (const Element& e : elements) {
    const Engine::GameObject* go = e.object.Get();
    // The handle gives null once its object is gone, and such an element no longer names a panel.
    if (!go) continue;
    // Climbs until the parent is the scene root: from Canvas/Menu/Play it stops at Menu and yields
    // "Canvas/Menu". An element that is itself a root is used for both halves of the name.
    const Engine::Transform* t = &go->GetTransform();
    while (t->Parent() && t->Parent()->Parent()) t = t->Parent();
    const Engine::Transform* root = t->Parent() ? t->Parent() : t;
    panels.push_back(root->GetGameObject().Name() + "/" + t->GetGameObject().Name());
  }
  if (Loading()) panels.push_back("loading");
  // Sorting and dropping repeats makes the name independent of draw order and of how many elements
  // a panel offers, so the same screen gives the same text each time.
  std::sort(panels.begin(), panels.end());
  panels.erase(std::unique(panels.begin(), panels.end()), panels.end());
  for (size_t i = 0; i < panels.size(); ++i) name += (i == 0 ? ": " : "+") + panels[i];
  return name;
}

bool Loading() {
  if (Engine::SceneManager::IsLoading()) return true;
  std::vector<Engine::Canvas*> canvases;
  OverlayCanvases(canvases);
  for (Engine::Canvas* canvas : canvases) {
    const Engine::Transform& root = canvas->GetGameObject().GetTransform();
    // Only direct children of a root canvas are looked at, so a loading panel nested deeper would
    // not be noticed.
    for (int i = 0; i < root.ChildCount(); ++i) {
      const GameObject& child = root.Child(i)->GetGameObject();
      if (child.Name() == "Downloading" && child.ActiveInHierarchy()) return true;
    }
  }
  return false;
}

bool OnMainMenu() {
  const Engine::Scene* scene = Engine::SceneManager::GetActiveScene();
  // Loading is tested before the elements are collected, which spares the raycasts and keeps a
  // menu behind a loading panel from counting as reached.
  if (!scene || scene->BuildIndex() != 0 || Loading()) return false;
  std::vector<Element> elements;
  ExposedElements(elements);
  return std::any_of(elements.begin(), elements.end(),
                     [](const Element& e) { return e.path == "Canvas/Menu/Play"; });
}

}  // namespace Monkey
