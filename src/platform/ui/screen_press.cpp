// Automated presses on interface objects, hit-tested like a real one.
#include "platform/ui/screen_press.h"

#include "platform/core/game_object.h"
#include "platform/core/rect_transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"

namespace Engine {

// The checks run in order and the first to fail gives the reason; error is left untouched on
// success.
bool PressOnScreen(GameObject& object, std::string& error) {
  if (!object.ActiveInHierarchy()) {
    error = "not active " + object.Name();
    return false;
  }
  RectTransform* rect = object.GetRectTransform();
  Vec2 centre;
  if (!rect || !GetScreenCenter(*rect, centre)) {
    error = "not on screen " + object.Name();
    return false;
  }
  EventSystem* events = EventSystem::Current();
  if (!events) {
    error = "no event system";
    return false;
  }
  // A press on an object hidden under another is refused, not redirected.
  GameObject* hit = events->Raycast(centre);
  if (!hit) {
    error = "nothing to press at the centre of " + object.Name();
    return false;
  }
  // A hit on a descendant, such as a label inside a button, or on an ancestor counts as reaching
  // the object; only an unrelated branch covers it.
  if (!hit->GetTransform().IsChildOf(object.GetTransform()) &&
      !object.GetTransform().IsChildOf(hit->GetTransform())) {
    error = "covered by " + hit->Name();
    if (Transform* root = hit->GetTransform().Root(); root && root != &hit->GetTransform())
      error += " of " + root->GetGameObject().Name();
    return false;
  }
  // Uses the very point that was tested. True means the tap was delivered, not that a handler
  // reacted to it.
  events->Tap(centre);
  return true;
}

}  // namespace Engine
