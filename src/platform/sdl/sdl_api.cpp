// Loading SDL2 at run time and resolving the functions the engine calls.
#include "platform/sdl/sdl_api.h"

#include "platform/core/shared_library.h"

#include <atomic>
#include <cstdlib>

namespace Engine {

namespace {

// Binds SDL2's functions into one table on first use and hands that table out. Load fills it once
// and keeps the outcome; LoadSdl turns that into a pointer or an error text and, on success,
// publishes the pointer in loadedTable. LoadedSdl and Sdl only read that pointer, so LoadSdl must
// succeed before Sdl is called.
struct Loaded {
  SdlApi api;
  std::string error;
  bool ok = false;
};

std::atomic<const SdlApi*> loadedTable{nullptr};

const Loaded& Load() {
  // The initialiser of a local static runs once even if threads race here, so a failed load is
  // kept as well and not retried.
  static const Loaded loaded = [] {
    Loaded l;
    SharedLibrary lib;
    if (lib.Open(SdlLibraryName)) {
      SdlApi& a = l.api;
// One argument gives both member and symbol: CreateWindow fills a.CreateWindow from
// "SDL_CreateWindow".
#define GUNWARD_BIND_SDL(name) lib.Bind(a.name, "SDL_" #name)
      GUNWARD_BIND_SDL(CreateWindow);
      GUNWARD_BIND_SDL(DestroyWindow);
      GUNWARD_BIND_SDL(FlushEvents);
      GUNWARD_BIND_SDL(GL_CreateContext);
      GUNWARD_BIND_SDL(GL_DeleteContext);
      GUNWARD_BIND_SDL(GL_GetDrawableSize);
      GUNWARD_BIND_SDL(GL_MakeCurrent);
      GUNWARD_BIND_SDL(GL_SetAttribute);
      GUNWARD_BIND_SDL(GL_SetSwapInterval);
      GUNWARD_BIND_SDL(GL_SwapWindow);
      GUNWARD_BIND_SDL(GameControllerClose);
      GUNWARD_BIND_SDL(GameControllerGetJoystick);
      GUNWARD_BIND_SDL(GameControllerOpen);
      GUNWARD_BIND_SDL(GetDisplayUsableBounds);
      GUNWARD_BIND_SDL(GetError);
      GUNWARD_BIND_SDL(GetWindowSize);
      GUNWARD_BIND_SDL(InitSubSystem);
      GUNWARD_BIND_SDL(JoystickInstanceID);
      GUNWARD_BIND_SDL(PollEvent);
      GUNWARD_BIND_SDL(PumpEvents);
      GUNWARD_BIND_SDL(QuitSubSystem);
      GUNWARD_BIND_SDL(SetClipboardText);
      GUNWARD_BIND_SDL(SetHint);
      GUNWARD_BIND_SDL(SetRelativeMouseMode);
      GUNWARD_BIND_SDL(SetWindowFullscreen);
      GUNWARD_BIND_SDL(ShowCursor);
      GUNWARD_BIND_SDL(StartTextInput);
      GUNWARD_BIND_SDL(WasInit);
#undef GUNWARD_BIND_SDL
    }
    l.ok = lib.Ok();
    l.error = lib.Error();
    return l;
  }();
  return loaded;
}

}  // namespace

const SdlApi* LoadSdl(std::string* error) {
  const Loaded& l = Load();
  if (!l.ok) {
    if (error) *error = l.error;
    return nullptr;
  }
  // Reached only when l.ok is true, so a partly filled table is never published. The release pairs
  // with the acquire in LoadedSdl: a thread that sees the pointer sees the filled table too.
  loadedTable.store(&l.api, std::memory_order_release);
  return &l.api;
}

const SdlApi* LoadedSdl() {
  return loadedTable.load(std::memory_order_acquire);
}

const SdlApi& Sdl() {
  const SdlApi* api = LoadedSdl();
  if (!api) std::abort();  // a call before video started: a fault in the engine, not in data
  return *api;
}

}  // namespace Engine
