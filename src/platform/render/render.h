// The renderer: installs itself into the frame loop, draws every frame when a window or an
// offscreen context exists, and writes screenshots (PNG at the logical screen size).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {
class Runtime;
}

namespace Engine::Render {

// Adds the renderer to the frame loop (its Render hook draws the frame). Installing twice does
// nothing. The renderer draws every frame when the window has a context (window or offscreen
// mode); headless it draws only to capture screenshots.
void Install(Runtime& runtime);
// Removes the renderer and releases its GL objects.
void Uninstall(Runtime& runtime);
bool IsInstalled();

// Writes a PNG of a coming frame: atFrame 0 means the next frame drawn, otherwise the frame with
// that number (frames count from 1). Headless, an offscreen context is created for it.
void RequestScreenshot(std::string path, uint64_t atFrame = 0);
// Draws the current state of the scene right now and writes it as a PNG; creates an offscreen
// context if none exists. False with the reason in error on failure.
bool CaptureNow(const std::string& path, std::string* error = nullptr);

struct ScreenshotResult {
  bool done = false;  // a requested screenshot was attempted
  bool ok = false;
  std::string path;
  std::string error;
};
// The outcome of the last requested screenshot.
const ScreenshotResult& LastScreenshot();
bool ScreenshotPending();

// Draws the current frame into the renderer's own framebuffer at the logical size and returns its
// RGBA8 pixels (rows from the top); empty on failure. For tests and captures.
bool ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height, std::string* error = nullptr);

// Waits until the GPU has finished every command so far (benchmarks time whole frames with it).
void Finish();

struct FrameStats {
  int drawCalls = 0;
  int objectsDrawn = 0;
  int objectsCulled = 0;
  int shadowCasters = 0;
  int particles = 0;
  uint64_t triangles = 0;
  // The shadow map's part of drawCalls and triangles.
  int shadowDrawCalls = 0;
  uint64_t shadowTriangles = 0;
  uint64_t framesDrawn = 0;
};
const FrameStats& Stats();

// What the game has handed the GPU right now (with a software renderer this is the process's own
// memory): textures with their mipmaps, and the vertex and index buffers of meshes.
struct GpuMemory {
  int textures = 0;
  uint64_t textureBytes = 0;
  int largestTextureWidth = 0, largestTextureHeight = 0;
  int meshes = 0;
  uint64_t meshBytes = 0;
};
GpuMemory GpuMemoryInUse();

// What has been made for drawing since start-up: meshes and textures put on the GPU (again when
// they changed), programs compiled, and skinned bodies meshed when first needed. A frame of play
// adds none of the first three or the fourth unless something new appears: a scene's meshes,
// textures and programs are made while it loads.
struct MadeCounts {
  uint64_t meshUploads = 0;
  uint64_t textureUploads = 0;
  uint64_t programs = 0;
  uint64_t bodies = 0;
};
MadeCounts Made();

}  // namespace Engine::Render
