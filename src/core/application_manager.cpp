// ApplicationManager and its loader.
#include "core/application_manager.h"

#include "core/events.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace Norvik::Core {

namespace {
Engine::Handle<ApplicationManager> g_manager;
}  // namespace

void ApplicationManager::Awake() {
  Engine::DontDestroyOnLoad(&GetGameObject());
  // Every scene, whatever the load mode; the manager lives as long as the engine runs.
  sceneLoadedListener_ =
      Engine::SceneManager::AddSceneLoadedListener([](Engine::Scene&) { Events::SceneLoaded.Call(); });
}

void ApplicationManager::OnDestroy() {
  if (sceneLoadedListener_ >= 0) Engine::SceneManager::RemoveSceneLoadedListener(sceneLoadedListener_);
  sceneLoadedListener_ = -1;
}

void ApplicationManager::OnApplicationFocus(bool hasFocus) {
  if (hasFocus)
    Events::ApplicationResumed.Call();
  else
    Events::ApplicationPaused.Call();
}

void ApplicationManager::OnApplicationPause(bool paused) {
  if (paused)
    Events::ApplicationPaused.Call();
  else
    Events::ApplicationResumed.Call();
}

void ApplicationManagerLoader::Load() {
  // Once per process in the game; a test that starts a fresh engine gets a fresh manager.
  if (g_manager) return;
  Engine::GameObject* object = Engine::GameObject::Create("ApplicationManager");
  g_manager = object->AddComponent<ApplicationManager>();
}

Engine::Handle<ApplicationManager> ApplicationManagerLoader::Manager() {
  return g_manager;
}

}  // namespace Norvik::Core
