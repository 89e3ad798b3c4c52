// TweenManager: configures the tween facility once and pauses or plays every tween with the
// application.
#pragma once

#include "core/auto_loader.h"
#include "platform/tween/tween.h"

namespace Norvik::Core {

class TweenManager final : public IAutoLoadable {
 public:
  // Static initialisation (start-up): subscribes to the application events and configures the
  // facility. Once per process.
  static void Load();
  // The facility settings applied at start-up: recycling off, safe mode off, errors only, room for
  // 500 tweens and 100 sequences, linear easing, game time.
  static Engine::Tweens::Settings Configuration();

  static void Subscribe();
  // Pauses every tween of the process.
  static void OnApplicationPaused();
  // Plays every paused tween of the process (also those game code had paused itself).
  static void OnApplicationResumed();

 private:
  static void Init();
};

}  // namespace Norvik::Core
