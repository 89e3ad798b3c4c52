// Per-frame geometry built on the CPU: decals (lit, laid on surfaces), particles, line ribbons
// and world bars (camera-facing, display colours).
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/contact_shadow.h"
#include "platform/render/decal_store.h"
#include "platform/render/effect_textures.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/registry.h"
#include "platform/render/renderer.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

using RenderInternal::Vertex;

// Corners go round the quad in order, and the uv rectangle maps its first corner (u0, v0) to p[0]
// and its last (u1, v1) to p[2]. Six separate vertices make the triangles 0-1-2 and 0-2-3, with no
// index buffer, so the size of the vector is the count to pass to glDrawArrays.
void PushQuad(std::vector<Vertex>& out, const Vec3 p[4], Vec4 uv, Color c, Vec3 normal = {0, 1, 0}) {
  const Vec2 uvs[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
  static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
  for (int k : kOrder) {
    Vertex v{};
    v.position = p[k];
    v.normal = normal;
    v.uv = uvs[k];
    RenderInternal::SetColor(v, c);
    out.push_back(v);
  }
}

// A quad of no area at a point: drawn, it sets up its pass's state and fills nothing.
void PushNothing(std::vector<Vertex>& out, const Vec3& at) {
  // All four corners coincide and the colour has zero alpha, so neither triangle covers a pixel.
  const Vec3 p[4] = {at, at, at, at};
  PushQuad(out, p, {0, 0, 0, 0}, {1, 1, 1, 0});
}

// Linear in all four channels, alpha included. t is not clamped here; the callers pass values from
// 0 to 1.
Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

// Builds two batches, contact shadows and then decals, and sends them one after the other through
// the same decalStream_. Each batch must be drawn before the next upload replaces its vertices.
// The GL state is set up only if there is something to draw, and is put back at the end.
void Renderer::DrawDecals(const Camera& camera) {
  const Vec3 eye = camera.GetTransform().Position();
  const float farSq = camera.farClipPlane * camera.farClipPlane;
  bool begun = false;
  // Runs its body once, before whichever batch is first to have vertices; the begun flag also
  // tells the end of the method whether there is state to restore.
  auto begin = [&] {
    if (begun) return;
    begun = true;
    ClearInstanceAttributes();
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Marks are tested against the depth buffer but do not write to it, so overlapping ones blend
    // instead of cutting each other out.
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Negative offsets pull the fragments toward the viewer, which keeps a mark from flickering
    // against the surface it lies on.
    glPolygonOffset(-1.0f, -4.0f);
  };

  // Contact shadows first, so marks on the ground stay readable over them.
  blobVerts_.clear();
  auto& blobs = RenderInternal::ContactShadows();
  for (size_t i = 0; i < blobs.Size(); ++i) {
    const ContactShadow* blob = blobs.At(i);
    const Vec3 p = blob->GetTransform().Position() + Vec3(0, blob->height + 0.02f, 0);
    // Comparing squared distances avoids a square root. Only the centre is tested, so a quad is
    // kept or dropped as a whole.
    if (glm::dot(p - eye, p - eye) > farSq) continue;
    const float r = std::max(blob->radius, 0.01f);
    // The quad lies flat in the world's xz plane whatever the object's rotation. The corners run
    // anticlockwise seen from above, matching the upward normal.
    const Vec3 quad[4] = {p + Vec3(-r, 0, r), p + Vec3(r, 0, r), p + Vec3(r, 0, -r), p + Vec3(-r, 0, -r)};
    PushQuad(blobVerts_, quad, {0, 0, 1, 1}, {1, 1, 1, std::clamp(blob->strength, 0.0f, 1.0f)}, {0, 1, 0});
  }
  // During warm-up an empty batch still gets one invisible quad, so the draw call below is made
  // and its material is bound before real content appears.
  if (blobVerts_.empty() && warmUp_) PushNothing(blobVerts_, eye);
  if (!blobVerts_.empty()) {
    begin();
    decalStream_.Upload(blobVerts_);
    // The material is kept between calls, while its texture is assigned again before each draw.
    static Material blobMaterial;
    blobMaterial.texture = RenderInternal::BlobTexture();
    blobMaterial.lit = false;
    blobMaterial.doubleSided = true;
    BindMaterial(&blobMaterial, false);
    decalStream_.Bind();
    // The stream has just bound its own vertex array, so the remembered one is cleared to keep
    // later code from relying on it.
    boundVao_ = 0;
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(blobVerts_.size()));
    ++stats.drawCalls;
  }

  const auto& list = RenderInternal::DecalList();
  decalVerts_.clear();
  const float now = Time::GameTime();
  for (const auto& d : list) {
    // Expired decals may still be in the list; they are only passed over here, not removed.
    if (d.expiry <= now) continue;
    if (glm::dot(d.position - eye, d.position - eye) > farSq) continue;
    const float life = d.expiry - d.spawnTime;
    // The fade covers the last quarter of the life, but at most 1.5 seconds. A decal living 10
    // seconds fades over 1.5, so with 0.75 left it is at 0.5; one living 2 seconds fades over its
    // last 0.5. The floor of 0.05 keeps the divisor above zero for very short lives.
    const float fade =
        std::clamp((d.expiry - now) / std::max(0.05f, std::min(1.5f, life * 0.25f)), 0.0f, 1.0f);
    // Half extents along the surface. The second axis comes from the cross product, so the quad is
    // square only if normal and tangent are unit length and perpendicular.
    const Vec3 t = d.tangent * (d.size * 0.5f);
    const Vec3 b = glm::cross(d.normal, d.tangent) * (d.size * 0.5f);
    const Vec3 c = d.position + d.normal * 0.005f;
    const Vec3 quad[4] = {c - t - b, c + t - b, c + t + b, c - t + b};
    // The tint is copied because the fade is worked out afresh each frame and must not build up in
    // the stored decal.
    Color tint = d.tint;
    tint.a *= fade;
    PushQuad(decalVerts_, quad, RenderInternal::DecalCell(d.kind), tint, d.normal);
  }
  if (decalVerts_.empty() && warmUp_) PushNothing(decalVerts_, eye);
  if (!decalVerts_.empty()) {
    begin();
    decalStream_.Upload(decalVerts_);
    static Material decalMaterial;
    decalMaterial.texture = RenderInternal::DecalAtlas();
    decalMaterial.specular = 0.05f;
    decalMaterial.doubleSided = true;
    BindMaterial(&decalMaterial, true);
    decalStream_.Bind();
    boundVao_ = 0;
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(decalVerts_.size()));
    ++stats.drawCalls;
  }
  // With no batch drawn, no state was changed, so there is nothing to undo.
  if (!begun) return;
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Gathers everything into one vertex array with three consecutive ranges: bars up to barsEnd,
// alpha-blended effects up to alphaEnd, additive ones after that. It is uploaded once and drawn
// range by range with different blend state. Nothing is sorted by distance; order within a range
// follows the registries.
void Renderer::DrawEffects(const Camera& camera, const Mat4& viewProj) {
  effectVerts_.clear();
  const Transform& ct = camera.GetTransform();
  const Vec3 eye = ct.Position();
  const Vec3 camRight = ct.Right(), camUp = ct.Up(), camFwd = ct.Forward();
  const Vec2 white = RenderInternal::SolidWhiteUv();
  // Both corners of this rectangle are the same point, so the whole quad samples one white texel
  // and shows its plain vertex colour.
  const Vec4 whiteUv{white.x, white.y, white.x, white.y};

  // World bars first: they are solid and sit in the scene like signs.
  auto& bars = RenderInternal::WorldBars();
  for (size_t i = 0; i < bars.Size(); ++i) {
    const WorldBar* bar = bars.At(i);
    const float fill = std::clamp(bar->fill, 0.0f, 1.0f);
    if (bar->hideWhenFull && fill >= 1.0f) continue;
    const Vec3 c = bar->GetTransform().Position() + bar->offset;
    // This is the depth along the view direction, not the distance, so bars behind the camera come
    // out negative and are dropped too.
    if (glm::dot(c - eye, camFwd) <= camera.nearClipPlane) continue;
    const Vec3 r = camRight * (bar->size.x * 0.5f), u = camUp * (bar->size.y * 0.5f);
    const Vec3 back[4] = {c - r - u, c + r - u, c + r + u, c - r + u};
    PushQuad(effectVerts_, back, whiteUv, bar->backColor);
    // The fill sits a hair toward the camera so it wins the depth test against its background.
    const Vec3 lift = -camFwd * 0.01f;
    // The fill is anchored at the left edge and grows to the right: a bar 2 wide with fill 0.25
    // gets a front quad 0.5 wide.
    const Vec3 left = c - r + lift, right = left + camRight * (bar->size.x * fill);
    // Taking 0.7 of the half height leaves a border of 15% of the bar's height above and below the
    // fill.
    const Vec3 inset = u * 0.7f;
    const Vec3 front[4] = {left - inset, right - inset, right + inset, left + inset};
    if (fill > 0) PushQuad(effectVerts_, front, whiteUv, bar->fillColor);
  }
  if (effectVerts_.empty() && warmUp_) PushNothing(effectVerts_, eye);
  const size_t barsEnd = effectVerts_.size();

  // Particles and lines, alpha-blended ones first, additive ones after.
  auto emitParticles = [&](ParticleBlend blend) {
    auto& systems = RenderInternal::ParticleSystems();
    for (size_t i = 0; i < systems.Size(); ++i) {
      const ParticleSystem* ps = systems.At(i);
      const ParticleSettings& s = ps->settings;
      if (s.blend != blend || ps->ParticleCount() == 0) continue;
      const Vec4 cell = RenderInternal::ParticleCell(s.look);
      // World-space particles already hold final positions; the others are carried along by the
      // system's transform.
      const Mat4 toWorld = s.worldSpace ? Mat4(1.0f) : ps->GetTransform().LocalToWorld();
      const ParticleSystem::Particle* parts = ps->Particles();
      for (int k = 0; k < ps->ParticleCount(); ++k) {
        const ParticleSystem::Particle& p = parts[k];
        const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        // Half the edge length, scaled from 1 at birth to endSize at death. With size 0.4, endSize
        // 0.5 and t 0.5 this is 0.4 * 0.75 * 0.5 = 0.15.
        const float size = p.size * (1.0f + (s.endSize - 1.0f) * t) * 0.5f;
        const Vec3 pos = Vec3(toWorld * Vec4(p.position, 1.0f));
        Vec3 r, u;
        if (s.stretch > 0) {
          // Sparks: long along their screen-space motion, thin across it.
          Vec3 vel = Vec3(toWorld * Vec4(p.velocity, 0.0f));
          // Removing the part along the view direction leaves only the motion across the screen,
          // so a spark flying straight at the camera is not stretched.
          Vec3 along = vel - camFwd * glm::dot(vel, camFwd);
          const float len = glm::length(along);
          // With almost no motion across the screen there is no direction to normalise, so the
          // camera's right axis stands in.
          along = len > 1e-4f ? along / len : camRight;
          // The half length grows with speed: size 0.05, len 4 and stretch 0.02 give 0.05 + 0.08 =
          // 0.13.
          r = along * (size + len * s.stretch);
          u = glm::normalize(glm::cross(camFwd, along)) * size;
        } else {
          const float a = glm::radians(p.rotation);
          const float cs = std::cos(a), sn = std::sin(a);
          // Turns the camera's right and up axes by the particle's angle within the screen plane,
          // so the quad spins but keeps facing the camera.
          r = (camRight * cs + camUp * sn) * size;
          u = (camUp * cs - camRight * sn) * size;
        }
        const Vec3 q[4] = {pos - r - u, pos + r - u, pos + r + u, pos - r + u};
        PushQuad(effectVerts_, q, cell, Mix(s.startColor, s.endColor, t));
        ++stats.particles;
      }
    }
  };
  auto emitLines = [&](bool additive) {
    auto& lines = RenderInternal::LineRenderers();
    for (size_t i = 0; i < lines.Size(); ++i) {
      const LineRenderer* line = lines.At(i);
      if (line->additive != additive || line->positions.size() < 2) continue;
      const Mat4 toWorld = line->useWorldSpace ? Mat4(1.0f) : line->GetTransform().LocalToWorld();
      const size_t n = line->positions.size();
      // Each pair of neighbouring points becomes its own quad, without a joint shape at the bends.
      for (size_t k = 0; k + 1 < n; ++k) {
        const Vec3 a = Vec3(toWorld * Vec4(line->positions[k], 1.0f));
        const Vec3 b = Vec3(toWorld * Vec4(line->positions[k + 1], 1.0f));
        // Colour and width progress by point index, not by length: with 5 points the second
        // segment runs from 0.25 to 0.5. At least two points are guaranteed above, so n - 1 is not
        // zero.
        const float ta = static_cast<float>(k) / static_cast<float>(n - 1);
        const float tb = static_cast<float>(k + 1) / static_cast<float>(n - 1);
        const Vec3 dir = b - a;
        // Perpendicular to both the segment and the line from the eye to its middle, which turns
        // the ribbon's flat side to the viewer.
        Vec3 side = glm::cross(dir, (a + b) * 0.5f - eye);
        const float len = glm::length(side);
        // The cross product vanishes when the two points coincide or the segment points straight
        // at the eye; it has no usable width direction then.
        if (len < 1e-6f) continue;
        side /= len;
        const float wa = (line->startWidth + (line->endWidth - line->startWidth) * ta) * 0.5f;
        const float wb = (line->startWidth + (line->endWidth - line->startWidth) * tb) * 0.5f;
        const Color ca = Mix(line->startColor, line->endColor, ta),
                    cb = Mix(line->startColor, line->endColor, tb);
        // Across the ribbon the dot sprite's soft edge gives the line a smooth border.
        const Vec4 cell = RenderInternal::ParticleCell(ParticleLook::SoftDot);
        const float uMid = (cell.x + cell.z) * 0.5f;
        Vertex v[4]{};
        v[0].position = a - side * wa;
        v[1].position = a + side * wa;
        v[2].position = b + side * wb;
        v[3].position = b - side * wb;
        v[0].uv = {uMid, cell.y};
        v[1].uv = {uMid, cell.w};
        v[2].uv = {uMid, cell.w};
        v[3].uv = {uMid, cell.y};
        RenderInternal::SetColor(v[0], ca);
        RenderInternal::SetColor(v[1], ca);
        RenderInternal::SetColor(v[2], cb);
        RenderInternal::SetColor(v[3], cb);
        // The same two triangles as in PushQuad, written out here because the two ends differ in
        // colour.
        for (int idx : {0, 1, 2, 0, 2, 3}) effectVerts_.push_back(v[idx]);
      }
    }
  };
  emitParticles(ParticleBlend::Alpha);
  emitLines(false);
  // The vector may already hold bars, so the test is whether this range grew, not whether the
  // vector is empty.
  if (effectVerts_.size() == barsEnd && warmUp_) PushNothing(effectVerts_, eye);
  const size_t alphaEnd = effectVerts_.size();
  emitParticles(ParticleBlend::Additive);
  emitLines(true);
  if (effectVerts_.size() == alphaEnd && warmUp_) PushNothing(effectVerts_, eye);
  if (effectVerts_.empty()) return;

  effectStream_.Upload(effectVerts_);
  glUseProgram(effect_.Id());
  glUniformMatrix4fv(effectViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform1i(effectTexture_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, RenderInternal::Gpu()->Texture(RenderInternal::ParticleAtlas().get()));
  // Ribbon quads can wind either way on screen, so culling would drop some of them.
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  effectStream_.Bind();
  if (barsEnd > 0) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(barsEnd));
    ++stats.drawCalls;
  }
  // Bars are drawn before this point; particles and lines must not write depth, or nearer ones
  // drawn first would cut out those behind them.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  if (alphaEnd > barsEnd) {
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(barsEnd), static_cast<GLsizei>(alphaEnd - barsEnd));
    ++stats.drawCalls;
  }
  if (effectVerts_.size() > alphaEnd) {
    // Adds the colour weighted by its alpha and leaves the target's own alpha as it was.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(alphaEnd),
                 static_cast<GLsizei>(effectVerts_.size() - alphaEnd));
    ++stats.drawCalls;
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  boundVao_ = 0;
}

