// Opens the GL context the drawing benchmarks time: offscreen (or a real window), no vsync and no
// frame-rate cap, so a frame costs what its drawing costs.
#pragma once

#include "platform/window/window.h"

namespace Bench {

inline bool OpenDrawingContext(int width, int height, bool window = false) {
  Engine::WindowConfig config;
  config.mode = window ? Engine::WindowMode::Window : Engine::WindowMode::Offscreen;
  config.width = width;
  config.height = height;
  config.vsync = false;
  config.targetFrameRate = 0;
  return Engine::Window::Open(config);
}

}  // namespace Bench
