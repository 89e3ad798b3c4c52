// The frame loop, object lifecycle bookkeeping, time and destruction.
#include "platform/core/runtime.h"

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/runtime_impl.h"
#include "platform/core/runtime_internal.h"
#include "platform/core/time.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Engine {
namespace {

Runtime* g_runtime = nullptr;

std::vector<std::function<void()>>& StartupHooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}

}  // namespace

Runtime::Impl& RT() {
  assert(g_runtime && "no Engine::Runtime exists");
  return g_runtime->impl();
}

// ---------------------------------------------------------------------------------------------
// Runtime

Runtime::Runtime(RuntimeConfig config) : config_(config), impl_(std::make_unique<Impl>()) {
  assert(!g_runtime && "only one Engine::Runtime at a time");
  g_runtime = this;
  impl_->fixedDeltaTime = config.fixedDeltaTime;
  Random::Seed(config.seed);
  // Scene 0 of the list holds the objects kept across loads; an untitled scene is active until the
  // first load so objects can be created straight away (tests, start-up hooks).
  impl_->scenes.push_back(std::make_unique<Scene>(-1, "DontDestroyOnLoad"));
  impl_->scenes[0]->loaded_ = true;
  impl_->scenes.push_back(std::make_unique<Scene>(-1, "Untitled"));
  impl_->scenes[1]->loaded_ = true;
  impl_->activeScene = impl_->scenes[1].get();
}

Runtime::~Runtime() {
  Impl& r = *impl_;
  r.pending.reset();
  // Destroy hooks run for everything still alive, then objects are freed.
  std::vector<GameObject*> roots;
  for (auto& s : r.scenes)
    for (GameObject* g : s->roots_) roots.push_back(g);
  for (GameObject* g : roots) r.DestroyNow(*g);
  for (auto& slot : r.routines)
    if (slot.active && slot.handle) slot.handle.destroy();
  r.routines.clear();
  r.objects.clear();
  r.ownedSubsystems.clear();
  g_runtime = nullptr;
}

Runtime& Runtime::Get() {
  assert(g_runtime && "no Engine::Runtime exists");
  return *g_runtime;
}

bool Runtime::Exists() {
  return g_runtime != nullptr;
}

const std::vector<Subsystem*>& Runtime::subsystems() const {
  return impl_->subsystems;
}

void Runtime::AddSubsystem(Subsystem* s) {
  if (std::find(impl_->subsystems.begin(), impl_->subsystems.end(), s) == impl_->subsystems.end())
    impl_->subsystems.push_back(s);
}

void Runtime::AddSubsystem(std::unique_ptr<Subsystem> s) {
  AddSubsystem(s.get());
  impl_->ownedSubsystems.push_back(std::move(s));
}

void Runtime::RemoveSubsystem(Subsystem* s) {
  auto& v = impl_->subsystems;
  v.erase(std::remove(v.begin(), v.end(), s), v.end());
}

void Runtime::ReserveForPlay() {
  Impl& r = *impl_;
  // Room for a quarter as many objects again as exist, and as many routines, starts and
  // destructions at once as a quarter of them (a soldier's bones and parts are most of the count).
  const size_t objects = r.objects.size();
  const size_t room = 256 + objects / 4;
  const auto grow = [](auto& list, size_t wanted) {
    if (list.capacity() < wanted) list.reserve(wanted);
  };
  grow(r.objects, objects + room);
  Internal::ReserveObjectSlots(objects + room);
  Internal::ReserveRoutineFrames(std::min<size_t>(room / 4, 256));
  for (auto& list : r.hookLists) grow(list, list.size() + room);
  grow(r.startQueue, room);
  grow(r.deferred, room);
  grow(r.deferredSpare, room);
  grow(r.routines, r.routines.size() + room);
  grow(r.freeRoutines, r.routines.capacity());
  grow(r.routineOrder, r.routines.capacity());
  grow(r.routineOrderGen, r.routines.capacity());
  grow(r.destroyQueue, room);
  grow(r.destroySpare, room);
  grow(r.delayedDestroy, room);
  grow(r.componentDestroyQueue, room);
  grow(r.componentDestroySpare, room);
  grow(r.hierarchySpare, room);
  // What a pool hands out with no parent becomes a root of its scene.
  for (auto& scene : r.scenes)
    if (scene) grow(scene->roots_, scene->roots_.size() + room);
  for (Subsystem* s : r.subsystems) s->ReserveForPlay();
}

void Runtime::AddStartupHook(std::function<void()> hook) {
  StartupHooks().push_back(std::move(hook));
}

void Runtime::RunStartupHooks() {
  auto hooks = std::move(StartupHooks());
  StartupHooks().clear();
  for (auto& h : hooks) h();
}

