// Facility wiring. Each facility of the engine layer is installed here; subsystems are called in
// the order they are added, so the order below is the order of work inside each frame stage.
#include "services.h"

#include "platform/ads/ads.h"
#include "platform/animation/animation_system.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/device/device.h"
#include "platform/input/input.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"
#include "platform/ui/event_system.h"

namespace App {

bool InstallServices(Engine::Runtime& runtime, const Options& options) {
  // The player's progress: opened before anything reads a key, closed last.
  const std::filesystem::path dataDir =
      options.dataDir.empty() ? Engine::Store::DefaultDirectory() : std::filesystem::path(options.dataDir);
  try {
    Engine::Store::Open(dataDir);
  } catch (const std::exception& e) {
    Engine::Log::Errorf("The progress store could not be opened: {}", e.what());
    return false;
  }
  // Device services: --offline forces the no-internet path; a run without a desktop opens no browser
  // and logs the link instead.
  Engine::Device::SetForcedOffline(options.offline);
  if (options.headless || !options.screenshot.empty()) {
    Engine::Device::SetLinkOpener([](const std::string& url) {
      Engine::Log::Infof("No desktop to open {} in", url);
      return true;
    });
  }
  Engine::Input::Install(runtime);        // first: the frame starts by latching input
  Engine::Physics::Install(runtime);      // fixed steps and their callbacks
  Engine::Tweens::Install(runtime);       // tweens, after the routines
  Engine::Navigation::Install(runtime);   // agents move after the frame updates
  Engine::Animation::Install(runtime);    // poses, clip events and IK before the late updates
  Engine::EventSystem::Install(runtime);  // pointer events and the interface
  // Nobody hears a headless or screenshot run: no device, so no clip is synthesised or mixed
  // (every source keeps its play state all the same).
  Engine::Audio::Install(runtime, options.headless || !options.screenshot.empty(), false);
  Engine::Render::Install(runtime);  // draws only with a window or an offscreen context
  // The desktop's stand-in ad network, told how to behave by ads.ini in the data directory.
  Engine::Ads::StandIn::Install(runtime, dataDir);
  return true;
}

void ShutdownServices(Engine::Runtime& /*runtime*/) {
  Engine::Store::Close();
}

}  // namespace App
