// The frame: shadow map of the sun, sky, opaque objects sorted by material, decals, transparent
// objects far to near, particles, lines and bars, then the 2D layer; plus installation and the
// context's life cycle.
#include "platform/render/renderer.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/contact_shadow.h"
#include "platform/render/effect_textures.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/registry.h"
#include "platform/render/render2d_internal.h"
#include "platform/render/shaders.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/window/screen.h"
#include "platform/window/window.h"

#include <fmt/format.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace Engine {
namespace {

using Planes = std::array<Vec4, 6>;

// The six planes of a view-projection's frustum (normals inward, GL clip space).
Planes FrustumPlanes(const Mat4& m) {
  const Mat4 t = glm::transpose(m);
  Planes p{t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (Vec4& v : p) v /= glm::length(Vec3(v));
  return p;
}

bool SphereVisible(const Planes& planes, Vec3 c, float r) {
  for (const Vec4& p : planes)
    if (glm::dot(Vec3(p), c) + p.w < -r) return false;
  return true;
}

// Whether a sphere moved along `sweep` may touch the volume of the planes: false only when both
// ends lie beyond one plane (conservative, exact enough for culling shadow casters).
bool SweptSphereVisible(const Planes& planes, Vec3 c, float r, Vec3 sweep) {
  for (const Vec4& p : planes) {
    const float d = glm::dot(Vec3(p), c) + p.w;
    if (d < -r && d + glm::dot(Vec3(p), sweep) < -r) return false;
  }
  return true;
}

// How far behind a caster, away from the sun, its shadow is looked for.
constexpr float kShadowReach = 60.0f;

// Colours are authored as display (sRGB) values; lighting works on linear light.
float LinearComponent(float c) {
  c = std::max(c, 0.0f);
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
Vec3 Linear(Color c) {
  return {LinearComponent(c.r), LinearComponent(c.g), LinearComponent(c.b)};
}

float MaxScale(const Mat4& m) {
  return std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
}

// Simpler meshes are chosen by how big the object looks, with their distances authored for a
// 60-degree view on a screen 1080 pixels high: a narrower view (a scope) magnifies, so it looks as
// if from nearer, and a screen of fewer lines shows an object with fewer pixels, so it looks as if
// from farther. The screen's part is held within a factor of two (thumbnails, very tall screens).
constexpr float kLodReferenceLines = 1080.0f;
float LodScale(const Camera& camera, int screenHeight) {
  const float half = glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)) * 0.5f;
  const float lines =
      std::clamp(kLodReferenceLines / static_cast<float>(std::max(screenHeight, 1)), 0.5f, 2.0f);
  return std::tan(half) / std::tan(glm::radians(30.0f)) * lines;
}

// The mesh to draw at a distance: the simpler version once past its distance; null when that is
// empty (small details left out far away).
const Mesh* MeshAt(const Mesh* mesh, float distance) {
  while (mesh->simpler && mesh->simplerBeyond > 0 && distance > mesh->simplerBeyond)
    mesh = mesh->simpler.get();
  return mesh->indices.empty() ? nullptr : mesh;
}

// The simplest version of a mesh that draws anything (the mesh itself when it has none).
const Mesh* SimplestMesh(const Mesh* mesh) {
  const Mesh* last = mesh->indices.empty() ? nullptr : mesh;
  for (const Mesh* m = mesh->simpler.get(); m; m = m->simpler.get())
    if (!m->indices.empty()) last = m;
  return last;
}

// How far under a skinned body's feet its shadow is looked for (metres).
constexpr float kBodyShadowDrop = 4.0f;

void ContextListener(bool lost) {
  if (lost) RendererContextLost();
}

}  // namespace

Renderer::Renderer() {
  Window::SetContextListener(&ContextListener);
}

Renderer::~Renderer() {
  if (Window::HasContext()) ReleaseGl();
  ForgetRenderer(this);
}

void Renderer::ReleaseGl() {
  for (LitProgram& p : lit_) p = LitProgram{};
  litReady_[0] = litReady_[1] = false;
  boundVariant_ = -1;
  skinDepth_.Reset();
  palette_.Reset();
  paletteCapacity_ = 0;
  skinRowBuffer_.Reset();
  skinRowCapacity_ = 0;
  depth_.Reset();
  sky_.Reset();
  effect_.Reset();
  emptyVao_.Reset();
  sceneFbo_.Reset();
  sceneColor_.Reset();
  sceneDepth_.Reset();
  captureFbo_.Reset();
  captureColor_.Reset();
  shadowFbo_.Reset();
  shadowDepth_.Reset();
  instanceBuffer_.Reset();
  instanceCapacity_ = 0;
  effectStream_ = RenderInternal::DynamicStream{};
  decalStream_ = RenderInternal::DynamicStream{};
  sceneW_ = sceneH_ = captureW_ = captureH_ = shadowSize_ = cascadeSize_ = 0;
  sceneDrawn_ = false;
  RenderInternal::Release2D();
  RenderInternal::DestroyGpu();
  glReady_ = false;
  programsFailed_ = false;
  warmedUp_ = false;
  warmVariants_.fill(false);
}

bool Renderer::CompileLit(int v) {
  const int shadowMode = (v >> kVariantShadowShift) & 3;
  const std::string defines = fmt::format(
      "#define LIT {}\n#define TEXTURED {}\n#define SHADOWS {}\n#define SPECULAR {}\n#define FOG {}\n"
      "#define SKINNED {}\n",
      v & kVariantLit ? 1 : 0, v & kVariantTextured ? 1 : 0, shadowMode, v & kVariantSpecular ? 1 : 0,
      v & kVariantFog ? 1 : 0, v & kVariantSkinned ? 1 : 0);
  LitProgram& lp = lit_[v];
  lp = LitProgram{};
  lp.program = Gl::CompileProgram("lit", Shaders::kLitVertex, Shaders::kLitFragment, defines.c_str());
  if (!lp.program) return false;
  const GLuint p = lp.program.Id();
  auto loc = [p](const char* name) { return glGetUniformLocation(p, name); };
  lp.uViewProj = loc("uViewProj");
  lp.uColor = loc("uColor");
  lp.uCameraPos = loc("uCameraPos");
  lp.uUvTransform = loc("uUvTransform");
  lp.uSunDir = loc("uSunDir");
  lp.uSunColor = loc("uSunColor");
  lp.uAmbientSky = loc("uAmbientSky");
  lp.uAmbientGround = loc("uAmbientGround");
  lp.uSpecular = loc("uSpecular");
  lp.uDoubleSided = loc("uDoubleSided");
  lp.uLightViewProj = loc("uLightViewProj[0]");
  lp.uShadowTexel = loc("uShadowTexel");
  lp.uEmission = loc("uEmission");
  lp.uExposure = loc("uExposure");
  lp.uFog = loc("uFog");
  lp.uFogColor = loc("uFogColor");
  lp.uShadowStrength = loc("uShadowStrength");
  lp.uCascadeSplit = loc("uCascadeSplit");
  lp.uCameraForward = loc("uCameraForward");
  lp.uShadowTexelUv = loc("uShadowTexelUv");
  lp.uShadowFade = loc("uShadowFade");
  lp.uShadowDistance = loc("uShadowDistance");
  glUseProgram(p);
  glUniform1i(loc("uTexture"), 0);
  glUniform1i(loc("uShadowMap"), 1);
  glUniform1i(loc("uPalette"), 2);
  boundVariant_ = -1;
  return true;
}

