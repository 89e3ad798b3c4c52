// The logical screen: its size in logical pixels ((0,0) top left), the ratio of real drawable pixels
// to logical ones, the desired frame rate and the full-screen flag. Valid without a window (headless).
#pragma once

namespace Engine {

class Screen {
 public:
  // Logical screen size in pixels; 1920 × 1080 until a window or the program sets another.
  static int Width();
  static int Height();
  static float Aspect() { return static_cast<float>(Width()) / static_cast<float>(Height()); }
  // Sets the logical size (clamped to at least 1 × 1). The window calls this when it is resized.
  static void SetSize(int width, int height);

  // Real drawable pixels per logical pixel (2 on a high-DPI display, 1 offscreen).
  static float PixelScale();
  static void SetPixelScale(float scale);

  // Frames per second the frame loop aims for; 60 by default, 0 or less means uncapped.
  static int TargetFrameRate();
  static void SetTargetFrameRate(int fps);

  // Full screen; applied to the window at its next event pump (ignored without a window).
  static bool FullScreen();
  static void SetFullScreen(bool fullScreen);
};

}  // namespace Engine
