// Hooks between the renderer's resource owners and its GPU cache (not part of the interface).
#pragma once

#include <cstdint>

namespace Engine::RenderInternal {

uint64_t NextSerial();
// A mesh or texture is going away: free its GPU copy if it has one.
void ReleaseMeshGpu(uint64_t serial);
void ReleaseTextureGpu(uint64_t serial);

// What has been made for drawing since start-up (Render::Made reads it).
struct MadeTally {
  uint64_t meshes = 0, textures = 0, programs = 0, bodies = 0;
};
MadeTally& Tally();

}  // namespace Engine::RenderInternal
