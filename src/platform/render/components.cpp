// Registration of the render components, the lighting environment and material identity.
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/contact_shadow.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/registry.h"
#include "platform/render/render_internal.h"

#include <algorithm>
#include <atomic>

namespace Engine {
namespace RenderInternal {

// Hands out process-wide numbers starting at 1. The atomic increment keeps them distinct when
// several threads ask at once.
uint64_t NextSerial() {
  // Meshes are also made on worker threads (bodies meshed while a scene loads).
  static std::atomic<uint64_t> next{0};
  return ++next;
}

// This registry and the ones below are function-local statics, built on first call, so callers do
// not depend on the initialization order of globals.
Registry<Camera>& Cameras() {
  static Registry<Camera> r;
  return r;
}
Registry<MeshRenderer>& MeshRenderers() {
  static Registry<MeshRenderer> r;
  return r;
}
Registry<ParticleSystem>& ParticleSystems() {
  static Registry<ParticleSystem> r;
  return r;
}
Registry<LineRenderer>& LineRenderers() {
  static Registry<LineRenderer> r;
  return r;
}
Registry<WorldBar>& WorldBars() {
  static Registry<WorldBar> r;
  return r;
}
Registry<ContactShadow>& ContactShadows() {
  static Registry<ContactShadow> r;
  return r;
}
// Kept in the order the lights were enabled, which Sun relies on.
std::vector<Light*>& Lights() {
  static std::vector<Light*> list;
  return list;
}

}  // namespace RenderInternal

using namespace RenderInternal;

Material::Material() : serial_(NextSerial()) {}
Material::Material(Color c, TexturePtr tex) : color(c), texture(std::move(tex)), serial_(NextSerial()) {}
// A copy shares the texture but takes its own serial, so it counts as a different material. Fields
// are listed by hand: a new one must be added here, or copies silently get its default.
Material::Material(const Material& o)
    : color(o.color),
      texture(o.texture),
      textureOffset(o.textureOffset),
      textureScale(o.textureScale),
      lit(o.lit),
      transparent(o.transparent),
      doubleSided(o.doubleSided),
      emission(o.emission),
      specular(o.specular),
      smoothness(o.smoothness),
      serial_(NextSerial()) {}

// slot_ records the component's place in the registry. Remove receives only that slot, so nothing
// else should write to it. The other registered components here work the same way.
void MeshRenderer::OnEnable() {
  MeshRenderers().Add(this, &slot_);
}
void MeshRenderer::OnDisable() {
  MeshRenderers().Remove(&slot_);
}
void MeshRenderer::OnDestroy() {
  MeshRenderers().Remove(&slot_);
}

Bounds MeshRenderer::WorldBounds() const {
  if (!mesh) return {GetTransform().Position(), Vec3(0)};
  const Mat4 m = GetTransform().LocalToWorld();
  const Bounds& b = mesh->GetBounds();
  // The world box of a turned box: centre moved, extents through the absolute matrix.
  const Vec3 c = Vec3(m * Vec4(b.center, 1.0f));
  // Absolute columns add up each axis's largest reach, and negative scale still gives positive
  // extents. Half extents (1, 2, 3) turned 90 degrees about y become (3, 2, 1).
  const Mat3 a(glm::abs(Vec3(m[0])), glm::abs(Vec3(m[1])), glm::abs(Vec3(m[2])));
  return {c, a * b.extents};
}

void LineRenderer::OnEnable() {
  LineRenderers().Add(this, &slot_);
}
void LineRenderer::OnDisable() {
  LineRenderers().Remove(&slot_);
}
void LineRenderer::OnDestroy() {
  LineRenderers().Remove(&slot_);
}

void WorldBar::OnEnable() {
  WorldBars().Add(this, &slot_);
}
void WorldBar::OnDisable() {
  WorldBars().Remove(&slot_);
}
void WorldBar::OnDestroy() {
  WorldBars().Remove(&slot_);
}

void ContactShadow::OnEnable() {
  ContactShadows().Add(this, &slot_);
}
void ContactShadow::OnDisable() {
  ContactShadows().Remove(&slot_);
}
void ContactShadow::OnDestroy() {
  ContactShadows().Remove(&slot_);
}

void Light::OnEnable() {
  // The flag keeps a light from being listed twice if it is enabled again without a disable
  // between.
  if (!registered_) Lights().push_back(this);
  registered_ = true;
}
void Light::OnDisable() {
  auto& l = Lights();
  // Erasing keeps the order of the remaining lights and does nothing if this one is absent, so
  // OnDestroy can call it after a disable.
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
  registered_ = false;
}
void Light::OnDestroy() {
  OnDisable();
}
// The light enabled longest without a break, or null when there is none. Disabling it passes the
// role to the next in the list, and enabling it again puts it at the back.
Light* Light::Sun() {
  return Lights().empty() ? nullptr : Lights().front();
}

RenderSettings& RenderSettings::Current() {
  static RenderSettings settings;
  return settings;
}
// Assigns defaults into the same object, so references obtained from Current stay valid and see
// the reset values.
void RenderSettings::Reset() {
  Current() = RenderSettings{};
}

}  // namespace Engine
