// Whole-frame benchmark: the showcase scene rendered offscreen (Mesa) or in a window, with an
// optional field of extra crates to load the culling and sorting paths; milliseconds and heap
// allocations per frame.
#include "../common/offscreen.h"
#include "content/showcase/showcase_scene.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render.h"
#include "platform/window/window.h"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
// Times whole frames of the showcase scene and counts the heap allocations made meanwhile. The
// replaced operator new forms below add to one atomic counter. main opens a drawing context, loads
// the scene, draws untimed warm-up frames and then takes one time sample per frame, reading the
// counter before and after the loop. The figures are printed before the optional screenshot is
// taken, so capturing cannot change them.
std::atomic<uint64_t> gAllocations{0};
}

// GCC flags the free() inside replacement deletes as mismatched once it inlines them; it is not.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Counts every heap allocation of the process (the steady-state frame should make none of its own).
void* operator new(size_t size) {
  // Relaxed order is enough, since only the total matters and no other data is published through
  // the counter.
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like a failed allocation here, so an empty request
  // asks for one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) {
  // Forwards to the scalar form, which does the counting; counting here too would add each array
  // twice.
  return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  // Reports failure by returning null, as the nothrow form must, instead of throwing.
  return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept {
  // free matches because the operator new forms above get their memory from malloc; changing one
  // side means changing the other.
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace {

// A grid of crates around the yard, most of them outside the view.
void AddCrates(int count) {
  using namespace Engine;
  auto mesh = Meshes::Primitive(PrimitiveType::Cube);
  MaterialPtr materials[3] = {
      std::make_shared<Material>(Color::White(), TextureGen::Surface(SurfaceKind::Wood, 128)),
      std::make_shared<Material>(Color{0.7f, 0.7f, 0.7f}, TextureGen::Surface(SurfaceKind::Metal, 128)),
      std::make_shared<Material>(Color::White(), TextureGen::Surface(SurfaceKind::Camo, 128))};
  // The smallest square grid that holds count: 10 crates give side 4, so the columns run from -2
  // to 1 (x from -6 to 3) and three rows fill z from 14 to 20.
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  for (int i = 0; i < count; ++i) {
    GameObject* go = GameObject::Create("Crate");
    const float x = static_cast<float>(i % side - side / 2) * 3.0f;
    const float z = static_cast<float>(i / side - side / 2) * 3.0f;
    go->GetTransform().SetPosition({x, 0.5f, z + 20.0f});
    go->AddComponent<MeshRenderer>(mesh, materials[i % 3]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 120, warmup = 10, width = 1920, height = 1080, crates = 0;
  bool window = false, noShadows = false;
  int shadowMap = 0;
  std::string screenshot;
  CLI::App cli{"Frame time of the showcase scene"};
  cli.add_option("--frames", frames, "Frames to time")->check(CLI::PositiveNumber);
  cli.add_option("--warmup", warmup, "Frames drawn before timing (shader compiles, uploads)");
  cli.add_option("--width", width, "Logical screen width");
  cli.add_option("--height", height, "Logical screen height");
  cli.add_option("--crates", crates, "Extra crates in a grid behind the yard");
  cli.add_flag("--window", window, "Draw into a real window (uncapped, no vsync) instead of offscreen");
  cli.add_flag("--no-shadows", noShadows, "Switch the sun's shadows off");
  cli.add_option("--shadow-map", shadowMap, "Shadow map size in texels (default: the scene's)");
  cli.add_option("--screenshot", screenshot, "Write the last frame as a PNG");
  CLI11_PARSE(cli, argc, argv);

  if (!Bench::OpenDrawingContext(width, height, window)) {
    fmt::print(stderr, "bench_render_frame: no GL context\n");
    return 1;
  }
  {
    // The enclosing block ends the runtime's life before Window::Close below, so its teardown
    // comes before the window goes.
    Engine::Runtime runtime;
    Engine::Render::Install(runtime);
    Engine::SceneManager::SetBuildList({{"showcase", [crates](Engine::SceneBuild& build) {
                                           Content::BuildShowcaseScene(build);
                                           if (crates > 0) build.Do([crates] { AddCrates(crates); });
                                         }}});
    Engine::SceneManager::LoadScene(0);
    // Applied after LoadScene, on top of the current settings; a --shadow-map of 0, the default,
    // leaves the size alone.
    if (noShadows) Engine::RenderSettings::Current().shadowDistance = 0;
    if (shadowMap > 0) Engine::RenderSettings::Current().shadowMapSize = shadowMap;
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < warmup; ++i) {
      Engine::Window::PumpEvents();
      runtime.Step(dt);
    }
    // The call that ends each timed frame is made once before the clock starts, so that work left
    // over from the warm-up is not charged to the first sample.
    Engine::Render::Finish();

    std::vector<double> ms;
    // Reserved before the counter is read: a growing vector would otherwise allocate inside the
    // loop and show up in the figures.
    ms.reserve(static_cast<size_t>(frames));
    const uint64_t allocBefore = gAllocations.load();
    for (int i = 0; i < frames; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      Engine::Window::PumpEvents();
      runtime.Step(dt);
      Engine::Render::Finish();
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    const uint64_t allocs = gAllocations.load() - allocBefore;
    // Copied only after the allocation total is taken, because the copy allocates too. With 120
    // frames the median is sorted[60], the upper of the two middle values.
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double v : ms) sum += v;
    const auto& st = Engine::Render::Stats();
    fmt::print(
        "showcase {}x{}{} +{} crates: {:.2f} ms/frame mean, {:.2f} median, {:.2f} min, {:.2f} max over {} "
        "frames\n",
        width, height, window ? " window" : " offscreen", crates, sum / frames, sorted[sorted.size() / 2],
        sorted.front(), sorted.back(), frames);
    fmt::print(
        "  allocations per frame {:.2f}; draw calls {}, objects drawn {}, culled {}, shadow casters {}, "
        "particles {}, triangles {}\n",
        static_cast<double>(allocs) / frames, st.drawCalls, st.objectsDrawn, st.objectsCulled,
        st.shadowCasters, st.particles, st.triangles);
    if (!screenshot.empty()) {
      std::string error;
      if (!Engine::Render::CaptureNow(screenshot, &error)) {
        fmt::print(stderr, "bench_render_frame: {}\n", error);
        return 1;
      }
    }
  }
  Engine::Window::Close();
  return 0;
}
