// The build list and asynchronous scene loading with held activation.
#include "platform/core/scene.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime_impl.h"
#include "platform/core/runtime_internal.h"

#include <algorithm>

namespace Engine {

// Keeps the build list and turns a load request into a pending scene that is built one step at a
// time. LoadSceneAsync makes a dormant scene and its operation, and the builder then fills a
// SceneBuild with steps. Each call of ProcessSceneLoad runs at most one step, with creationScene
// pointing at the new scene meanwhile. When the steps are used up and activation is allowed,
// ActivatePending destroys the old scenes, enables the new objects and calls the listeners. At
// most one load is pending in the runtime's shared state.
void SceneBuild::Do(std::function<void()> step) {
  steps_.push_back([s = std::move(step)] {
    s();
    return true;
  });
}

namespace {
// Read each time a job step is asked, so a change also affects steps that are already queued.
bool jobsFinishWithinFrame = false;
}  // namespace

void SceneManager::SetJobsFinishWithinFrame(bool wait) {
  jobsFinishWithinFrame = wait;
}

// The work starts when its step is first reached, not when the builder adds it, so it can use what
// earlier steps produced. The future and the flag sit behind shared pointers because std::function
// needs a copyable callable and a future can only be moved.
void SceneBuild::Job(std::function<void()> work) {
  auto future = std::make_shared<std::future<void>>();
  auto started = std::make_shared<bool>(false);
  steps_.push_back([future, started, w = std::move(work)]() mutable {
    if (!*started) {
      *started = true;
      *future = std::async(std::launch::async, std::move(w));
    }
    if (jobsFinishWithinFrame) future->wait();
    // A zero wait only polls: the main thread goes on, and a false result makes ProcessSceneLoad
    // ask again on its next call.
    return future->wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
}

void SceneManager::SetBuildList(std::vector<std::pair<std::string, SceneBuilder>> scenes) {
  RT().buildList = std::move(scenes);
}

int SceneManager::SceneCountInBuildSettings() {
  return static_cast<int>(RT().buildList.size());
}

// The reference points into the build list, so it holds only until SetBuildList replaces that
// list.
const std::string& SceneManager::SceneNameAt(int buildIndex) {
  static const std::string empty;
  auto& list = RT().buildList;
  if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) return empty;
  return list[static_cast<size_t>(buildIndex)].first;
}

// With duplicate names the lowest index wins.
int SceneManager::BuildIndexOf(const std::string& name) {
  auto& list = RT().buildList;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].first == name) return static_cast<int>(i);
  return -1;
}

Scene* SceneManager::GetActiveScene() {
  return RT().activeScene;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  Runtime::Impl& r = RT();
  if (buildIndex < 0 || buildIndex >= static_cast<int>(r.buildList.size())) {
    Log::Errorf("Scene with build index {} is not in the build list", buildIndex);
    return nullptr;
  }
  if (r.pending) {
    // The newer request wins; the half-built scene is thrown away without running any hook.
    Log::Warning("A scene load replaced one that had not finished");
    Scene* old = r.pending->scene.get();
    std::vector<GameObject*> all = old->roots_;  // dormant objects never ran hooks: just free them
    // The list grows while it is walked, hence the index rather than an iterator. Parents land
    // before their children: root A with children B and C gives A, B, C, and the reverse pass
    // frees C, B, A.
    for (size_t i = 0; i < all.size(); ++i) {
      Transform& t = all[i]->GetTransform();
      for (int c = 0; c < t.ChildCount(); ++c) all.push_back(&t.Child(c)->GetGameObject());
    }
    for (auto it = all.rbegin(); it != all.rend(); ++it) r.FreeObject(**it);
    // The replaced operation never becomes done; its holder keeps the last progress it had. A
    // future from std::async waits in its destructor, so a job still running is finished here
    // first.
    r.pending.reset();
  }
  auto load = std::make_unique<PendingLoad>();
  load->op = std::make_shared<AsyncOperation>();
  load->op->buildIndex_ = buildIndex;
  load->scene = std::make_unique<Scene>(buildIndex, r.buildList[static_cast<size_t>(buildIndex)].first);
  load->scene->dormant_ = true;
  auto op = load->op;
  r.pending = std::move(load);
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  int index = BuildIndexOf(name);
  if (index < 0) {
    Log::Errorf("Scene '{}' is not in the build list", name);
    return nullptr;
  }
  return LoadSceneAsync(index);
}

// Calls ProcessSceneLoad in a loop, so a job step is polled until its work ends. Comparing the
// operation stops the loop if another load has taken this one's place.
void SceneManager::LoadScene(int buildIndex) {
  auto op = LoadSceneAsync(buildIndex);
  if (!op) return;
  op->SetAllowSceneActivation(true);
  Runtime::Impl& r = RT();
  while (r.pending && r.pending->op == op) r.ProcessSceneLoad();
}

