// A soldier that walks a circle in the showcase yard and goes through its moves: walking, running,
// crouching, reloading, changing weapons and throwing a grenade, with footsteps heard.
#pragma once

#include "platform/core/math.h"

namespace Engine {
class GameObject;
}

namespace Content {

// Creates the walking soldier; call from a scene build step. Centre is on the ground. Without
// plainRifle its hand is left empty for the caller's weapon.
Engine::GameObject* BuildShowcaseWalker(Engine::Vec3 centre = {-0.5f, 0.1f, -1.5f}, float radius = 1.8f,
                                        bool plainRifle = true);

}  // namespace Content
