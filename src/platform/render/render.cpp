// Installation, the per-frame Render hook (continuous drawing with a window or offscreen context,
// on-demand drawing headless) and screenshots written as PNG.
#include "platform/render/render.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/decals.h"
#include "platform/render/gpu.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/png_file.h"
#include "platform/render/render2d_internal.h"
#include "platform/render/render_internal.h"
#include "platform/render/renderer.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/window/screen.h"
#include "platform/window/window.h"

#include <stb_image_write.h>

#include <filesystem>
#include <memory>

namespace Engine {

namespace {
// Chooses the renderer that serves a call and decides when a frame is drawn. Install gives a
// renderer to the runtime and keeps a plain pointer to it; before that, Current makes a standalone
// one so captures work without a running game. Render draws when a window or offscreen context is
// open or a requested screenshot is due, reads the shot back and then presents. CaptureNow and
// ReadFrame draw at once through the same DrawNow. When a scene loads, Prepare uploads its meshes
// and textures ahead of play.
Renderer* gInstalled = nullptr;
Runtime* gRuntime = nullptr;
int gListener = -1;  // the installed renderer's scene-loaded listener in its runtime
// Serves captures before Install (tools, tests); a plain pointer so nothing GL runs at exit.
Renderer* gStandalone = nullptr;

Renderer& Current() {
  if (gInstalled) return *gInstalled;
  if (!gStandalone) gStandalone = new Renderer();
  return *gStandalone;
}

// Draws the frame (into the window, or the scene framebuffer offscreen) at the size the output needs.
bool DrawNow(Renderer& r, std::string* error) {
  if (!Window::EnsureContext(error)) return false;
  int w = Screen::Width(), h = Screen::Height();
  // The window's drawable area can differ in pixels from the screen size, as on high-density
  // displays.
  if (Window::Mode() == WindowMode::Window && Window::DrawableWidth() > 0) {
    w = Window::DrawableWidth();
    h = Window::DrawableHeight();
  }
  if (!r.DrawFrame(w, h)) {
    if (error) *error = "the renderer could not draw (see the log)";
    return false;
  }
  return true;
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h, std::string* error) {
  return WritePngFile(path, rgba, w, h, error);
}

bool Capture(Renderer& r, const std::string& path, std::string* error) {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!r.ReadBack(rgba, w, h, error)) return false;
  return WritePng(path, rgba, w, h, error);
}

}  // namespace

void ForgetRenderer(Renderer* r) {
  if (gInstalled == r) {
    gInstalled = nullptr;
    gRuntime = nullptr;
  }
}

void RendererContextLost() {
  if (gInstalled) gInstalled->ReleaseGl();
  if (gStandalone) gStandalone->ReleaseGl();
}

void Renderer::ReserveForPlay() {
  Decals::Reserve();
  if (const Scene* scene = SceneManager::GetActiveScene()) Prepare(*scene);
}

void Renderer::Prepare(const Scene& scene) {
  // No GL call may be made without a context, so a headless run prepares nothing.
  if (!Window::HasContext() || !EnsurePrograms()) return;
  RenderInternal::GpuCache& gpu = *RenderInternal::Gpu();
  static std::vector<MeshRenderer*> meshes;  // reused: preparing never nests
  static std::vector<SkinnedMeshRenderer*> skins;
  auto upload = [&gpu](const Mesh* mesh) {
    // Follows the chain of simpler versions so that switching to one at a distance needs no upload
    // during play. An empty mesh means draw nothing and is passed over.
    for (; mesh; mesh = mesh->simpler.get())
      if (!mesh->indices.empty()) gpu.Mesh(*mesh);
  };
  static std::vector<std::pair<const Material*, bool>> materials;  // and whether skinned
  materials.clear();
  auto texture = [&gpu](const Material* m, bool skinned) {
    if (m && m->texture) gpu.Texture(m->texture.get());
    // Null materials are recorded too, since a mesh without one is still drawn, as a plain white
    // surface.
    materials.emplace_back(m, skinned);
  };
  for (GameObject* root : scene.Roots()) {
    if (!root || root->IsDestroyed()) continue;
    meshes.clear();
    skins.clear();
    root->GetComponentsInChildren(meshes, true);
    root->GetComponentsInChildren(skins, true);
    for (const MeshRenderer* r : meshes) {
      upload(r->mesh.get());
      texture(r->material.get(), false);
    }
    for (const SkinnedMeshRenderer* r : skins) {
      upload(r->GetMesh().get());
      texture(r->material.get(), true);
    }
  }
  meshes.clear();
  skins.clear();
  if (!Camera::Main()) return;
  if (!warmedUp_) {
    int w = Screen::Width(), h = Screen::Height();
    if (Window::Mode() == WindowMode::Window && Window::DrawableWidth() > 0) {
      w = Window::DrawableWidth();
      h = Window::DrawableHeight();
    }
    const Render::FrameStats counted = stats;  // a frame of loading, not of play
    warmUp_ = true;
    // Draws one frame ahead of play, with warmUp_ set for just that call and the statistics put
    // back afterwards. If it fails, warmedUp_ stays false and the next Prepare tries again.
    warmedUp_ = DrawFrame(w, h);
    warmUp_ = false;
    stats = counted;
  }
  if (warmedUp_) WarmUpVariants(materials);
  materials.clear();
}

