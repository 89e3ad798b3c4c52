// The colour helpers' access for builds without the interface facility: no object has an image or
// a text, so every colour operation reports its not-implemented error.
#include "core/graphic_color.h"

namespace Norvik::Core {

bool HasGraphicColor(const Engine::GameObject&) {
  return false;
}
bool GetGraphicColor(const Engine::GameObject&, Engine::Color&) {
  return false;
}
bool SetGraphicColor(Engine::GameObject&, Engine::Color) {
  return false;
}

}  // namespace Norvik::Core
