// The SDL window and GL context: opening in window, offscreen or headless mode, the on-demand
// offscreen context, presenting, the frame-rate cap and the no-display check.
#include "platform/window/window.h"

#include "platform/core/log.h"
#include "platform/sdl/sdl_api.h"
#include "platform/window/screen.h"
#include "platform/window/window_internal.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace Engine {
namespace WindowInternal {
State& Get() {
  // Created on first use and shared with the event code, so it does not depend on the order in
  // which globals are initialised.
  static State state;
  return state;
}
}  // namespace WindowInternal

using WindowInternal::Get;

namespace {

// Does nothing once video runs, so the driver counts only for the call that really starts it;
// choosing another one needs StopVideo first.
bool StartVideo(const char* driver, std::string* error) {
  auto& s = Get();
  if (s.videoStarted) return true;
  if (!LoadSdl(error)) return false;
  // Left alone SDL tries Wayland first and prints an error on machines without it.
  if (driver) Sdl().SetHint(SDL_HINT_VIDEODRIVER, driver);
  // Touches and mouse are injected separately by HandleEvent. Without these two hints SDL would
  // also turn one into the other and a single tap would arrive twice.
  Sdl().SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  Sdl().SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  Sdl().SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  if (Sdl().InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = fmt::format("SDL video could not start: {}", Sdl().GetError());
    return false;
  }
  // Controllers are optional, so a failure here is logged and the start still succeeds.
  if (Sdl().InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    Log::Warningf("Window: game controllers unavailable: {}", Sdl().GetError());
  s.videoStarted = true;
  return true;
}

void StopVideo() {
  auto& s = Get();
  if (!s.videoStarted) return;
  // The open controllers must be closed while their subsystem is still running.
  WindowInternal::CloseGameControllers();
  Sdl().QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  Sdl().QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  s.videoStarted = false;
}

void UpdateScreenFromWindow() {
  auto& s = Get();
  if (!s.window || s.contextMode != WindowMode::Window) return;
  int w = 0, h = 0, dw = 0, dh = 0;
  Sdl().GetWindowSize(s.window, &w, &h);
  Sdl().GL_GetDrawableSize(s.window, &dw, &dh);
  // Keeps the last usable size and avoids the division by zero below.
  if (w <= 0 || h <= 0) return;  // minimised
  Screen::SetSize(w, h);
  // A drawable 2880 pixels wide in a window 1440 units wide gives a scale of 2.
  Screen::SetPixelScale(static_cast<float>(dw) / static_cast<float>(w));
}

// Creates the SDL window and a GL 3.3 core context on it.
bool CreateContext(WindowMode mode, int width, int height, std::string* error) {
  auto& s = Get();
  // SDL reads these attributes when it creates the window and context, so they have to be set
  // before CreateWindow.
  Sdl().GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  Sdl().GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  Sdl().GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  Sdl().GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Sdl().GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Sdl().GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 0);

  Uint32 flags = SDL_WINDOW_OPENGL;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (mode == WindowMode::Window) {
    flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // A window larger than the usable display area is scaled down, keeping the aspect.
    SDL_Rect usable;
    if (Sdl().GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
      // The tighter side decides, and the 1.0 stops small windows from being enlarged. For 1920 ×
      // 1080 on a usable area of 1920 × 1040 the factors are 0.92 and about 0.886, which gives
      // 1700 × 956.
      float fit = std::min({1.0f, usable.w * 0.92f / width, usable.h * 0.92f / height});
      width = std::max(320, static_cast<int>(width * fit));
      height = std::max(180, static_cast<int>(height * fit));
    }
  } else {
    // SDL needs a window to create a GL context on, even when nothing is to be shown.
    flags |= SDL_WINDOW_HIDDEN;
  }
  s.window = Sdl().CreateWindow(s.config.title.c_str(), x, y, width, height, flags);
  if (!s.window) {
    if (error) *error = fmt::format("SDL could not create a window: {}", Sdl().GetError());
    return false;
  }
  s.context = Sdl().GL_CreateContext(s.window);
  if (!s.context) {
    if (error) *error = fmt::format("OpenGL 3.3 context unavailable: {}", Sdl().GetError());
    // Window and context are kept or dropped together, so a failed call leaves neither behind and
    // can be repeated.
    Sdl().DestroyWindow(s.window);
    s.window = nullptr;
    return false;
  }
  Sdl().GL_MakeCurrent(s.window, s.context);
  if (mode == WindowMode::Window) {
    // An interval of -1 asks for adaptive vsync; where the driver refuses it, plain vsync is used.
    if (s.config.vsync && Sdl().GL_SetSwapInterval(-1) != 0) Sdl().GL_SetSwapInterval(1);
    if (!s.config.vsync) Sdl().GL_SetSwapInterval(0);
  }
  s.contextMode = mode;
  Log::Infof("Window: OpenGL {} on {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
             reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  // Called last, when the context is current and contextMode is set, so the listener can create
  // its GL objects at once.
  if (s.listener) s.listener(false);
  return true;
}

void DestroyContext() {
  auto& s = Get();
  if (s.context) {
    // The listener has to run before the context goes, because its GL objects can only be released
    // while the context exists.
    if (s.listener) s.listener(true);
    Sdl().GL_DeleteContext(s.context);
    s.context = nullptr;
  }
  if (s.window) {
    Sdl().DestroyWindow(s.window);
    s.window = nullptr;
  }
  s.contextMode = WindowMode::None;
}

}  // namespace

bool Window::Open(const WindowConfig& config) {
  auto& s = Get();
  // Closing first also stops SDL's video, so the new mode can choose its own driver.
  if (s.open) Close();
  s.config = config;
  s.quit = false;
  s.minimised = false;
  Screen::SetSize(config.width, config.height);
  Screen::SetPixelScale(1.0f);
  Screen::SetTargetFrameRate(config.targetFrameRate);
  Screen::SetFullScreen(config.fullScreen);
  // Zero marks the first frame for WaitForNextFrame, so loading time or an earlier window does not
  // count as frame time.
  s.lastFrameCounter = 0;
  s.open = true;
  // Headless mode returns before SDL is even loaded; EnsureContext does that later if GL is
  // wanted.
  if (config.mode == WindowMode::None) return true;

  std::string error;
  const char* driver = config.mode == WindowMode::Offscreen ? "offscreen" : nullptr;
  if (config.mode == WindowMode::Window && !std::getenv("SDL_VIDEODRIVER")) {
    // Prefer X11 where both exist; SDL's Wayland path prints noise when the compositor is absent.
    driver = std::getenv("DISPLAY") ? "x11" : (std::getenv("WAYLAND_DISPLAY") ? "wayland" : nullptr);
  }
  if (!StartVideo(driver, &error) || !CreateContext(config.mode, config.width, config.height, &error)) {
    Log::Errorf("Window: {}", error);
    // CreateContext can fail after video has started, so it is stopped again; if it never started,
    // this does nothing.
    StopVideo();
    s.open = false;
    return false;
  }
  if (config.mode == WindowMode::Window) {
    Sdl().StartTextInput();
    // The window may have been scaled down to fit, so the logical size is read back from it and
    // replaces the configured one.
    UpdateScreenFromWindow();
    s.fullScreenApplied = false;
    if (config.fullScreen) {
      Sdl().SetWindowFullscreen(s.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
      s.fullScreenApplied = true;
    }
  }
  return true;
}

void Window::Close() {
  auto& s = Get();
  // The context and window belong to SDL's video and must go before it is stopped.
  DestroyContext();
  StopVideo();
  s.open = false;
}

bool Window::IsOpen() {
  return Get().open;
}
WindowMode Window::Mode() {
  // The requested mode: it stays None even after EnsureContext has made an offscreen context,
  // which ContextMode reports.
  return Get().config.mode;
}
WindowMode Window::ContextMode() {
  return Get().contextMode;
}
bool Window::HasContext() {
  return Get().context != nullptr;
}

bool Window::EnsureContext(std::string* error) {
  auto& s = Get();
  if (s.context) {
    Sdl().GL_MakeCurrent(s.window, s.context);
    return true;
  }
  // The hidden window made below can be tiny because its size is not used for rendering:
  // DrawableWidth and DrawableHeight report the logical screen size for offscreen contexts.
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
    while (Sdl().PollEvent(&event)) WindowInternal::HandleEvent(event);
    WindowInternal::ApplyCursorState();
    // Checked after the events, so a toggle key read in this pump takes effect at once. The size
    // is then read again without waiting for a resize event.
    if (Screen::FullScreen() != s.fullScreenApplied) {
      Sdl().SetWindowFullscreen(s.window, Screen::FullScreen() ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      s.fullScreenApplied = Screen::FullScreen();
      UpdateScreenFromWindow();
    }
  } else if (s.videoStarted) {
    Sdl().PumpEvents();  // keeps SDL's queue from growing in offscreen runs
    Sdl().FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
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
  if (s.window && s.contextMode == WindowMode::Window) Sdl().GL_SwapWindow(s.window);
}

float Window::WaitForNextFrame() {
  auto& s = Get();
  using Clock = std::chrono::steady_clock;
  // Clock ticks per second; 1,000,000,000 for a clock that counts nanoseconds.
  const auto freq = static_cast<int64_t>(Clock::period::den / Clock::period::num);
  const int fps = Screen::TargetFrameRate();
  int64_t now = Clock::now().time_since_epoch().count();
  // The first call has nothing to measure from, so it returns the ideal frame time without
  // waiting: 1/60 s for 60 fps and also when uncapped.
  if (s.lastFrameCounter == 0) {
    s.lastFrameCounter = now;
    s.frameTime = fps > 0 ? 1.0f / static_cast<float>(fps) : 1.0f / 60.0f;
    return s.frameTime;
  }
  if (fps > 0) {
    // Measured from the end of the previous wait: at 60 fps and nanosecond ticks the target lies
    // 16,666,666 ticks later. A late frame is not made up for by shorter ones after it.
    const int64_t target = s.lastFrameCounter + freq / fps;
    // Sleep most of the wait, then yield for the last millisecond: sleep granularity is coarse.
    while (now < target) {
      const double left = static_cast<double>(target - now) / static_cast<double>(freq);
      // With 10 ms left it sleeps for 9; from 2 ms down it only yields, so an overlong sleep is
      // less likely to miss the target.
      if (left > 0.002) {
        std::this_thread::sleep_for(std::chrono::duration<double>(left - 0.001));
      } else {
        std::this_thread::yield();
      }
      now = Clock::now().time_since_epoch().count();
    }
  }
  const float elapsed =
      static_cast<float>(static_cast<double>(now - s.lastFrameCounter) / static_cast<double>(freq));
  s.lastFrameCounter = now;
  // Only the reported time is clamped. After a 3 s stall the caller gets 0.25, and the next frame
  // is measured from now, so the rest is dropped.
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
  Sdl().GL_GetDrawableSize(s.window, &w, &h);
  return w;
}

int Window::DrawableHeight() {
  auto& s = Get();
  if (!s.context) return 0;
  if (s.contextMode != WindowMode::Window) return Screen::Height();
  int w = 0, h = 0;
  Sdl().GL_GetDrawableSize(s.window, &w, &h);
  return h;
}

void Window::SetContextListener(ContextListener listener) {
  // Holds a single listener, replacing the previous one, and does not report a context that
  // already exists.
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
  // Running video already proves the point, and the trial start below is not needed.
  if (Get().videoStarted) return std::nullopt;
  std::string error;
  if (!LoadSdl(&error)) return std::string(kMessage) + " (" + error + ")";
  // A trial start, undone at once, so that Window::Open can still set its driver and hints before
  // the real one.
  if (Sdl().InitSubSystem(SDL_INIT_VIDEO) != 0) return std::string(kMessage);
  Sdl().QuitSubSystem(SDL_INIT_VIDEO);
  return std::nullopt;
}

}  // namespace Engine
