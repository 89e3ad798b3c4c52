// Facility wiring. Each facility of the engine layer is installed here in frame order.
#include "services.h"

#include "platform/core/runtime.h"

namespace App {

bool InstallServices(Engine::Runtime& /*runtime*/, const Options& /*options*/) { return true; }

void ShutdownServices(Engine::Runtime& /*runtime*/) {}

}  // namespace App
