// The looks of the humanoid rig and their character meshes (internal to the rig builder).
#pragma once

#include "content/rig/humanoid_rig.h"

#include "platform/render/mesh.h"

#include <array>
#include <vector>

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

// The character of a look as one skinned mesh with its simpler versions, built once per look and
// shared: the body (BodyMesh) with the gear and the face's features melted in, each part following
// its bone. The details (face, buckles, straps) end at CharacterDetailBeyond metres.
inline constexpr float CharacterDetailBeyond = 12.0f;
Engine::MeshPtr CharacterMesh(RigLook look);

// Where each part of the gear lies in the finest version of CharacterMesh: its vertices
// [firstVertex, firstVertex + vertexCount); the body's own vertices come first.
struct CharacterPart {
  const char* name;
  size_t firstVertex, vertexCount;
};
const std::vector<CharacterPart>& CharacterParts(RigLook look);
// Starts making the look's character mesh (and its body) on a worker thread, once per look, for a
// game that will draw it: the looks of a scene are meshed side by side while it loads.
void MakeCharacterMeshAhead(RigLook look);

// Puts the look's character mesh on the bones (indexed by HumanBodyBones) and its contact shadow.
void DressHumanoid(const std::array<Engine::Transform*, size_t(Engine::HumanBodyBones::Count)>& bones,
                   RigLook look);

}  // namespace Content
