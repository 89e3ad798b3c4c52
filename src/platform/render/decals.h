// Decals on hit points: bullet holes, blood splats and scorch marks laid flat on the surface that
// was hit, fading out at the end of their life. A fixed number live at once (the oldest goes
// first); they are cleared when a scene loads.
#pragma once

#include "platform/core/math.h"

namespace Engine {

enum class DecalKind { BulletHole, Blood, Scorch, Dirt };

class Decals {
 public:
  // A decal at a world point on a surface with this normal; size in metres, lifetime in seconds of
  // game time; tint multiplies the decal's own colours.
  static void Spawn(Vec3 point, Vec3 normal, DecalKind kind, float size, float lifetime,
                    Color tint = Color::White());
  static void Clear();
  // Room for the whole ring now, so that the first marks while playing allocate nothing.
  static void Reserve();
  static int Count();  // decals still alive
  static int Capacity();
  static void SetCapacity(int capacity);  // 1..4096, default 256
};

}  // namespace Engine
