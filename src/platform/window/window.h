// The program's window and OpenGL context: a resizable, high-DPI aware SDL window, an offscreen
// context through SDL's offscreen driver for screenshots without a display, or none at all
// (headless). Turns window events into input injections and the runtime's application notices.
#pragma once

#include <optional>
#include <string>

namespace Engine {

enum class WindowMode {
  Window,     // a real window on the display
  Offscreen,  // a GL context without a display (SDL offscreen driver, Mesa renders it)
  None,       // headless: no GL context until something asks for one (EnsureContext)
};

struct WindowConfig {
  WindowMode mode = WindowMode::Window;
  std::string title = "Gunward";
  int width = 1920;   // logical screen size in pixels; a window larger than the display is scaled
  int height = 1080;  // down to fit, keeping the aspect
  bool fullScreen = false;
  bool vsync = true;
  int targetFrameRate = 60;  // 0 or less: uncapped
};

class Window {
 public:
  // Opens the window or context of the given mode; false (logged) when that is impossible.
  // Mode None only records the logical size.
  static bool Open(const WindowConfig& config);
  // Closes the window and destroys the GL context (the renderer releases its GL objects first).
  static void Close();

  static bool IsOpen();
  static WindowMode Mode();
  // The kind of GL context that exists: a window's, an offscreen one (also one a headless run made
  // on demand), or None.
  static WindowMode ContextMode();
  // Whether a GL context exists and is current.
  static bool HasContext();
  // Makes sure a GL context exists: in headless mode creates an offscreen one on first use.
  // False (with the reason in error) when no context can be created.
  static bool EnsureContext(std::string* error = nullptr);

  // Reads all pending window events: input goes to Engine::Input, focus and minimise to the
  // runtime's application notices, resizes to Engine::Screen. False once the user asked to quit.
  static bool PumpEvents();
  static bool QuitRequested();
  static void RequestQuit();

  // Shows the finished frame (window mode only).
  static void Present();
  // Waits out the rest of the frame for the frame-rate cap and returns the real seconds since the
  // previous call (clamped to 0.25 s so a stall does not become one huge step).
  static float WaitForNextFrame();
  // Real duration of the last frame in seconds, as measured by WaitForNextFrame.
  static float FrameTime();

  // Size of the GL drawable in real pixels (the logical size offscreen); 0 without a context.
  static int DrawableWidth();
  static int DrawableHeight();

  // Called with true just before the GL context is destroyed so GL owners can release their
  // objects, and with false after a new context became current.
  using ContextListener = void (*)(bool lost);
  static void SetContextListener(ContextListener listener);
};

// The one-line message for running without a display, naming the options that work there, or
// nothing when a display is available (DISPLAY or WAYLAND_DISPLAY set and SDL's video starts).
std::optional<std::string> DetectNoDisplay();

}  // namespace Engine
