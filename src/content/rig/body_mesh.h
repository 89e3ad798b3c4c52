// The body of a humanoid look as one smooth skinned mesh (internal to the rig builder).
#pragma once

#include "content/rig/humanoid_rig.h"
#include "platform/render/mesh.h"

namespace Content {

// Cell sizes of the body's versions: near, from BodyMidBeyond metres and from BodyFarBeyond.
inline constexpr float BodyCellNear = 0.025f, BodyCellMid = 0.04f, BodyCellFar = 0.07f;
inline constexpr float BodyMidBeyond = 7.0f, BodyFarBeyond = 16.0f;
// The distant body (and the shadow of every body past a few metres): the far version's surface
// cut down to about BodyDistantTriangles triangles, from BodyDistantBeyond metres.
inline constexpr float BodyDistantBeyond = 28.0f;
inline constexpr size_t BodyDistantTriangles = 480;

// The look's body (torso, limbs, head, hands, boots and the clothes that hug them) melted into one
// surface, meshed at the given cell size: vertex colours per region, smooth normals, and each
// vertex bound to up to four bones (bind poses in HumanBodyBones order, in the character's space).
Engine::MeshPtr MakeBodyMesh(RigLook look, float cell);

// The look's body with its simpler versions, built once per look and shared (a caller waits for
// one being made on another thread).
Engine::MeshPtr BodyMesh(RigLook look);

}  // namespace Content
