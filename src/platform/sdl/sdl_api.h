// The table of SDL2 functions the engine calls, filled from libSDL2 when first needed.
#pragma once

#include <SDL.h>

#include <string>

namespace Engine {

// Each member is the SDL function of the same name without its SDL_ prefix.
struct SdlApi {
  decltype(&::SDL_CreateWindow) CreateWindow = nullptr;
  decltype(&::SDL_DestroyWindow) DestroyWindow = nullptr;
  decltype(&::SDL_FlushEvents) FlushEvents = nullptr;
  decltype(&::SDL_GL_CreateContext) GL_CreateContext = nullptr;
  decltype(&::SDL_GL_DeleteContext) GL_DeleteContext = nullptr;
  decltype(&::SDL_GL_GetDrawableSize) GL_GetDrawableSize = nullptr;
  decltype(&::SDL_GL_MakeCurrent) GL_MakeCurrent = nullptr;
  decltype(&::SDL_GL_SetAttribute) GL_SetAttribute = nullptr;
  decltype(&::SDL_GL_SetSwapInterval) GL_SetSwapInterval = nullptr;
  decltype(&::SDL_GL_SwapWindow) GL_SwapWindow = nullptr;
  decltype(&::SDL_GameControllerClose) GameControllerClose = nullptr;
  decltype(&::SDL_GameControllerGetJoystick) GameControllerGetJoystick = nullptr;
  decltype(&::SDL_GameControllerOpen) GameControllerOpen = nullptr;
  decltype(&::SDL_GetDisplayUsableBounds) GetDisplayUsableBounds = nullptr;
  decltype(&::SDL_GetError) GetError = nullptr;
  decltype(&::SDL_GetWindowSize) GetWindowSize = nullptr;
  decltype(&::SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&::SDL_JoystickInstanceID) JoystickInstanceID = nullptr;
  decltype(&::SDL_PollEvent) PollEvent = nullptr;
  decltype(&::SDL_PumpEvents) PumpEvents = nullptr;
  decltype(&::SDL_QuitSubSystem) QuitSubSystem = nullptr;
  decltype(&::SDL_SetClipboardText) SetClipboardText = nullptr;
  decltype(&::SDL_SetHint) SetHint = nullptr;
  decltype(&::SDL_SetRelativeMouseMode) SetRelativeMouseMode = nullptr;
  decltype(&::SDL_SetWindowFullscreen) SetWindowFullscreen = nullptr;
  decltype(&::SDL_ShowCursor) ShowCursor = nullptr;
  decltype(&::SDL_StartTextInput) StartTextInput = nullptr;
  decltype(&::SDL_WasInit) WasInit = nullptr;
};

// The name the library is loaded by.
inline constexpr const char* SdlLibraryName = "libSDL2-2.0.so.0";

// Loads SDL2 on the first call (later calls return the same result): the table, or null with the
// reason in error ("libSDL2-2.0.so.0 cannot be loaded: ..." or "... has no SDL_Foo").
const SdlApi* LoadSdl(std::string* error = nullptr);
// The table when SDL has been loaded, null otherwise; never loads it.
const SdlApi* LoadedSdl();
// The loaded table; only for code that runs once video has started (which loaded it).
const SdlApi& Sdl();

}  // namespace Engine