namespace {
template <class F>
void ForEachActiveComponent(Runtime::Impl& r, F&& f) {
  std::vector<Handle<Component>> targets;
  for (auto& o : r.objects) {
    if (!o->ActiveInHierarchy() || o->IsDestroyed()) continue;
    for (size_t i = 0; i < o->ComponentCount(); ++i) targets.emplace_back(o->ComponentAt(i));
  }
  for (auto& h : targets)
    if (Component* c = h.Get(); c && c->IsActiveAndEnabled()) f(*c);
}
}  // namespace

void Runtime::NotifyFocus(bool hasFocus) {
  ForEachActiveComponent(*impl_, [&](Component& c) { c.OnApplicationFocus(hasFocus); });
}

void Runtime::NotifyPause(bool paused) {
  ForEachActiveComponent(*impl_, [&](Component& c) { c.OnApplicationPause(paused); });
}

void Runtime::Step(float frameSeconds) {
  Impl& r = *impl_;
  r.inFrame = true;
  // A frame is never negative, NaN or endless: a stalled window or a bad caller cannot push the
  // clocks to infinity or ask for billions of physics steps.
  if (!(frameSeconds >= 0)) frameSeconds = 0;  // also catches NaN
  if (frameSeconds > MaxFrameSeconds) frameSeconds = MaxFrameSeconds;
  r.unscaledDeltaTime = frameSeconds;
  r.deltaTime = frameSeconds * r.timeScale;
  r.unscaledTime += frameSeconds;
  r.gameTime += r.deltaTime;

  // 1. Input and window events.
  for (Subsystem* s : r.subsystems) s->ReadInput();

  // 2. Fixed steps on game time.
  r.fixedAccumulator += r.deltaTime;
  const double eps = 1e-7;
  long long due = 0;
  if (r.fixedDeltaTime > 0 && std::isfinite(r.fixedAccumulator))
    due = static_cast<long long>(std::min((r.fixedAccumulator + eps) / r.fixedDeltaTime, 1e9));
  const long long steps = std::min<long long>(due, std::max(config_.maxFixedStepsPerFrame, 0));
  // What cannot be caught up is dropped at once, never stepped over one by one.
  r.fixedAccumulator -= static_cast<double>(due) * r.fixedDeltaTime;
  if (!(r.fixedAccumulator >= 0)) r.fixedAccumulator = 0;
  for (long long i = 0; i < steps; ++i) {
    r.inFixedStep = true;
    r.RunStarts();
    r.RunHookList(2);
    for (Subsystem* s : r.subsystems) s->FixedStep(r.fixedDeltaTime);
    r.inFixedStep = false;
    for (Subsystem* s : r.subsystems) s->AfterFixedStep();
  }

  // 3. Frame updates.
  r.RunStarts();
  r.RunHookList(0);
  // 4. Routines.
  r.ResumeRoutines(false);
  // 5. Tweens.
  for (Subsystem* s : r.subsystems) s->Tween(r.deltaTime, r.unscaledDeltaTime);
  // 6. Animation.
  for (Subsystem* s : r.subsystems) s->Animate(r.deltaTime);
  // 7. Late updates.
  r.RunHookList(1);
  // 8. Render, end of frame, destruction, scene loading.
  for (Subsystem* s : r.subsystems) s->Render();
  r.ResumeRoutines(true);
  for (Subsystem* s : r.subsystems) s->EndFrame();
  r.DestroyQueued();
  r.ProcessSceneLoad();
  ++r.frameCount;
  r.inFrame = false;
}

// ---------------------------------------------------------------------------------------------
// Lifecycle bookkeeping

GameObject* Runtime::Impl::CreateObject(std::string name, bool rect) {
  auto obj = std::unique_ptr<GameObject>(new GameObject(std::move(name), rect));
  GameObject* raw = obj.get();
  Scene* scene = creationScene ? creationScene : activeScene;
  raw->scene_ = scene;
  scene->roots_.push_back(raw);
  raw->ownedAt_ = objects.size();
  objects.push_back(std::move(obj));
  if (deferDepth > 0) deferred.emplace_back(raw);
  return raw;
}

void Runtime::Impl::RegisterHooks(Component& c) {
  for (int l = 0; l < 3; ++l) {
    if (!(c.hooks_ & (1 << l)) || c.listSlots_[l] >= 0) continue;
    c.listSlots_[l] = static_cast<int32_t>(hookLists[l].size());
    hookLists[l].push_back(&c);
  }
}

void Runtime::Impl::UnregisterHooks(Component& c) {
  for (int l = 0; l < 3; ++l) {
    if (c.listSlots_[l] < 0) continue;
    hookLists[l][static_cast<size_t>(c.listSlots_[l])] = nullptr;
    c.listSlots_[l] = -1;
    hookListDirty[l] = true;
  }
}

