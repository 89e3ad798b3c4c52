// The live decals, read by the renderer (private).
#pragma once

#include "platform/core/math.h"
#include "platform/render/decals.h"

#include <vector>

namespace Engine::RenderInternal {

struct DecalInstance {
  Vec3 position;
  Vec3 normal;
  Vec3 tangent;  // in the surface plane, turned randomly so repeated holes do not line up
  DecalKind kind;
  float size;
  float spawnTime;  // game time
  float expiry;     // game time
  Color tint;
};

// Ring buffer in spawn order; entries past their expiry are skipped.
const std::vector<DecalInstance>& DecalList();

}  // namespace Engine::RenderInternal
