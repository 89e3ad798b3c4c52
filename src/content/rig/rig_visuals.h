// The low-poly body parts of the humanoid rig (internal to the rig builder).
#pragma once

#include "content/rig/humanoid_rig.h"

#include <array>

namespace Content {

// The colours of a look and the gear it wears.
struct RigPalette {
  Engine::Color skin, shirt, sleeve, trousers, vest, pouch, boots, hat, pack, belt, eyes, lips;
  bool helmet, cap, vest_, pack_;
};
RigPalette PaletteOf(RigLook look);

// A bone's rest offset under its parent, and the parent (Count for a child of the character).
Engine::Vec3 BoneRestOffset(Engine::HumanBodyBones bone);
Engine::HumanBodyBones BoneParent(Engine::HumanBodyBones bone);

// Hangs the body parts of a look on the bones (indexed by HumanBodyBones).
void DressHumanoid(const std::array<Engine::Transform*, size_t(Engine::HumanBodyBones::Count)>& bones,
                   RigLook look);

}  // namespace Content