bool SceneManager::IsLoading() {
  return RT().pending != nullptr;
}

int SceneManager::AddSceneLoadedListener(std::function<void(Scene&)> listener) {
  Runtime::Impl& r = RT();
  int id = r.nextListenerId++;
  r.sceneLoadedListeners.emplace_back(id, std::move(listener));
  return id;
}

void SceneManager::RemoveSceneLoadedListener(int id) {
  auto& v = RT().sceneLoadedListeners;
  v.erase(std::remove_if(v.begin(), v.end(), [id](auto& p) { return p.first == id; }), v.end());
}

void Runtime::Impl::ProcessSceneLoad() {
  if (!pending) return;
  PendingLoad& load = *pending;
  // The builder runs once, on the first call, and the first step follows in that same call.
  if (!load.stepsStarted) {
    load.stepsStarted = true;
    const SceneBuilder& builder = buildList[static_cast<size_t>(load.op->buildIndex_)].second;
    Scene* saved = creationScene;
    creationScene = load.scene.get();
    if (builder) builder(load.build);
    creationScene = saved;
  }
  // One step per frame, so a heavy scene is built across frames; a step that is not finished
  // (a worker job) is asked again next frame.
  auto& steps = load.build.steps_;
  if (load.nextStep < steps.size()) {
    Scene* saved = creationScene;
    creationScene = load.scene.get();
    bool done = steps[load.nextStep]();
    creationScene = saved;
    if (!pending || pending.get() != &load) return;  // a step started another load
    if (done) ++load.nextStep;
  }
  // A built scene reports exactly 0.9: 0.9f * n / n rounds below 0.9f for some step counts (3, 6,
  // 12, ...), and a loader holding activation until 0.9 would then wait forever.
  load.op->progress_ = load.nextStep >= steps.size()
                           ? 0.9f
                           : 0.9f * static_cast<float>(load.nextStep) / static_cast<float>(steps.size());
  // With four steps the progress goes 0.225, 0.45, 0.675, 0.9. Activation can follow the last step
  // in the same call; while it is held back, later calls skip the steps and only test the flag
  // again.
  if (load.nextStep >= steps.size() && load.op->allowActivation_) ActivatePending();
}

void Runtime::Impl::ActivatePending() {
  // Taken out first, so a load started by a hook or listener below becomes a new pending load
  // instead of replacing this one.
  std::unique_ptr<PendingLoad> load = std::move(pending);
  // The old scenes go first: their objects get their destroy hooks.
  std::vector<GameObject*> doomed;
  for (size_t i = 1; i < scenes.size(); ++i)
    for (GameObject* g : scenes[i]->roots_) doomed.push_back(g);
  // Handles, because destroying one object may run hooks that free another in the list; that one
  // is then skipped.
  std::vector<Handle<GameObject>> handles(doomed.begin(), doomed.end());
  for (auto& h : handles)
    if (GameObject* g = h.Get()) DestroyNow(*g);
  scenes.resize(1);
  // Then the new scene's objects are created and enabled, roots in order, parents before children.
  Scene* scene = load->scene.get();
  // Set before any hook runs, so the first Awake already finds this scene loaded and active.
  scene->dormant_ = false;
  scene->loaded_ = true;
  scenes.push_back(std::move(load->scene));
  activeScene = scene;
  std::vector<Handle<GameObject>> order;
  for (GameObject* root : scene->roots_) {
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
      GameObject* g = stack.back();
      stack.pop_back();
      order.emplace_back(g);
      Transform& t = g->GetTransform();
      // Pushed in reverse so the first child is popped first: A with children B and C, where B has
      // child D, gives A, B, D, C.
      for (int i = t.ChildCount() - 1; i >= 0; --i) stack.push_back(&t.Child(i)->GetGameObject());
    }
  }
  for (auto& h : order) {
    GameObject* g = h.Get();
    if (!g || g->IsDestroyed() || !g->ActiveInHierarchy()) continue;
    // Copied as handles, since a hook may add or remove components while the loop runs.
    std::vector<Handle<Component>> comps;
    for (size_t i = 0; i < g->ComponentCount(); ++i) comps.emplace_back(g->ComponentAt(i));
    for (auto& hc : comps) {
      Component* c = hc.Get();
      if (!c || !g->ActiveInHierarchy()) break;
      Internal::ActivateComponent(*c);
    }
  }
  load->op->progress_ = 1.0f;
  load->op->done_ = true;
  // Copied so a listener may add or remove listeners; one removed during this loop is still called
  // this time.
  auto listeners = sceneLoadedListeners;
  for (auto& [id, l] : listeners) l(*scene);
}

}  // namespace Engine