bool Renderer::EnsureLitVariants(bool fog) {
  if (litReady_[fog]) return true;
  for (int v = 0; v < kLitVariants; ++v) {
    const int shadowMode = (v >> kVariantShadowShift) & 3;
    if (shadowMode > 1 || (!(v & kVariantLit) && (shadowMode || (v & kVariantSpecular)))) continue;
    if ((v & kVariantSkinned) && (!(v & kVariantLit) || (v & kVariantTextured))) continue;
    if (((v & kVariantFog) != 0) != fog || lit_[v].program) continue;
    if (!CompileLit(v)) return false;
  }
  litReady_[fog] = true;
  return true;
}

bool Renderer::EnsurePrograms() {
  if (glReady_) {
    if (EnsureLitVariants(RenderSettings::Current().fog)) return true;
    programsFailed_ = true;
    glReady_ = false;
    return false;
  }
  if (programsFailed_) return false;
  RenderInternal::CreateGpu();
  // Every variant the scene can use is compiled here, while it loads, never on first use.
  const bool failed = !EnsureLitVariants(RenderSettings::Current().fog);
  depth_ = Gl::CompileProgram("depth", Shaders::kDepthVertex, Shaders::kDepthFragment);
  skinDepth_ = Gl::CompileProgram("skinned depth", Shaders::kSkinnedDepthVertex, Shaders::kDepthFragment);
  skinDepthViewProj_ = glGetUniformLocation(skinDepth_.Id(), "uViewProj");
  glUseProgram(skinDepth_.Id());
  glUniform1i(glGetUniformLocation(skinDepth_.Id(), "uPalette"), 2);
  sky_ = Gl::CompileProgram("sky", Shaders::kSkyVertex, Shaders::kSkyFragment);
  effect_ = Gl::CompileProgram("effect", Shaders::kEffectVertex, Shaders::kEffectFragment);
  if (failed || !depth_ || !skinDepth_ || !sky_ || !effect_) {
    programsFailed_ = true;
    return false;
  }
  depthViewProj_ = glGetUniformLocation(depth_.Id(), "uViewProj");
  const GLuint s = sky_.Id();
  skyInvViewProj_ = glGetUniformLocation(s, "uInvViewProj");
  skyCameraPos_ = glGetUniformLocation(s, "uCameraPos");
  skyTop_ = glGetUniformLocation(s, "uTop");
  skyHorizon_ = glGetUniformLocation(s, "uHorizon");
  skyGround_ = glGetUniformLocation(s, "uGround");
  skySunDir_ = glGetUniformLocation(s, "uSunDir");
  skySunColor_ = glGetUniformLocation(s, "uSunColor");
  skySunFalloff_ = glGetUniformLocation(s, "uSunFalloff");
  skyExposure_ = glGetUniformLocation(s, "uExposure");
  skyFogHorizon_ = glGetUniformLocation(s, "uFogHorizon");
  effectViewProj_ = glGetUniformLocation(effect_.Id(), "uViewProj");
  effectTexture_ = glGetUniformLocation(effect_.Id(), "uTexture");
  emptyVao_ = Gl::MakeVertexArray();
  instanceBuffer_ = Gl::MakeBuffer();
  // The effect sprites go up with the programs, so the first shot, hit or blast of a level does
  // not pay for their upload.
  RenderInternal::Gpu()->Texture(RenderInternal::ParticleAtlas().get());
  RenderInternal::Gpu()->Texture(RenderInternal::DecalAtlas().get());
  RenderInternal::Gpu()->Texture(RenderInternal::BlobTexture().get());
  RenderInternal::Upload2DTextures();
  glReady_ = true;
  return true;
}

bool Renderer::EnsureTargets(int width, int height) {
  if (Window::ContextMode() == WindowMode::Window) {
    // The window's framebuffer has the colour and depth the frame needs.
    if (sceneFbo_) {
      sceneFbo_.Reset();
      sceneColor_.Reset();
      sceneDepth_.Reset();
    }
    sceneW_ = width;
    sceneH_ = height;
    return true;
  }
  if (sceneFbo_ && sceneW_ == width && sceneH_ == height) return true;
  sceneDrawn_ = false;
  sceneFbo_ = Gl::MakeFramebuffer();
  sceneColor_ = Gl::MakeTexture();
  sceneDepth_ = Gl::MakeRenderbuffer();
  glBindTexture(GL_TEXTURE_2D, sceneColor_.Id());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_.Id());
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_.Id());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_.Id(), 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_.Id());
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log::Errorf("Render: the {} x {} scene framebuffer is incomplete", width, height);
    sceneFbo_.Reset();
    return false;
  }
  sceneW_ = width;
  sceneH_ = height;
  return true;
}

