// Scenes and the build list. A scene is built by its builder across frames (asynchronously); its
// components run no hook until activation is allowed; then the old scene is destroyed, the new
// one's objects are created and enabled, SceneLoaded listeners run, and start hooks follow before
// the first frame update.
#pragma once

#include "platform/core/runtime.h"
#include "platform/core/runtime_internal.h"

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class GameObject;
void DontDestroyOnLoad(GameObject* object);

class Scene {
 public:
  Scene(int buildIndex, std::string name) : buildIndex_(buildIndex), name_(std::move(name)) {}
  int BuildIndex() const { return buildIndex_; }
  const std::string& Name() const { return name_; }
  const std::vector<GameObject*>& Roots() const { return roots_; }
  bool IsLoaded() const { return loaded_; }
  // Being built by a load: its components run no hook until activation.
  bool IsBeingBuilt() const { return dormant_; }

 private:
  friend class SceneManager;
  friend class GameObject;
  friend class Transform;
  friend class Runtime;
  friend struct Runtime::Impl;
  friend void Internal::OnReparent(GameObject&, GameObject*);
  friend void Internal::SetRootSiblingIndex(GameObject&, int);
  friend void DontDestroyOnLoad(GameObject*);
  int buildIndex_;
  std::string name_;
  std::vector<GameObject*> roots_;  // owned: destroyed with the scene
  bool loaded_ = false;
  bool dormant_ = false;  // being built: hooks wait for activation
};

// What a scene builder is handed: it adds the steps that build the scene, one or more per frame.
class SceneBuild {
 public:
  // A step run on the main thread; it returns true when finished (else it runs again next frame).
  void Step(std::function<bool()> step) { steps_.push_back(std::move(step)); }
  // A step that runs on the main thread once.
  void Do(std::function<void()> step);
  // Work on a worker thread that must never touch scene objects; the next step waits for it.
  void Job(std::function<void()> work);

 private:
  friend class SceneManager;
  friend struct Runtime::Impl;
  std::vector<std::function<bool()>> steps_;
  std::vector<std::shared_ptr<std::future<void>>> jobs_;
};

using SceneBuilder = std::function<void(SceneBuild&)>;

// The progress of an asynchronous load. Progress rises to 0.9 while building and holds there until
// activation is allowed; IsDone once the new scene is active.
class AsyncOperation {
 public:
  float Progress() const { return progress_; }
  bool IsDone() const { return done_; }
  bool AllowSceneActivation() const { return allowActivation_; }
  void SetAllowSceneActivation(bool allow) { allowActivation_ = allow; }
  int BuildIndex() const { return buildIndex_; }

 private:
  friend class SceneManager;
  friend struct Runtime::Impl;
  float progress_ = 0;
  bool done_ = false;
  bool allowActivation_ = true;
  int buildIndex_ = -1;
};

class SceneManager {
 public:
  // The build list: index → name and builder.
  static void SetBuildList(std::vector<std::pair<std::string, SceneBuilder>> scenes);
  static int SceneCountInBuildSettings();
  static const std::string& SceneNameAt(int buildIndex);  // empty for an unknown index
  static int BuildIndexOf(const std::string& name);       // -1 when unknown

  static Scene* GetActiveScene();
  // Starts loading; the returned operation lives until the load finishes. Null for a bad index
  // (logged). A second load started while one runs replaces it.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  // Loads and activates within this call (start-up and tests).
  static void LoadScene(int buildIndex);
  static bool IsLoading();
  // With true, a step that waits for a build's worker job waits within its frame, so a load takes
  // the same frames on every machine (the random player's runs). Off by default: the frames go on.
  static void SetJobsFinishWithinFrame(bool wait);

  // Called after every scene activation (also the first one).
  static int AddSceneLoadedListener(std::function<void(Scene&)> listener);
  static void RemoveSceneLoadedListener(int id);
};

}  // namespace Engine
