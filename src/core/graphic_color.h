// The colour of an object's drawn element: its image if it has one, else its text.
#pragma once

#include "platform/core/math.h"

namespace Engine {
class GameObject;
}

namespace Norvik::Core {

// Whether the object has an image or a text whose colour the colour helpers act on.
bool HasGraphicColor(const Engine::GameObject& object);
// The colour of that element; false (and out untouched) when there is none.
bool GetGraphicColor(const Engine::GameObject& object, Engine::Color& out);
// Sets the colour of that element; false when there is none.
bool SetGraphicColor(Engine::GameObject& object, Engine::Color color);

}  // namespace Norvik::Core