void Renderer::Collect(const Camera& camera, const Mat4& viewProj) {
  opaque_.clear();
  transparent_.clear();
  const Planes planes = FrustumPlanes(viewProj);
  const Vec3 eye = camera.GetTransform().Position();
  const float lodScale = LodScale(camera, sceneH_);
  // Objects narrower than a pixel are left out: a radius below this times the distance.
  const float tanHalf = std::tan(glm::radians(std::clamp(camera.fieldOfView, 0.01f, 179.0f)) * 0.5f);
  const float subPixel = tanHalf / static_cast<float>(std::max(sceneH_, 1));
  // Shadows fade out by the shadow distance: a thing wholly beyond it draws without the shadow work.
  const float shadowReachD = shadowsOn_ ? RenderSettings::Current().shadowDistance : -1.0f;
  for (const Placed& p : placed_) {
    MeshRenderer* r = p.renderer;
    if (r->shadowOnly) continue;
    if (!((camera.cullingMask >> r->GetGameObject().Layer()) & 1u)) continue;
    const Mat4& model = p.model;
    const Vec3 c = p.centre;
    const float radius = p.radius;
    if (!SphereVisible(planes, c, radius)) {
      ++stats.objectsCulled;
      continue;
    }
    const Material* m = r->material.get();
    const float dist = glm::length(c - eye);
    if (radius < dist * subPixel) {
      ++stats.objectsCulled;
      continue;
    }
    const Mesh* mesh = MeshAt(r->mesh.get(), dist * lodScale);
    if (!mesh) continue;
    const bool shadowed = r->receiveShadows && dist - radius < shadowReachD;
    if ((m && (m->transparent || m->color.a < 1.0f)) || r->fade < 1.0f) {
      if (r->fade <= 0.0f) continue;
      transparent_.push_back({0, dist, r, mesh, model, shadowed});
    } else {
      // Sorted by program variant, then material and mesh: few program switches, long runs.
      static const Material kDefault;
      const uint64_t variant = static_cast<uint64_t>(LitVariant(m ? m : &kDefault, shadowed));
      const uint64_t tex = m && m->texture ? m->texture->Serial() : 0;
      const uint64_t key = (variant << 58) | (static_cast<uint64_t>(m && m->doubleSided) << 57) |
                           ((tex & 0x1FFFF) << 40) | (((m ? m->Serial() : 0) & 0xFFFFF) << 20) |
                           (mesh->Serial() & 0xFFFFF);
      opaque_.push_back({key, dist, r, mesh, model, shadowed});
    }
  }
  // Each run near to far, so the depth test spares the pixels hidden behind its nearer members.
  std::sort(opaque_.begin(), opaque_.end(), [](const DrawItem& a, const DrawItem& b) {
    return a.key != b.key ? a.key < b.key : a.distance < b.distance;
  });
  std::sort(transparent_.begin(), transparent_.end(),
            [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
}

void Renderer::GatherPlacements() {
  placed_.clear();
  auto& list = RenderInternal::MeshRenderers();
  for (size_t i = 0; i < list.Size(); ++i) {
    MeshRenderer* r = list.At(i);
    if (!r->mesh || r->mesh->indices.empty()) continue;
    const Mat4& model = r->GetTransform().LocalToWorld();
    const Bounds& b = r->mesh->GetBounds();
    placed_.push_back(
        {r, model, Vec3(model * Vec4(b.center, 1.0f)), glm::length(b.extents) * MaxScale(model)});
  }
}

void Renderer::ShadowPass(const Camera& camera) {
  shadowsOn_ = false;
  Light* sun = Light::Sun();
  const RenderSettings& rs = RenderSettings::Current();
  if (!sun || sun->shadows == LightShadows::None || rs.shadowDistance <= 0) return;
  // Two square cascades side by side: the near one sharp around the player, the far one to the
  // shadow distance.
  const int size = std::clamp(rs.shadowMapSize, 256, 4096);
  if (!shadowFbo_ || shadowSize_ != size) {
    shadowFbo_ = Gl::MakeFramebuffer();
    shadowDepth_ = Gl::MakeTexture();
    glBindTexture(GL_TEXTURE_2D, shadowDepth_.Id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size / 2, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_SHORT, nullptr);
    shadowFilter_ = 0;  // set below
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_.Id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowDepth_.Id(), 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Log::Error("Render: the shadow framebuffer is incomplete; shadows are off");
      shadowFbo_.Reset();
      return;
    }
    shadowSize_ = size;
    cascadeSize_ = size / 2;
    // A new atlas holds nothing yet: the first frame clears all of it.
    drawnRect_[0] = drawnRect_[1] = {0, 0, cascadeSize_, cascadeSize_};
  }
  // Soft shadows: each pixel's one comparison is filtered between the four nearest texels (an edge
  // a texel wide, without the stair steps); hard shadows take the nearest texel.
  const GLint filter = sun->shadows == LightShadows::Hard ? GL_NEAREST : GL_LINEAR;
  if (filter != shadowFilter_) {
    glBindTexture(GL_TEXTURE_2D, shadowDepth_.Id());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    shadowFilter_ = filter;
  }

  const float nearD = std::max(camera.nearClipPlane, 0.01f);
  const float farD = std::min(rs.shadowDistance, camera.farClipPlane);
  // The near cascade covers about the first quarter, at most 20 m (the fight around the player).
  cascadeSplit_ = std::clamp(farD * 0.25f, std::min(farD, 4.0f), 20.0f);
  const Vec3 lightDir = glm::normalize(sun->GetTransform().Forward());

  stats.shadowCasters = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_.Id());
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);  // thin and open meshes cast from both sides
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  glUseProgram(depth_.Id());
  // The whole atlas clears on the renderer's fast path; a part of it is cleared by drawing over it,
  // which costs several times more per texel. Last frame's caster rectangles tell which is cheaper.
  auto area = [](const TexelRect& r) { return r.x1 > r.x0 ? int64_t{r.x1 - r.x0} * (r.y1 - r.y0) : 0; };
  atlasCleared_ = 4 * (area(drawnRect_[0]) + area(drawnRect_[1])) > int64_t{shadowSize_} * (shadowSize_ / 2);
  glDisable(GL_SCISSOR_TEST);
  if (atlasCleared_) glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  DrawCascade(0, camera, nearD, cascadeSplit_, lightDir);
  DrawCascade(1, camera, cascadeSplit_, farD, lightDir);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_POLYGON_OFFSET_FILL);
  shadowsOn_ = true;
}

