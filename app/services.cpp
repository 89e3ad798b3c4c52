// Facility wiring. Each facility of the engine layer is installed here in frame order.
#include "services.h"

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/store/store.h"

namespace App {

bool InstallServices(Engine::Runtime& /*runtime*/, const Options& options) {
  // The player's progress: opened before anything reads a key, closed last.
  Engine::Store::Open(options.dataDir.empty() ? Engine::Store::DefaultDirectory()
                                              : std::filesystem::path(options.dataDir));
  if (!Engine::Store::IsOpen()) {
    Engine::Log::Error("The progress store could not be opened; the game cannot keep progress");
    return false;
  }
  return true;
}

void ShutdownServices(Engine::Runtime& /*runtime*/) { Engine::Store::Close(); }

}  // namespace App