void Runtime::Impl::CompactHookList(int l) {
  if (!hookListDirty[l]) return;
  auto& v = hookLists[l];
  size_t w = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i]) continue;
    v[w] = v[i];
    v[w]->listSlots_[l] = static_cast<int32_t>(w);
    ++w;
  }
  v.resize(w);
  hookListDirty[l] = false;
}

void Runtime::Impl::RunHookList(int l) {
  auto& v = hookLists[l];
  // Components added during the pass are appended; they are skipped until started.
  for (size_t i = 0; i < v.size(); ++i) {
    Component* c = v[i];
    if (!c || !c->started_) continue;
    switch (l) {
      case 0:
        c->Update();
        break;
      case 1:
        c->LateUpdate();
        break;
      default:
        c->FixedUpdate();
        break;
    }
  }
  CompactHookList(l);
}

void Runtime::Impl::RunStarts() {
  // Starts may create objects that queue more starts; those run in the same pass.
  for (size_t i = 0; i < startQueue.size(); ++i) {
    Component* c = startQueue[i].Get();
    if (!c) continue;
    c->startQueued_ = false;
    if (c->started_ || !c->enabledCalled_ || !c->IsActiveAndEnabled()) continue;
    c->started_ = true;
    c->Start();
  }
  startQueue.clear();
}

namespace Internal {

void ActivateComponent(Component& c) {
  Runtime::Impl& r = RT();
  GameObject& obj = c.GetGameObject();
  if (!c.awoken_) {
    c.awoken_ = true;
    c.Awake();
    if (!obj.ActiveInHierarchy() || obj.IsDestroyed()) return;
  }
  if (c.enabled_ && !c.enabledCalled_) {
    c.enabledCalled_ = true;
    r.RegisterHooks(c);
    c.OnEnable();
    if (!c.started_ && !c.startQueued_) {
      c.startQueued_ = true;
      r.startQueue.emplace_back(&c);
    }
  }
}

void DeactivateComponent(Component& c) {
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  RT().UnregisterHooks(c);
  c.OnDisable();
}

bool HooksDeferred(const GameObject& object) {
  Runtime::Impl& r = RT();
  return object.GetScene()->IsBeingBuilt() || r.deferDepth > 0;
}

void RememberDeferred(GameObject& object) {
  Runtime::Impl& r = RT();
  if (object.GetScene()->IsBeingBuilt()) return;  // the scene's activation wakes everything
  r.deferred.emplace_back(&object);
}

void QueueDestroy(GameObject& object, float delay) {
  Runtime::Impl& r = RT();
  if (delay > 0)
    r.delayedDestroy.emplace_back(&object, r.gameTime + delay);
  else
    r.destroyQueue.emplace_back(&object);
}

void QueueDestroy(Component& component) {
  RT().componentDestroyQueue.emplace_back(&component);
}

}  // namespace Internal

namespace {

// Takes a queue's contents out and leaves it empty with the spare capacity, so hooks run while the
// taken list is worked through can queue more. A nested pass finds the spare already taken and
// simply allocates.
template <class T>
std::vector<T> TakeQueue(std::vector<T>& queue, std::vector<T>& spare) {
  std::vector<T> taken;
  taken.swap(queue);
  queue.swap(spare);
  return taken;
}

// Keeps the larger of a worked-through list's capacity and the spare for the next pass.
template <class T>
void ReturnSpare(std::vector<T>& done, std::vector<T>& spare) {
  done.clear();
  if (done.capacity() > spare.capacity()) spare.swap(done);
}

}  // namespace

void Runtime::Impl::FlushDeferred() {
  auto list = TakeQueue(deferred, deferredSpare);
  for (auto& h : list) {
    GameObject* g = h.Get();
    if (!g || g->IsDestroyed() || !g->ActiveInHierarchy() || g->GetScene()->IsBeingBuilt()) continue;
    for (size_t i = 0; i < g->ComponentCount(); ++i) {
      Component* c = g->ComponentAt(i);
      if (!c->awoken_ || (c->enabled_ && !c->enabledCalled_)) Internal::ActivateComponent(*c);
      if (!g->ActiveInHierarchy()) break;
    }
  }
  ReturnSpare(list, deferredSpare);
}

// ---------------------------------------------------------------------------------------------
// Destruction