void Renderer::DrawCascade(int cascade, const Camera& camera, float nearD, float farD, const Vec3& lightDir) {
  // A sphere around the slice of the view, so the map does not swim as the camera turns; its
  // centre snaps to whole texels so edges do not crawl as it moves.
  const Transform& ct = camera.GetTransform();
  const float tanV = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
  const float tanH = tanV * camera.Aspect();
  const float k = tanH * tanH + tanV * tanV;
  // The centre along the view axis that minimises the sphere through both slice ends.
  const float centreD = std::min(farD, 0.5f * (nearD + farD) * (1.0f + k));
  const float radius = std::sqrt(std::max((farD - centreD) * (farD - centreD) + farD * farD * k,
                                          (centreD - nearD) * (centreD - nearD) + nearD * nearD * k));
  const Vec3 centre = ct.Position() + ct.Forward() * centreD;
  const Vec3 up = std::fabs(lightDir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const float back = radius + 80.0f;  // casters up to 80 m beyond the sphere toward the sun
  Mat4 view = glm::lookAt(centre - lightDir * back, centre, up);
  const float texel = 2.0f * radius / static_cast<float>(cascadeSize_);
  const Vec4 lc = view * Vec4(centre, 1.0f);
  const Vec2 snapped = glm::floor(Vec2(lc) / texel) * texel;
  view = glm::translate(Mat4(1.0f), Vec3(snapped.x - lc.x, snapped.y - lc.y, 0.0f)) * view;
  const Mat4 proj = glm::ortho(-radius, radius, -radius, radius, 0.1f, back + radius);
  const Mat4 viewProj = proj * view;
  lightViewProj_[cascade] = viewProj;
  shadowTexelWorld_[cascade] = texel;
  cascadeRadius_[cascade] = radius;

  casters_.clear();
  TexelRect rect;
  const Vec3 eye = ct.Position();
  const float lodScale = LodScale(camera, sceneH_);
  const Planes planes = FrustumPlanes(viewProj);
  // A caster counts only if its shadow can fall inside this cascade's slice of the view: its
  // sphere swept away from the sun against the slice (a metre wider at both ends).
  const float fov = glm::radians(std::clamp(camera.fieldOfView, 0.01f, 179.0f));
  const Mat4 sliceProj = glm::perspective(fov, camera.Aspect(), std::max(nearD - 1.0f, 0.01f), farD + 1.0f);
  const Planes slice = FrustumPlanes(sliceProj * camera.ViewMatrix());
  const Vec3 sweep = lightDir * kShadowReach;
  for (const Placed& p : placed_) {
    MeshRenderer* r = p.renderer;
    if (!r->castShadows) continue;
    if (r->material && (r->material->transparent || r->material->color.a < 0.5f)) continue;
    if (r->fade < 1.0f) continue;
    const Mat4& model = p.model;
    const Vec3 c = p.centre;
    const float size = p.radius;
    // A caster narrower than a texel of this cascade leaves no shadow to speak of.
    if (2.0f * size < texel) continue;
    if (!SphereVisible(planes, c, size) || !SweptSphereVisible(slice, c, size, sweep)) continue;
    // Shadows show less of a shape than the shape itself: a simpler version at half the distance.
    const Mesh* mesh = MeshAt(r->mesh.get(), 2.0f * lodScale * glm::length(c - eye));
    if (!mesh) continue;
    casters_.push_back({mesh->Serial(), 0, r, mesh, model});
    AddToCasterRect(cascade, rect, c, size);
  }
  CollectSkinnedCasters(cascade, camera, nearD, farD, lightDir);
  for (const SkinItem& item : skinCasters_) {
    const Bounds b = item.renderer->WorldBounds();
    AddToCasterRect(cascade, rect, b.center, glm::length(b.extents));
  }

  // Unless the whole atlas was cleared, only what casters cover now or covered last frame is
  // cleared: everywhere else the atlas still holds the cleared depth (nothing has been drawn there
  // since), which receivers read as lit.
  const int x0 = cascade * cascadeSize_;
  TexelRect& last = drawnRect_[cascade];
  TexelRect clear = rect;
  if (atlasCleared_) {
    clear = {};
  } else if (last.x1 > last.x0) {
    if (clear.x1 <= clear.x0) clear = last;
    clear = {std::min(clear.x0, last.x0), std::min(clear.y0, last.y0), std::max(clear.x1, last.x1),
             std::max(clear.y1, last.y1)};
  }
  last = rect;
  if (clear.x1 > clear.x0) {
    glScissor(x0 + clear.x0, clear.y0, clear.x1 - clear.x0, clear.y1 - clear.y0);
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  if (rect.x1 <= rect.x0) return;
  glScissor(x0 + rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
  glViewport(x0, 0, cascadeSize_, cascadeSize_);
  stats.shadowCasters += static_cast<int>(casters_.size() + skinCasters_.size());
  DrawSkinnedCasters(cascade);
  if (casters_.empty()) return;
  std::sort(casters_.begin(), casters_.end(),
            [](const DrawItem& a, const DrawItem& b) { return a.key < b.key; });
  glUniformMatrix4fv(depthViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
  UploadInstances(casters_);
  for (size_t i = 0; i < casters_.size();) {
    const Mesh* mesh = casters_[i].mesh;
    size_t j = i + 1;
    while (j < casters_.size() && casters_[j].mesh == mesh) ++j;
    const auto& g = RenderInternal::Gpu()->Mesh(*mesh);
    glBindVertexArray(g.vao.Id());
    BindInstances(i);
    glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(j - i));
    ++stats.drawCalls;
    stats.triangles += static_cast<uint64_t>(g.indexCount / 3) * (j - i);
    i = j;
  }
}

void Renderer::AddToCasterRect(int cascade, TexelRect& rect, const Vec3& centre, float radius) const {
  // The cascade is an orthographic square `cascadeRadius_` metres across each half: a sphere lands
  // in it as a disc of the same radius. A texel of margin on each side covers the filter's reach.
  const Vec4 p = lightViewProj_[cascade] * Vec4(centre, 1.0f);
  const float half = 0.5f * static_cast<float>(cascadeSize_);
  const float r = radius / cascadeRadius_[cascade] * half + 1.0f;
  const float cx = (p.x + 1.0f) * half, cy = (p.y + 1.0f) * half;
  auto clampTexel = [this](float v) { return std::clamp(static_cast<int>(v), 0, cascadeSize_); };
  const int x0 = clampTexel(std::floor(cx - r)), x1 = clampTexel(std::ceil(cx + r));
  const int y0 = clampTexel(std::floor(cy - r)), y1 = clampTexel(std::ceil(cy + r));
  if (x1 <= x0 || y1 <= y0) return;
  if (rect.x1 <= rect.x0) {
    rect = {x0, y0, x1, y1};
    return;
  }
  rect = {std::min(rect.x0, x0), std::min(rect.y0, y0), std::max(rect.x1, x1), std::max(rect.y1, y1)};
}

void Renderer::UploadInstances(const std::vector<DrawItem>& items) {
  instances_.resize(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    // The placement's three rows (the last row of an affine matrix is always 0 0 0 1).
    const Mat4& m = items[i].model;
    float* row = instances_[i].rows;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) row[r * 4 + c] = m[c][r];
    const Color& t = items[i].renderer->tint;
    instances_[i].tint[0] = t.r;
    instances_[i].tint[1] = t.g;
    instances_[i].tint[2] = t.b;
    instances_[i].tint[3] = t.a;
  }
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.Id());
  const size_t bytes = instances_.size() * sizeof(Instance);
  if (bytes > instanceCapacity_) instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
  // A fresh store each time: the draws of the previous upload may still be reading the old one.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances_.data());
}

void Renderer::BindInstances(size_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.Id());
  const auto stride = static_cast<GLsizei>(sizeof(Instance));
  const size_t base = first * sizeof(Instance);
  for (GLuint r = 0; r < 3; ++r) {
    glEnableVertexAttribArray(4 + r);
    glVertexAttribPointer(4 + r, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + r * 4 * sizeof(float)));
    glVertexAttribDivisor(4 + r, 1);
  }
  glEnableVertexAttribArray(7);
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(base + offsetof(Instance, tint)));
  glVertexAttribDivisor(7, 1);
}

