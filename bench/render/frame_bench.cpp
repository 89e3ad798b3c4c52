// Whole-frame benchmark: the showcase scene rendered offscreen (Mesa), milliseconds per frame.
#include "content/showcase/showcase_scene.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/render/render.h"
#include "platform/window/window.h"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <vector>

int main(int argc, char** argv) {
  int frames = 120, warmup = 10, width = 1920, height = 1080;
  std::string screenshot;
  CLI::App cli{"Frame time of the showcase scene rendered offscreen"};
  cli.add_option("--frames", frames, "Frames to time")->check(CLI::PositiveNumber);
  cli.add_option("--warmup", warmup, "Frames drawn before timing (shader compiles, uploads)");
  cli.add_option("--width", width, "Logical screen width");
  cli.add_option("--height", height, "Logical screen height");
  cli.add_option("--screenshot", screenshot, "Write the last frame as a PNG");
  CLI11_PARSE(cli, argc, argv);

  Engine::WindowConfig config;
  config.mode = Engine::WindowMode::Offscreen;
  config.width = width;
  config.height = height;
  if (!Engine::Window::Open(config)) {
    fmt::print(stderr, "bench_render_frame: no offscreen GL context\n");
    return 1;
  }
  {
    Engine::Runtime runtime;
    Engine::Render::Install(runtime);
    Engine::SceneManager::SetBuildList({{"showcase", Content::BuildShowcaseScene}});
    Engine::SceneManager::LoadScene(0);
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < warmup; ++i) runtime.Step(dt);
    Engine::Render::Finish();

    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      runtime.Step(dt);
      Engine::Render::Finish();
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double v : ms) sum += v;
    const auto& st = Engine::Render::Stats();
    fmt::print("showcase {}x{}: {:.2f} ms/frame mean, {:.2f} median, {:.2f} min, {:.2f} max over {} frames\n",
               width, height, sum / frames, sorted[sorted.size() / 2], sorted.front(), sorted.back(), frames);
    fmt::print(
        "  draw calls {}, objects drawn {}, culled {}, shadow casters {}, particles {}, triangles {}\n",
        st.drawCalls, st.objectsDrawn, st.objectsCulled, st.shadowCasters, st.particles, st.triangles);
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
