// ApplicationManager: the process-lifetime object that turns the engine's focus, pause and
// scene-loaded notices into the events ApplicationPaused, ApplicationResumed and SceneLoaded.
#pragma once

#include "core/auto_loader.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace Norvik::Core {

class ApplicationManager final : public Engine::Component {
 public:
  void Awake() override;
  void OnDestroy() override;
  // Focus lost → ApplicationPaused; gained → ApplicationResumed.
  void OnApplicationFocus(bool hasFocus) override;
  // Paused by the system → ApplicationPaused; resumed → ApplicationResumed.
  void OnApplicationPause(bool paused) override;

 private:
  int sceneLoadedListener_ = -1;
};

// Creates the "ApplicationManager" object at start-up.
class ApplicationManagerLoader final : public IAutoLoadable {
 public:
  // Static initialisation: a new scene object "ApplicationManager" carrying the manager, unless the
  // running engine already has one.
  static void Load();
  // The live manager; empty before start-up.
  static Engine::Handle<ApplicationManager> Manager();
};

}  // namespace Norvik::Core