void Renderer::ClearInstanceAttributes() {
  for (GLuint r = 0; r < 3; ++r)
    glVertexAttrib4f(4 + r, r == 0 ? 1.0f : 0.0f, r == 1 ? 1.0f : 0.0f, r == 2 ? 1.0f : 0.0f, 0.0f);
  glVertexAttrib4f(7, 1, 1, 1, 1);
}

void Renderer::DrawSky(const Camera& camera, const Mat4& viewProj) {
  const RenderSettings& rs = RenderSettings::Current();
  Light* sun = Light::Sun();
  glUseProgram(sky_.Id());
  const Mat4 inv = glm::inverse(viewProj);
  glUniformMatrix4fv(skyInvViewProj_, 1, GL_FALSE, glm::value_ptr(inv));
  const Vec3 eye = camera.GetTransform().Position();
  glUniform3fv(skyCameraPos_, 1, glm::value_ptr(eye));
  glUniform3fv(skyTop_, 1, glm::value_ptr(Linear(rs.skyTop)));
  glUniform3fv(skyHorizon_, 1, glm::value_ptr(Linear(rs.skyHorizon)));
  glUniform3fv(skyGround_, 1, glm::value_ptr(Linear(rs.skyGround)));
  const Vec3 toSun = sun ? -glm::normalize(sun->GetTransform().Forward()) : Vec3(0, 1, 0);
  glUniform3fv(skySunDir_, 1, glm::value_ptr(toSun));
  const Vec3 sunColor = sun && rs.sunDiscSize > 0 ? Linear(sun->color) * sun->intensity : Vec3(0);
  glUniform3fv(skySunColor_, 1, glm::value_ptr(sunColor));
  // pow(cos, n) is close to 2^(n log2(e) (cos - 1)) near the sun.
  const float disc = 600.0f / std::max(rs.sunDiscSize, 0.01f) * 1.44269504f;
  glUniform2f(skySunFalloff_, disc, 12.0f * 1.44269504f);
  glUniform1f(skyExposure_, rs.exposure);
  const Vec3 fog = Linear(rs.fogColor);
  glUniform4f(skyFogHorizon_, fog.r, fog.g, fog.b, rs.fog ? 1.0f : 0.0f);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glBindVertexArray(emptyVao_.Id());
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  ++stats.drawCalls;
}

void Renderer::SetFrameUniforms(const Camera& camera, const Mat4& viewProj) {
  const RenderSettings& rs = RenderSettings::Current();
  Light* sun = Light::Sun();
  FrameUniforms& f = frame_;
  f.viewProj = viewProj;
  f.cameraPos = camera.GetTransform().Position();
  f.cameraForward = camera.GetTransform().Forward();
  f.sunDir = sun ? -glm::normalize(sun->GetTransform().Forward()) : Vec3(0, 1, 0);
  f.sunColor = sun ? Linear(sun->color) * sun->intensity : Vec3(0);
  f.ambientSky = Linear(rs.ambientSky) * rs.ambientIntensity;
  f.ambientGround = Linear(rs.ambientGround) * rs.ambientIntensity;
  f.fogColor = Linear(rs.fogColor);
  // Every fog mode as one expression: clamp(a d + b, 0, 1) * 2^-(k1 d + k2 d^2).
  constexpr float kLog2E = 1.44269504f;
  const float density = std::max(rs.fogDensity, 0.0f);
  if (rs.fogMode == FogMode::Linear) {
    const float span = std::max(rs.fogEnd - rs.fogStart, 0.001f);
    f.fog = {-1.0f / span, rs.fogEnd / span, 0, 0};
  } else if (rs.fogMode == FogMode::Exponential) {
    f.fog = {0, 1, density * kLog2E, 0};
  } else {
    f.fog = {0, 1, 0, density * density * kLog2E};
  }
  f.exposure = rs.exposure;
  f.shadowStrength = sun ? std::clamp(sun->shadowStrength, 0.0f, 1.0f) : 0.0f;
  f.shadowDistance = rs.shadowDistance;
  f.shadowFade = std::max(1.0f, rs.shadowDistance * 0.15f);
  ++frameStamp_;
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowsOn_ ? shadowDepth_.Id() : 0);
  glActiveTexture(GL_TEXTURE0);
  boundMaterial_ = nullptr;
  boundVariant_ = -1;
  boundVao_ = 0;
  boundTexture_ = 0;
}

int Renderer::LitVariant(const Material* m, bool receiveShadows) const {
  int v = 0;
  if (m->texture) v |= kVariantTextured;
  if (RenderSettings::Current().fog) v |= kVariantFog;
  if (!m->lit) return v;
  v |= kVariantLit;
  // Strong highlights (metal, glass, paint) are worked out per pixel; faint ones per vertex.
  if (m->specular >= 0.3f) v |= kVariantSpecular;
  const Light* sun = Light::Sun();
  if (shadowsOn_ && receiveShadows && sun) v |= 1 << kVariantShadowShift;
  return v;
}

void Renderer::UseLit(int variant) {
  if (variant == boundVariant_) return;
  LitProgram& p = lit_[variant];
  glUseProgram(p.program.Id());
  boundVariant_ = variant;
  boundMaterial_ = nullptr;
  if (p.frameStamp == frameStamp_) return;
  p.frameStamp = frameStamp_;
  const FrameUniforms& f = frame_;
  glUniformMatrix4fv(p.uViewProj, 1, GL_FALSE, glm::value_ptr(f.viewProj));
  glUniform3fv(p.uCameraPos, 1, glm::value_ptr(f.cameraPos));
  glUniform3fv(p.uSunDir, 1, glm::value_ptr(f.sunDir));
  glUniform3fv(p.uSunColor, 1, glm::value_ptr(f.sunColor));
  glUniform3fv(p.uAmbientSky, 1, glm::value_ptr(f.ambientSky));
  glUniform3fv(p.uAmbientGround, 1, glm::value_ptr(f.ambientGround));
  glUniform1f(p.uExposure, f.exposure);
  glUniform4fv(p.uFog, 1, glm::value_ptr(f.fog));
  glUniform3fv(p.uFogColor, 1, glm::value_ptr(f.fogColor));
  if (!((variant >> kVariantShadowShift) & 3)) return;
  glUniformMatrix4fv(p.uLightViewProj, 2, GL_FALSE, glm::value_ptr(lightViewProj_[0]));
  glUniform2f(p.uShadowTexel, shadowTexelWorld_[0], shadowTexelWorld_[1]);
  glUniform1f(p.uShadowStrength, f.shadowStrength);
  glUniform1f(p.uCascadeSplit, cascadeSplit_);
  glUniform3fv(p.uCameraForward, 1, glm::value_ptr(f.cameraForward));
  glUniform2f(p.uShadowTexelUv, 1.0f / static_cast<float>(std::max(shadowSize_, 1)),
              2.0f / static_cast<float>(std::max(shadowSize_, 1)));
  glUniform1f(p.uShadowFade, f.shadowFade);
  glUniform1f(p.uShadowDistance, f.shadowDistance);
}

