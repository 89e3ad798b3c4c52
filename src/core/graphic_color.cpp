// The colour helpers' access to images and texts of the interface facility.
#include "core/graphic_color.h"

#include "platform/core/game_object.h"
#include "platform/ui/graphic.h"

namespace Norvik::Core {

namespace {
// The image wins over the text when an object carries both.
Engine::Graphic* ColorTarget(const Engine::GameObject& object) {
  if (auto* image = object.GetComponent<Engine::Image>()) return image;
  return object.GetComponent<Engine::Text>();
}
}  // namespace

bool HasGraphicColor(const Engine::GameObject& object) {
  return ColorTarget(object) != nullptr;
}

bool GetGraphicColor(const Engine::GameObject& object, Engine::Color& out) {
  Engine::Graphic* g = ColorTarget(object);
  if (!g) return false;
  out = g->color;
  return true;
}

bool SetGraphicColor(Engine::GameObject& object, Engine::Color color) {
  Engine::Graphic* g = ColorTarget(object);
  if (!g) return false;
  g->color = color;
  return true;
}

}  // namespace Norvik::Core
