// The low-poly body parts of the humanoid rig (internal to the rig builder).
#pragma once

#include "content/rig/humanoid_rig.h"

#include <array>

namespace Content {

// Hangs the body parts of a look on the bones (indexed by HumanBodyBones).
void DressHumanoid(const std::array<Engine::Transform*, size_t(Engine::HumanBodyBones::Count)>& bones,
                   RigLook look);

}  // namespace Content