void Renderer::BindMaterial(const Material* m, bool receiveShadows, bool skinned) {
  static const Material kDefault;
  if (!m) m = &kDefault;
  const int variant = LitVariant(m, receiveShadows);
  UseLit(skinned ? ((variant | kVariantLit) & ~kVariantTextured) | kVariantSkinned : variant);
  if (m == boundMaterial_) return;
  boundMaterial_ = m;
  const LitProgram& p = lit_[boundVariant_];
  const Vec3 color = Linear(m->color), emission = Linear(m->emission);
  glUniform4f(p.uColor, color.r, color.g, color.b, m->color.a);
  glUniform3f(p.uEmission, emission.r, emission.g, emission.b);
  glUniform4f(p.uUvTransform, m->textureScale.x, m->textureScale.y, m->textureOffset.x, m->textureOffset.y);
  glUniform2f(p.uSpecular, std::clamp(m->specular, 0.0f, 1.0f), std::clamp(m->smoothness, 0.0f, 1.0f));
  glUniform1f(p.uDoubleSided, m->doubleSided ? 1.0f : 0.0f);
  const GLuint tex = RenderInternal::Gpu()->Texture(m->texture.get());
  if (tex != boundTexture_) {
    glBindTexture(GL_TEXTURE_2D, tex);
    boundTexture_ = tex;
  }
  if (m->doubleSided) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
  }
}

void Renderer::DrawItems(std::vector<DrawItem>& items, bool transparent) {
  if (items.empty()) return;
  if (transparent) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);  // faded renderers meet the depth they laid themselves
  }
  UploadInstances(items);
  for (size_t i = 0; i < items.size();) {
    MeshRenderer* r = items[i].renderer;
    // Opaque items come sorted by material and mesh: a run of one pair is one instanced draw.
    // Transparent ones keep their far-to-near order and draw one by one.
    size_t j = i + 1;
    if (!transparent)
      while (j < items.size() && items[j].mesh == items[i].mesh &&
             items[j].renderer->material == r->material && items[j].shadowed == items[i].shadowed)
        ++j;
    BindMaterial(r->material.get(), items[i].shadowed);
    if (r->fade < 1.0f) {
      // The material's colour with this renderer's opacity; the next item binds its own again.
      const Material* m = r->material.get();
      const Vec3 c = m ? Linear(m->color) : Vec3(1);
      glUniform4f(lit_[boundVariant_].uColor, c.r, c.g, c.b,
                  (m ? m->color.a : 1.0f) * std::max(r->fade, 0.0f));
      boundMaterial_ = nullptr;
    }
    const auto& g = RenderInternal::Gpu()->Mesh(*items[i].mesh);
    glBindVertexArray(g.vao.Id());
    boundVao_ = g.vao.Id();
    BindInstances(i);
    const auto count = static_cast<GLsizei>(j - i);
    glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, count);
    ++stats.drawCalls;
    stats.objectsDrawn += count;
    stats.triangles += static_cast<uint64_t>(g.indexCount / 3) * static_cast<uint64_t>(count);
    i = j;
  }
  if (transparent) {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
  }
}

