// The SDL window and GL context: opening in window, offscreen or headless mode, the on-demand
// offscreen context, presenting, the frame-rate cap and the no-display check.
#include "platform/window/window.h"

#include "platform/core/log.h"
#include "platform/window/screen.h"
#include "platform/window/window_internal.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace Engine {
namespace WindowInternal {
State& Get() {
  static State state;
  return state;
}
}  // namespace WindowInternal

using WindowInternal::Get;

namespace {

bool StartVideo(const char* driver, std::string* error) {
  auto& s = Get();
  if (s.videoStarted) return true;
  // Left alone SDL tries Wayland first and prints an error on machines without it.
  if (driver) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = fmt::format("SDL video could not start: {}", SDL_GetError());
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    Log::Warningf("Window: game controllers unavailable: {}", SDL_GetError());
  s.videoStarted = true;
  return true;
}

void StopVideo() {
  auto& s = Get();
  if (!s.videoStarted) return;
  WindowInternal::CloseGameControllers();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  s.videoStarted = false;
}

void UpdateScreenFromWindow() {
  auto& s = Get();
  if (!s.window || s.contextMode != WindowMode::Window) return;
  int w = 0, h = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(s.window, &w, &h);
  SDL_GL_GetDrawableSize(s.window, &dw, &dh);
  if (w <= 0 || h <= 0) return;  // minimised
  Screen::SetSize(w, h);
  Screen::SetPixelScale(static_cast<float>(dw) / static_cast<float>(w));
}

// Creates the SDL window and a GL 3.3 core context on it.
bool CreateContext(WindowMode mode, int width, int height, std::string* error) {
  auto& s = Get();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 0);

  Uint32 flags = SDL_WINDOW_OPENGL;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (mode == WindowMode::Window) {
    flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // A window larger than the usable display area is scaled down, keeping the aspect.
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
      float fit = std::min({1.0f, usable.w * 0.92f / width, usable.h * 0.92f / height});
      width = std::max(320, static_cast<int>(width * fit));
      height = std::max(180, static_cast<int>(height * fit));
    }
  } else {
    flags |= SDL_WINDOW_HIDDEN;
  }
  s.window = SDL_CreateWindow(s.config.title.c_str(), x, y, width, height, flags);
  if (!s.window) {
    if (error) *error = fmt::format("SDL could not create a window: {}", SDL_GetError());
    return false;
  }
  s.context = SDL_GL_CreateContext(s.window);
  if (!s.context) {
    if (error) *error = fmt::format("OpenGL 3.3 context unavailable: {}", SDL_GetError());
    SDL_DestroyWindow(s.window);
    s.window = nullptr;
    return false;
  }
  SDL_GL_MakeCurrent(s.window, s.context);
  if (mode == WindowMode::Window) {
    if (s.config.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!s.config.vsync) SDL_GL_SetSwapInterval(0);
  }
  s.contextMode = mode;
  Log::Infof("Window: OpenGL {} on {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
             reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  if (s.listener) s.listener(false);
  return true;
}

void DestroyContext() {
  auto& s = Get();
  if (s.context) {
    if (s.listener) s.listener(true);
    SDL_GL_DeleteContext(s.context);
    s.context = nullptr;
  }
  if (s.window) {
    SDL_DestroyWindow(s.window);
    s.window = nullptr;
  }
  s.contextMode = WindowMode::None;
}

}  // namespace

