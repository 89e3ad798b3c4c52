// The logical screen's size, pixel scale, frame-rate target and full-screen flag.
#include "platform/window/screen.h"

#include <algorithm>

namespace Engine {
namespace {
int gWidth = 1920;
int gHeight = 1080;
float gPixelScale = 1.0f;
int gTargetFrameRate = 60;
bool gFullScreen = false;
}  // namespace

int Screen::Width() {
  return gWidth;
}
int Screen::Height() {
  return gHeight;
}
void Screen::SetSize(int width, int height) {
  // The minimum of 1 keeps Aspect from dividing by zero.
  gWidth = std::max(1, width);
  gHeight = std::max(1, height);
}
float Screen::PixelScale() {
  return gPixelScale;
}
void Screen::SetPixelScale(float scale) {
  // Zero, negative and NaN scales all fail the comparison and become 1.
  gPixelScale = scale > 0 ? scale : 1.0f;
}
int Screen::TargetFrameRate() {
  return gTargetFrameRate;
}
void Screen::SetTargetFrameRate(int fps) {
  gTargetFrameRate = fps;
}
bool Screen::FullScreen() {
  return gFullScreen;
}
void Screen::SetFullScreen(bool fullScreen) {
  // Only records the wish; Window::PumpEvents compares it with what the window last applied and
  // switches when they differ.
  gFullScreen = fullScreen;
}

}  // namespace Engine
