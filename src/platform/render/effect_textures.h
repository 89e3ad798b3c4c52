// The generated textures of particles and decals (private): one atlas row of four cells each.
#pragma once

#include "platform/render/decals.h"
#include "platform/render/particle_system.h"
#include "platform/render/texture.h"

namespace Engine::RenderInternal {

TexturePtr ParticleAtlas();  // cells: soft dot, smoke puff, spark, flash
TexturePtr DecalAtlas();     // cells: bullet hole, blood, scorch, dirt
// A soft round shadow: black, alpha falling smoothly from the centre to the rim.
TexturePtr BlobTexture();
// uv rectangle (u0, v0, u1, v1) of a cell.
Vec4 ParticleCell(ParticleLook look);
Vec4 DecalCell(DecalKind kind);
// A uv point that samples solid white (lines and bars).
Vec2 SolidWhiteUv();

}  // namespace Engine::RenderInternal
