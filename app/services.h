// Wires the engine's facilities and the game's long-lived services into a runtime.
#pragma once

#include "options.h"

namespace Engine {
class Runtime;
}

namespace App {

// Installs every facility for this run (headless or windowed); false with a logged reason if one
// that the run needs cannot start.
bool InstallServices(Engine::Runtime& runtime, const Options& options);
// Closes what InstallServices opened, in reverse order (a clean exit).
void ShutdownServices(Engine::Runtime& runtime);

}  // namespace App
