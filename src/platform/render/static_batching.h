// Static batching: the opaque meshes of a part of the world that never moves merged into a few
// large meshes, so a level of hundreds of boxes, slabs and props draws in a handful of calls.
#pragma once

#include <vector>

namespace Engine {

class GameObject;

namespace StaticBatching {

struct Result {
  int merged = 0;   // renderers merged (and switched off)
  int batches = 0;  // merged renderers made, drawn ones and shadow-only ones
};

// Merges the renderers under root (the root's own active state aside, objects switched off and
// everything under `keep` are left alone) that are opaque, fully shown and have no simpler
// versions: one mesh per kind of material (materials that differ only in colour are one kind, the
// colour going into the vertices), layer and shadow setting for each square cell of `cell` metres
// on the ground, drawn without casting, plus one shadow-only mesh per layer and cell twice as wide
// with every caster in it. The merged objects sit under root, so switching the root switches them; the
// originals keep their colliders and everything else, with only their renderers switched off.
// Colours become vertex colours (tint included). Call once, after the part is built.
Result Combine(GameObject& root, const std::vector<GameObject*>& keep = {}, float cell = 160.0f);

}  // namespace StaticBatching
}  // namespace Engine
