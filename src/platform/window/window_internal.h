// State shared by the window's .cpp files (not part of the facility's interface).
#pragma once

#include "platform/window/window.h"

#include <SDL.h>

#include <cstdint>

namespace Engine::WindowInternal {

struct State {
  WindowConfig config;
  bool open = false;
  bool videoStarted = false;
  bool quit = false;
  bool minimised = false;
  bool fullScreenApplied = false;
  bool cursorLocked = false;
  bool cursorVisible = true;
  WindowMode contextMode = WindowMode::None;  // what kind of context exists (None: no context)
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  int64_t lastFrameCounter = 0;  // steady clock ticks at the last frame (0: none yet)
  float frameTime = 1.0f / 60.0f;
  Window::ContextListener listener = nullptr;
};

State& Get();

// Window events → input injections and application notices. Returns false on a quit event.
void HandleEvent(const SDL_Event& event);
// Pushes cursor lock and visibility from the input state to SDL when they changed.
void ApplyCursorState();
// Controllers plugged in before start-up arrive as device-added events too and are opened there.
void CloseGameControllers();

}  // namespace Engine::WindowInternal