bool Window::Open(const WindowConfig& config) {
  auto& s = Get();
  if (s.open) Close();
  s.config = config;
  s.quit = false;
  s.minimised = false;
  Screen::SetSize(config.width, config.height);
  Screen::SetPixelScale(1.0f);
  Screen::SetTargetFrameRate(config.targetFrameRate);
  Screen::SetFullScreen(config.fullScreen);
  s.lastFrameCounter = 0;
  s.open = true;
  if (config.mode == WindowMode::None) return true;

  std::string error;
  const char* driver = config.mode == WindowMode::Offscreen ? "offscreen" : nullptr;
  if (config.mode == WindowMode::Window && !std::getenv("SDL_VIDEODRIVER")) {
    // Prefer X11 where both exist; SDL's Wayland path prints noise when the compositor is absent.
    driver = std::getenv("DISPLAY") ? "x11" : (std::getenv("WAYLAND_DISPLAY") ? "wayland" : nullptr);
  }
  if (!StartVideo(driver, &error) || !CreateContext(config.mode, config.width, config.height, &error)) {
    Log::Errorf("Window: {}", error);
    StopVideo();
    s.open = false;
    return false;
  }
  if (config.mode == WindowMode::Window) {
    SDL_StartTextInput();
    UpdateScreenFromWindow();
    s.fullScreenApplied = false;
    if (config.fullScreen) {
      SDL_SetWindowFullscreen(s.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
      s.fullScreenApplied = true;
    }
  }
  return true;
}

void Window::Close() {
  auto& s = Get();
  DestroyContext();
  StopVideo();
  s.open = false;
}

bool Window::IsOpen() {
  return Get().open;
}
WindowMode Window::Mode() {
  return Get().config.mode;
}
bool Window::HasContext() {
  return Get().context != nullptr;
}

bool Window::EnsureContext(std::string* error) {
  auto& s = Get();
  if (s.context) {
    SDL_GL_MakeCurrent(s.window, s.context);
    return true;
  }
  std::string why;
  // The headless program never touched SDL's video; start it on the offscreen driver now.
  if (!StartVideo("offscreen", &why) || !CreateContext(WindowMode::Offscreen, 16, 16, &why)) {
    if (error) *error = why;
    Log::Errorf("Window: {}", why);
    return false;
  }
  return true;
}

bool Window::PumpEvents() {
  auto& s = Get();
  if (s.contextMode == WindowMode::Window && s.videoStarted) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) WindowInternal::HandleEvent(event);
    WindowInternal::ApplyCursorState();
    if (Screen::FullScreen() != s.fullScreenApplied) {
      SDL_SetWindowFullscreen(s.window, Screen::FullScreen() ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      s.fullScreenApplied = Screen::FullScreen();
      UpdateScreenFromWindow();
    }
  } else if (s.videoStarted) {
    SDL_PumpEvents();  // keeps SDL's queue from growing in offscreen runs
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  return !s.quit;
}

bool Window::QuitRequested() {
  return Get().quit;
}
void Window::RequestQuit() {
  Get().quit = true;
}

void Window::Present() {
  auto& s = Get();
  if (s.window && s.contextMode == WindowMode::Window) SDL_GL_SwapWindow(s.window);
}

float Window::WaitForNextFrame() {
  auto& s = Get();
  const Uint64 freq = SDL_GetPerformanceFrequency();
  const int fps = Screen::TargetFrameRate();
  Uint64 now = SDL_GetPerformanceCounter();
  if (s.lastFrameCounter == 0) {
    s.lastFrameCounter = now;
    s.frameTime = fps > 0 ? 1.0f / static_cast<float>(fps) : 1.0f / 60.0f;
    return s.frameTime;
  }
  if (fps > 0) {
    const Uint64 target = s.lastFrameCounter + freq / static_cast<Uint64>(fps);
    // Sleep most of the wait, then yield for the last millisecond: sleep granularity is coarse.
    while (now < target) {
      const double left = static_cast<double>(target - now) / static_cast<double>(freq);
      if (left > 0.002) {
        std::this_thread::sleep_for(std::chrono::duration<double>(left - 0.001));
      } else {
        std::this_thread::yield();
      }
      now = SDL_GetPerformanceCounter();
    }
  }
  const float elapsed =
      static_cast<float>(static_cast<double>(now - s.lastFrameCounter) / static_cast<double>(freq));
  s.lastFrameCounter = now;
  s.frameTime = std::clamp(elapsed, 0.0f, 0.25f);
  return s.frameTime;
}

float Window::FrameTime() {
  return Get().frameTime;
}

int Window::DrawableWidth() {
  auto& s = Get();
  if (!s.context) return 0;
  if (s.contextMode != WindowMode::Window) return Screen::Width();
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(s.window, &w, &h);
  return w;
}

int Window::DrawableHeight() {
  auto& s = Get();
  if (!s.context) return 0;
  if (s.contextMode != WindowMode::Window) return Screen::Height();
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(s.window, &w, &h);
  return h;
}

void Window::SetContextListener(ContextListener listener) {
  Get().listener = listener;
}

std::optional<std::string> DetectNoDisplay() {
  static const char* kMessage =
      "No display found: run with --headless, or with --screenshot FILE --at-frame N to render "
      "offscreen without a display.";
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const bool offscreenDriver = driver && (std::string(driver) == "offscreen");
  if (!offscreenDriver && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    return std::string(kMessage);
  if (Get().videoStarted) return std::nullopt;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::string(kMessage);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return std::nullopt;
}

}  // namespace Engine