void Runtime::Impl::DestroyQueued() {
  // Delayed destruction counts game time and ignores whether the object is active.
  for (size_t i = 0; i < delayedDestroy.size();) {
    auto& [h, due] = delayedDestroy[i];
    if (!h.Get()) {
      delayedDestroy[i] = delayedDestroy.back();
      delayedDestroy.pop_back();
    } else if (gameTime + 1e-7 >= due) {
      destroyQueue.push_back(h);
      delayedDestroy[i] = delayedDestroy.back();
      delayedDestroy.pop_back();
    } else {
      ++i;
    }
  }
  // Destroy hooks may queue more destruction; loop until quiet.
  while (!destroyQueue.empty() || !componentDestroyQueue.empty()) {
    auto comps = TakeQueue(componentDestroyQueue, componentDestroySpare);
    for (auto& h : comps) {
      Component* c = h.Get();
      if (!c) continue;
      GameObject& g = c->GetGameObject();
      Internal::DeactivateComponent(*c);
      Internal::StopRoutinesOf(*c);
      if (c->awoken_) c->OnDestroy();
      for (Subsystem* s : subsystems) s->OnComponentDestroyed(*c);
      UnregisterHooks(*c);
      for (size_t i = 0; i < g.components_.size(); ++i) {
        if (g.components_[i].get() == c) {
          g.components_.erase(g.components_.begin() + static_cast<long>(i));
          break;
        }
      }
    }
    ReturnSpare(comps, componentDestroySpare);
    auto objs = TakeQueue(destroyQueue, destroySpare);
    for (auto& h : objs)
      if (GameObject* g = h.Get()) DestroyNow(*g);
    ReturnSpare(objs, destroySpare);
  }
}

void Runtime::Impl::DestroyNow(GameObject& obj) {
  // Collect the hierarchy, parents first.
  std::vector<GameObject*> all;
  all.swap(hierarchySpare);
  all.push_back(&obj);
  for (size_t i = 0; i < all.size(); ++i) {
    Transform& t = all[i]->GetTransform();
    for (int c = 0; c < t.ChildCount(); ++c) all.push_back(&t.Child(c)->GetGameObject());
  }
  for (GameObject* g : all) g->destroyQueued_ = true;
  for (GameObject* g : all)
    for (auto& c : g->components_) Internal::DeactivateComponent(*c);
  for (GameObject* g : all) {
    for (auto& c : g->components_) {
      Internal::StopRoutinesOf(*c);
      if (c->awoken_) c->OnDestroy();
      UnregisterHooks(*c);
      for (Subsystem* s : subsystems) s->OnComponentDestroyed(*c);
    }
  }
  for (GameObject* g : all)
    for (Subsystem* s : subsystems) s->OnObjectDestroyed(*g);
  // Unlink and free, children first so no freed node is referenced.
  obj.GetTransform().SetParent(nullptr, false);
  for (auto it = all.rbegin(); it != all.rend(); ++it) FreeObject(**it);
  ReturnSpare(all, hierarchySpare);
}

void Runtime::Impl::FreeObject(GameObject& obj) {
  Transform& t = obj.GetTransform();
  t.DetachFromParent();
  for (int i = t.ChildCount() - 1; i >= 0; --i) t.Child(i)->parent_ = nullptr;
  t.children_.clear();
  if (Scene* s = obj.scene_) {
    auto& roots = s->roots_;
    roots.erase(std::remove(roots.begin(), roots.end(), &obj), roots.end());
  }
  // Its place is kept with it (a search of the list made freeing a scene quadratic in its size).
  const size_t i = obj.ownedAt_;
  if (i >= objects.size() || objects[i].get() != &obj) return;
  objects[i].swap(objects.back());
  objects[i]->ownedAt_ = i;
  objects.pop_back();  // frees obj
}

// ---------------------------------------------------------------------------------------------
// Time

float Time::DeltaTime() {
  auto& r = RT();
  return r.inFixedStep ? r.fixedDeltaTime : r.deltaTime;
}
float Time::UnscaledDeltaTime() {
  return RT().unscaledDeltaTime;
}
float Time::GameTime() {
  return static_cast<float>(RT().gameTime);
}
float Time::UnscaledTime() {
  return static_cast<float>(RT().unscaledTime);
}
float Time::TimeScale() {
  return RT().timeScale;
}
void Time::SetTimeScale(float s) {
  // NaN and negative stop time; infinity and absurd factors are held at a hundredfold.
  RT().timeScale = s > 0 ? std::min(s, 100.0f) : 0;
}
float Time::FixedDeltaTime() {
  return RT().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float s) {
  if (s >= 1e-4f && s <= 1.0f) RT().fixedDeltaTime = s;
}
uint64_t Time::FrameCount() {
  return RT().frameCount;
}
bool Time::InFixedStep() {
  return RT().inFixedStep;
}

}  // namespace Engine

namespace Engine {
bool Time::InFrame() {
  return RT().inFrame;
}
double Time::GameTimeAsDouble() {
  return RT().gameTime;
}
double Time::UnscaledTimeAsDouble() {
  return RT().unscaledTime;
}
}  // namespace Engine