void Renderer::DrawFadedDepth() {
  bool any = !skinFaded_.empty();
  for (const DrawItem& item : transparent_) any = any || item.renderer->fade < 1.0f;
  if (!any) return;
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  UploadInstances(transparent_);
  for (size_t i = 0; i < transparent_.size(); ++i) {
    const DrawItem& item = transparent_[i];
    const Material* m = item.renderer->material.get();
    // Only faded renderers of solid materials: glass and other see-through materials lay no depth.
    if (item.renderer->fade >= 1.0f || (m && (m->transparent || m->color.a < 1.0f))) continue;
    BindMaterial(m, item.shadowed);  // the colour pass's own program, so both passes meet the same depth
    const auto& g = RenderInternal::Gpu()->Mesh(*item.mesh);
    glBindVertexArray(g.vao.Id());
    boundVao_ = g.vao.Id();
    BindInstances(i);
    glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, 1);
    ++stats.drawCalls;
  }
  if (!skinFaded_.empty()) UploadSkinRows(skinFaded_);
  for (size_t i = 0; i < skinFaded_.size(); ++i) {
    BindMaterial(skinFaded_[i].renderer->material.get(), skinFaded_[i].renderer->receiveShadows, true);
    DrawSkinnedRun(skinFaded_, i, 1);
    stats.objectsDrawn -= 1;  // the colour pass counts it
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

bool Renderer::DrawFrame(int width, int height) {
  if (!EnsurePrograms() || !EnsureTargets(width, height)) return false;
  stats.drawCalls = stats.objectsDrawn = stats.objectsCulled = stats.shadowCasters = stats.particles = 0;
  stats.triangles = stats.shadowTriangles = 0;
  stats.shadowDrawCalls = 0;
  Camera::AllCameras(cameras_);
  Camera* main = Camera::Main();
  UploadPalettes();
  GatherPlacements();
  if (main) ShadowPass(*main);
  stats.shadowDrawCalls = stats.drawCalls;
  stats.shadowTriangles = stats.triangles;

  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_.Id());
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  for (Camera* camera : cameras_) {
    const Mat4 viewProj = camera->ViewProjectionMatrix();
    if (camera->clearFlags == CameraClear::SolidColor) {
      const Color& c = camera->backgroundColor;
      glClearColor(c.r, c.g, c.b, c.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
      glClear(GL_DEPTH_BUFFER_BIT);
    }
    Collect(*camera, viewProj);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    SetFrameUniforms(*camera, viewProj);
    // The characters first: the ground and walls behind them then fail the depth test before
    // they are shaded.
    CollectSkinned(*camera, viewProj);
    DrawSkinned(false);
    DrawItems(opaque_, false);
    if (camera->clearFlags == CameraClear::Sky) DrawSky(*camera, viewProj);
    SetFrameUniforms(*camera, viewProj);
    DrawDecals(*camera);
    DrawFadedDepth();
    DrawItems(transparent_, true);
    DrawSkinned(true);
    DrawEffects(*camera, viewProj);
  }
  glDisable(GL_CULL_FACE);
  glBindVertexArray(0);
  stats.drawCalls += RenderInternal::Draw2D(width, height);
  ++stats.framesDrawn;
  sceneDrawn_ = true;
  return true;
}

bool Renderer::ReadBack(std::vector<uint8_t>& rgba, int& width, int& height, std::string* error) {
  const int lw = Screen::Width(), lh = Screen::Height();
  if (!sceneDrawn_) {
    if (error) *error = "nothing has been drawn";
    return false;
  }
  GLuint source = sceneFbo_.Id();  // 0: the window's back buffer, before it is shown
  if (sceneW_ != lw || sceneH_ != lh) {
    // A high-DPI window draws more pixels than the logical screen: scale down for the picture.
    if (!captureFbo_ || captureW_ != lw || captureH_ != lh) {
      captureFbo_ = Gl::MakeFramebuffer();
      captureColor_ = Gl::MakeTexture();
      glBindTexture(GL_TEXTURE_2D, captureColor_.Id());
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, lw, lh, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      glBindFramebuffer(GL_FRAMEBUFFER, captureFbo_.Id());
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, captureColor_.Id(), 0);
      captureW_ = lw;
      captureH_ = lh;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_.Id());
    glReadBuffer(sceneFbo_ ? GL_COLOR_ATTACHMENT0 : GL_BACK);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, captureFbo_.Id());
    glBlitFramebuffer(0, 0, sceneW_, sceneH_, 0, 0, lw, lh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    source = captureFbo_.Id();
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
  glReadBuffer(source ? GL_COLOR_ATTACHMENT0 : GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  const size_t row = static_cast<size_t>(lw) * 4;
  readScratch_.resize(row * static_cast<size_t>(lh));
  glReadPixels(0, 0, lw, lh, GL_RGBA, GL_UNSIGNED_BYTE, readScratch_.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  rgba.resize(readScratch_.size());
  for (int y = 0; y < lh; ++y)  // GL rows start at the bottom
    std::copy_n(&readScratch_[static_cast<size_t>(lh - 1 - y) * row], row,
                &rgba[static_cast<size_t>(y) * row]);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // pictures are opaque
  width = lw;
  height = lh;
  return true;
}

// --- Skinned meshes --------------------------------------------------------------------------

void Renderer::UploadPalettes() {
  static_assert(kPaletteWidth >= 1 + SkinnedMeshRenderer::MaxBones * SkinnedMeshRenderer::VectorsPerBone);
  auto& list = RenderInternal::SkinnedMeshRenderers();
  paletteTexels_.clear();
  paletteRowOf_.assign(list.Size(), -1);
  int rows = 0;
  // A body made when first drawn is made here once a camera may see it or its shadow.
  const Camera* main = Camera::Main();
  const float shadowReach = RenderSettings::Current().shadowDistance + kShadowReach;
  auto mayDraw = [&](const SkinnedMeshRenderer& r) {
    const Bounds b = r.WorldBounds();
    const float radius = glm::length(b.extents);
    if (main && glm::length(b.center - main->GetTransform().Position()) < shadowReach + radius) return true;
    for (const Camera* camera : cameras_)
      if (SphereVisible(FrustumPlanes(camera->ViewProjectionMatrix()), b.center, radius)) return true;
    return false;
  };
  for (size_t i = 0; i < list.Size(); ++i) {
    const SkinnedMeshRenderer* r = list.At(i);
    if (r->fade <= 0.0f || (!r->mesh && (!r->makeMesh || !mayDraw(*r)))) continue;
    if (!r->GetMesh() || !r->mesh->IsSkinned()) continue;
    const size_t start = paletteTexels_.size();
    paletteTexels_.emplace_back(r->tint.r, r->tint.g, r->tint.b, r->tint.a);
    if (!r->Palette(paletteTexels_)) {
      paletteTexels_.resize(start);
      continue;
    }
    paletteTexels_.resize(start + kPaletteWidth, Vec4(0));
    paletteRowOf_[i] = rows++;
  }
  if (rows == 0) return;
  glActiveTexture(GL_TEXTURE2);
  if (!palette_ || rows > paletteCapacity_) {
    paletteCapacity_ = std::max({rows, paletteCapacity_ * 2, 16});
    palette_ = Gl::MakeTexture();
    glBindTexture(GL_TEXTURE_2D, palette_.Id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kPaletteWidth, paletteCapacity_, 0, GL_RGBA, GL_FLOAT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  } else {
    glBindTexture(GL_TEXTURE_2D, palette_.Id());
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kPaletteWidth, rows, GL_RGBA, GL_FLOAT, paletteTexels_.data());
  glActiveTexture(GL_TEXTURE0);
}

namespace {

// The version of a skinned renderer's mesh to draw: one bent by the same bones as the mesh.
const Mesh* SkinnedVersion(const SkinnedMeshRenderer& r, const Mesh* mesh) {
  return mesh && mesh->IsSkinned() && mesh->bindPoses.size() == r.mesh->bindPoses.size() ? mesh : nullptr;
}

// Opaque skinned items in runs of one mesh and material (and shadow setting).
bool SkinRunOrder(const SkinnedMeshRenderer* ra, const Mesh* ma, const SkinnedMeshRenderer* rb,
                  const Mesh* mb) {
  if (ma->Serial() != mb->Serial()) return ma->Serial() < mb->Serial();
  const Material* a = ra->material.get();
  const Material* b = rb->material.get();
  if (a != b) return std::less<const Material*>()(a, b);
  return ra->receiveShadows < rb->receiveShadows;
}

}  // namespace

void Renderer::CollectSkinned(const Camera& camera, const Mat4& viewProj) {
  skinOpaque_.clear();
  skinFaded_.clear();
  const Planes planes = FrustumPlanes(viewProj);
  const Vec3 eye = camera.GetTransform().Position();
  const float lodScale = LodScale(camera, sceneH_);
  auto& list = RenderInternal::SkinnedMeshRenderers();
  for (size_t i = 0; i < list.Size() && i < paletteRowOf_.size(); ++i) {
    SkinnedMeshRenderer* r = list.At(i);
    if (paletteRowOf_[i] < 0) continue;
    if (!((camera.cullingMask >> r->GetGameObject().Layer()) & 1u)) continue;
    const Bounds b = r->WorldBounds();
    if (!SphereVisible(planes, b.center, glm::length(b.extents))) {
      ++stats.objectsCulled;
      continue;
    }
    const float dist = glm::length(b.center - eye);
    const Mesh* mesh = SkinnedVersion(*r, MeshAt(r->mesh.get(), dist * lodScale));
    if (!mesh) continue;
    const SkinItem item{r, mesh, dist, static_cast<float>(paletteRowOf_[i])};
    const Material* m = r->material.get();
    if ((m && (m->transparent || m->color.a < 1.0f)) || r->fade < 1.0f)
      skinFaded_.push_back(item);
    else
      skinOpaque_.push_back(item);
  }
  std::sort(skinOpaque_.begin(), skinOpaque_.end(), [](const SkinItem& a, const SkinItem& b) {
    return SkinRunOrder(a.renderer, a.mesh, b.renderer, b.mesh);
  });
  std::sort(skinFaded_.begin(), skinFaded_.end(),
            [](const SkinItem& a, const SkinItem& b) { return a.distance > b.distance; });
}

void Renderer::UploadSkinRows(const std::vector<SkinItem>& items) {
  skinRows_.resize(items.size());
  for (size_t i = 0; i < items.size(); ++i) skinRows_[i] = items[i].row;
  if (!skinRowBuffer_) skinRowBuffer_ = Gl::MakeBuffer();
  glBindBuffer(GL_ARRAY_BUFFER, skinRowBuffer_.Id());
  const size_t bytes = skinRows_.size() * sizeof(float);
  if (bytes > skinRowCapacity_) skinRowCapacity_ = std::max(bytes, skinRowCapacity_ * 2);
  // A fresh store each time, as for the instance buffer: earlier draws may still read the old one.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skinRowCapacity_), nullptr, GL_STREAM_DRAW);
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), skinRows_.data());
}

void Renderer::DrawSkinnedRun(const std::vector<SkinItem>& items, size_t first, size_t count) {
  const auto& g = RenderInternal::Gpu()->Mesh(*items[first].mesh);
  glBindVertexArray(g.vao.Id());
  boundVao_ = g.vao.Id();
  glBindBuffer(GL_ARRAY_BUFFER, skinRowBuffer_.Id());
  glEnableVertexAttribArray(10);
  glVertexAttribPointer(10, 1, GL_FLOAT, GL_FALSE, sizeof(float),
                        reinterpret_cast<void*>(first * sizeof(float)));
  glVertexAttribDivisor(10, 1);
  glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
  ++stats.drawCalls;
  stats.objectsDrawn += static_cast<int>(count);
  stats.triangles += static_cast<uint64_t>(g.indexCount / 3) * count;
}

void Renderer::DrawSkinned(bool faded) {
  std::vector<SkinItem>& items = faded ? skinFaded_ : skinOpaque_;
  if (items.empty()) return;
  UploadSkinRows(items);
  for (size_t i = 0; i < items.size();) {
    const SkinnedMeshRenderer* r = items[i].renderer;
    const Material* m = r->material.get();
    size_t j = i + 1;
    if (!faded)
      while (j < items.size() && !SkinRunOrder(r, items[i].mesh, items[j].renderer, items[j].mesh)) ++j;
    BindMaterial(m, r->receiveShadows, true);
    const LitProgram& p = lit_[boundVariant_];
    if (faded) {
      // The colour at the depth DrawFadedDepth laid, so only the nearest surface blends.
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      glDepthFunc(GL_LEQUAL);
      const Vec3 c = m ? Linear(m->color) : Vec3(1);
      glUniform4f(p.uColor, c.r, c.g, c.b, (m ? m->color.a : 1.0f) * std::clamp(r->fade, 0.0f, 1.0f));
      boundMaterial_ = nullptr;
    }
    DrawSkinnedRun(items, i, j - i);
    if (faded) {
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
      glDepthFunc(GL_LESS);
    }
    i = j;
  }
}

void Renderer::CollectSkinnedCasters(int cascade, const Camera& camera, float nearD, float farD,
                                     const Vec3& lightDir) {
  skinCasters_.clear();
  const Mat4& viewProj = lightViewProj_[cascade];
  const Planes planes = FrustumPlanes(viewProj);
  const Vec3 eye = camera.GetTransform().Position();
  const float lodScale = LodScale(camera, sceneH_);
  // As for still casters: a character counts only where its shadow can fall inside this cascade's
  // slice of the view, so one standing in the distance is not skinned again for the near cascade.
  const float fov = glm::radians(std::clamp(camera.fieldOfView, 0.01f, 179.0f));
  const Mat4 sliceProj = glm::perspective(fov, camera.Aspect(), std::max(nearD - 1.0f, 0.01f), farD + 1.0f);
  const Planes slice = FrustumPlanes(sliceProj * camera.ViewMatrix());
  const float texel = shadowTexelWorld_[cascade];
  // A body's shadow falls on what it stands on or near below it: it is looked for only down to a
  // few metres under its feet (a whole shadow reach would carry it deep under the ground, into the
  // near cascade's slice below the view, for every character in the distance).
  const float descent = std::max(-lightDir.y, 0.2f);
  auto& list = RenderInternal::SkinnedMeshRenderers();
  for (size_t i = 0; i < list.Size() && i < paletteRowOf_.size(); ++i) {
    SkinnedMeshRenderer* r = list.At(i);
    if (paletteRowOf_[i] < 0 || !r->castShadows || r->fade < 1.0f) continue;
    if (r->material && (r->material->transparent || r->material->color.a < 0.5f)) continue;
    const Bounds b = r->WorldBounds();
    const float size = glm::length(b.extents);
    if (2.0f * size < texel) continue;
    const Vec3 sweep = lightDir * ((2.0f * b.extents.y + kBodyShadowDrop) / descent);
    if (!SphereVisible(planes, b.center, size) || !SweptSphereVisible(slice, b.center, size, sweep)) continue;
    // Shadows show less of a body than the body itself: never its finest version, in the near
    // cascade the version for twice the distance, in the far one (texels a decimetre or more
    // across) the simplest.
    const Mesh* mesh = cascade == 0 ? MeshAt(r->mesh.get(), 2.0f * lodScale * glm::length(b.center - eye))
                                    : SimplestMesh(r->mesh.get());
    if (mesh == r->mesh.get() && mesh->simpler && !mesh->simpler->indices.empty()) mesh = mesh->simpler.get();
    mesh = SkinnedVersion(*r, mesh);
    if (!mesh) continue;
    skinCasters_.push_back({r, mesh, 0, static_cast<float>(paletteRowOf_[i])});
  }
}

void Renderer::DrawSkinnedCasters(int cascade) {
  if (skinCasters_.empty()) return;
  std::sort(skinCasters_.begin(), skinCasters_.end(),
            [](const SkinItem& a, const SkinItem& b) { return a.mesh->Serial() < b.mesh->Serial(); });
  glUseProgram(skinDepth_.Id());
  glUniformMatrix4fv(skinDepthViewProj_, 1, GL_FALSE, glm::value_ptr(lightViewProj_[cascade]));
  UploadSkinRows(skinCasters_);
  // Characters are closed surfaces: the faces turned toward the sun are the nearest to it wherever
  // a body casts, so the faces turned away (half the triangles) are left out of the map.
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  const int drawnBefore = stats.objectsDrawn;
  for (size_t i = 0; i < skinCasters_.size();) {
    size_t j = i + 1;
    while (j < skinCasters_.size() && skinCasters_[j].mesh == skinCasters_[i].mesh) ++j;
    DrawSkinnedRun(skinCasters_, i, j - i);
    i = j;
  }
  stats.objectsDrawn = drawnBefore;  // casters are counted apart
  glDisable(GL_CULL_FACE);
  glUseProgram(depth_.Id());
}

}  // namespace Engine