// Draws an invisible quad with each needed lit program not drawn here before, since drivers may
// put off part of their work until a program's first draw. Each pair is tried with and without
// shadows, and each program both opaque and blended. It does nothing without a main camera.
void Renderer::WarmUpVariants(const std::vector<std::pair<const Material*, bool>>& materials) {
  const Camera* camera = Camera::Main();
  if (!camera) return;
  static const Material kDefault;
  bool begun = false;
  for (const auto& [material, skinned] : materials) {
    const Material* m = material ? material : &kDefault;
    for (bool shadowed : {false, true}) {
      int v = LitVariant(m, shadowed);
      // A skinned draw always uses the lit, untextured form, whatever the material asks for.
      if (skinned) v = ((v | kVariantLit) & ~kVariantTextured) | kVariantSkinned;
      // The range tests come first because v indexes both arrays after them.
      if (v < 0 || v >= kLitVariants || warmVariants_[static_cast<size_t>(v)] || !lit_[v].program) continue;
      warmVariants_[static_cast<size_t>(v)] = true;
      // Shared setup waits for the first variant that needs drawing, so a call with nothing new
      // leaves the GL state alone. It borrows the decal vertices and stream for its quad.
      if (!begun) {
        begun = true;
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_.Id());
        decalVerts_.clear();
        PushNothing(decalVerts_, camera->GetTransform().Position());
        decalStream_.Upload(decalVerts_);
        decalStream_.Bind();
        boundVao_ = 0;
        ClearInstanceAttributes();
        glEnable(GL_DEPTH_TEST);
        glActiveTexture(GL_TEXTURE0);
      }
      UseLit(v);
      glBindTexture(GL_TEXTURE_2D, RenderInternal::Gpu()->Texture(skinned ? nullptr : m->texture.get()));
      for (bool blended : {false, true}) {
        if (blended) {
          glEnable(GL_BLEND);
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
          glDepthMask(GL_FALSE);
          glDepthFunc(GL_LEQUAL);
        }
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(decalVerts_.size()));
      }
      // Back to the opaque state, so the next variant's first draw is not blended.
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
      glDepthFunc(GL_LESS);
    }
  }
  if (!begun) return;
  // The program and texture were bound directly here, so the remembered bindings are reset and the
  // next draw sets its own.
  boundVariant_ = -1;
  boundMaterial_ = nullptr;
  boundTexture_ = 0;
  glBindVertexArray(0);
}

}  // namespace Engine
