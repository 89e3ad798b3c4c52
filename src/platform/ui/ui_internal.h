// Helpers shared by the interface's .cpp files: placing local rectangle points on the screen and
// drawing quads given in a rectangle's local coordinates.
#pragma once

#include "platform/core/math.h"

namespace Engine {

class RectTransform;
class Canvas;

namespace UIInternal {

// A point in a rectangle's local coordinates (y up) → logical screen pixels ((0,0) top left).
bool LocalToScreen(const RectTransform& rect, const Canvas& root, Vec2 local, Vec2& screen);
// A quad given by local corners top left, top right, bottom right, bottom left, with uvs of the same
// corners ((0,0) top left of the texture).
void DrawLocalQuad(const RectTransform& rect, const Canvas& root, const Vec2 local[4], const Vec2 uv[4],
                   uint32_t texture, Color color);
// Screen pixels per canvas unit of a rectangle (its horizontal edge as drawn), 0 when not visible.
float ScreenScale(const RectTransform& rect, const Canvas& root);

}  // namespace UIInternal
}  // namespace Engine