void Renderer::Render() {
  const bool continuous = Window::HasContext() && Window::IsOpen() && Window::Mode() != WindowMode::None;
  const uint64_t thisFrame = Time::FrameCount() + 1;  // frames count from 1
  // A pendingFrame of 0 means the next frame. For 100, the shot is due when FrameCount() is 99,
  // and a frame already past is served at once.
  const bool shotDue = pending && (pendingFrame == 0 || thisFrame >= pendingFrame);
  if (continuous || shotDue) {
    std::string error;
    const bool drawn = DrawNow(*this, &error);
    if (shotDue) {
      // Cleared before the capture, so a failing screenshot is reported once and not retried on
      // later frames.
      pending = false;
      lastShot = {true, false, pendingPath, {}};
      // Must come before Present, since the back buffer's contents are undefined after a swap.
      lastShot.ok = drawn && Capture(*this, pendingPath, &error);
      if (!lastShot.ok) {
        lastShot.error = error;
        Log::Errorf("Render: screenshot {} failed: {}", pendingPath, error);
      }
    }
    if (drawn && Window::Mode() == WindowMode::Window) {
      if (sceneFbo_) {  // drawn offscreen: copy it into the window
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_.Id());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, sceneW_, sceneH_, 0, 0, sceneW_, sceneH_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
      }
      Window::Present();
    }
  }
  // Runs even when no frame was drawn, so a headless run does not skip it.
  RenderInternal::Clear2D();
}

namespace Render {

void Install(Runtime& runtime) {
  // A second call does nothing, even with another runtime.
  if (gInstalled) return;
  // A drawn game makes what a scene shows as the scene is activated. The listener lives in the
  // runtime, as the renderer does.
  gListener = SceneManager::AddSceneLoadedListener([](Scene& scene) {
    if (gInstalled) gInstalled->Prepare(scene);
  });
  Decals::Clear();  // marks of an earlier run do not carry into this one
  auto renderer = std::make_unique<Renderer>();
  // Taken before the move below, after which the runtime owns the renderer and this pointer merely
  // refers to it.
  gInstalled = renderer.get();
  gRuntime = &runtime;
  if (gStandalone) {
    // Carry over a screenshot asked for before installation.
    gInstalled->pending = gStandalone->pending;
    gInstalled->pendingPath = gStandalone->pendingPath;
    gInstalled->pendingFrame = gStandalone->pendingFrame;
    delete gStandalone;
    gStandalone = nullptr;
  }
  runtime.AddSubsystem(std::move(renderer));
}

void Uninstall(Runtime& runtime) {
  if (!gInstalled || gRuntime != &runtime) return;
  Renderer* r = gInstalled;
  // Cleared before the renderer is removed, so that nothing called during its removal can reach it
  // through Current or the scene listener.
  gInstalled = nullptr;
  gRuntime = nullptr;
  SceneManager::RemoveSceneLoadedListener(gListener);
  runtime.RemoveSubsystem(r);
}

bool IsInstalled() {
  return gInstalled != nullptr;
}

void RequestScreenshot(std::string path, uint64_t atFrame) {
  Renderer& r = Current();
  // There is room for one request: a newer one replaces the one still waiting, and the last result
  // is reset.
  r.pending = true;
  r.pendingPath = std::move(path);
  r.pendingFrame = atFrame;
  r.lastShot = {};
}

bool CaptureNow(const std::string& path, std::string* error) {
  Renderer& r = Current();
  std::string why;
  // Draws a fresh frame and leaves a waiting request untouched; error is written on failure alone.
  const bool ok = DrawNow(r, &why) && Capture(r, path, &why);
  if (!ok) {
    Log::Errorf("Render: screenshot {} failed: {}", path, why);
    if (error) *error = why;
  }
  return ok;
}

bool ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height, std::string* error) {
  Renderer& r = Current();
  return DrawNow(r, error) && r.ReadBack(rgba, width, height, error);
}

void Finish() {
  // Blocks until the GPU has completed the commands issued so far.
  if (Window::HasContext()) glFinish();
}

// The reference points into the current renderer, so do not hold it across Install, which deletes
// the standalone one. The same goes for Stats.
const ScreenshotResult& LastScreenshot() {
  return Current().lastShot;
}
bool ScreenshotPending() {
  return Current().pending;
}
GpuMemory GpuMemoryInUse() {
  GpuMemory m;
  // With no GPU cache yet, the default values are returned.
  if (const RenderInternal::GpuCache* gpu = RenderInternal::Gpu())
    gpu->Measure(m.textures, m.textureBytes, m.largestTextureWidth, m.largestTextureHeight, m.meshes,
                 m.meshBytes);
  return m;
}

MadeCounts Made() {
  const RenderInternal::MadeTally& t = RenderInternal::Tally();
  return {t.meshes, t.textures, t.programs, t.bodies};
}

const FrameStats& Stats() {
  return Current().stats;
}

}  // namespace Render
}  // namespace Engine
