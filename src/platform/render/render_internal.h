// Hooks between the renderer's resource owners and its GPU cache (not part of the interface).
#pragma once

#include <cstdint>

namespace Engine::RenderInternal {

uint64_t NextSerial();
// A mesh or texture is going away: free its GPU copy if it has one.
void ReleaseMeshGpu(uint64_t serial);
void ReleaseTextureGpu(uint64_t serial);

}  // namespace Engine::RenderInternal
