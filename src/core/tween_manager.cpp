// TweenManager: the facility's start-up configuration and the application pause link.
#include "core/tween_manager.h"

#include "core/events.h"

namespace Norvik::Core {

void TweenManager::Load() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  Subscribe();
  Init();
}

Engine::Tweens::Settings TweenManager::Configuration() {
  Engine::Tweens::Settings s;
  s.recycle = false;
  // Safe mode off as configured; a tween whose target is destroyed still ends cleanly, because the
  // facility kills tweens of destroyed targets whatever this flag says.
  s.safeMode = false;
  s.logErrorsOnly = true;
  s.tweenCapacity = 500;
  s.sequenceCapacity = 100;
  s.defaultEase = Engine::Ease::Linear;
  s.defaultUnscaled = false;
  return s;
}

void TweenManager::Subscribe() {
  Events::ApplicationResumed = Events::ApplicationResumed + Handler<>(&TweenManager::OnApplicationResumed);
  Events::ApplicationPaused = Events::ApplicationPaused + Handler<>(&TweenManager::OnApplicationPaused);
}

void TweenManager::Init() {
  Engine::Tweens::Init(Configuration());
}

void TweenManager::OnApplicationPaused() {
  Engine::Tweens::PauseAll();
}

void TweenManager::OnApplicationResumed() {
  Engine::Tweens::PlayAll();
}

}  // namespace Norvik::Core
