// The runtime's private state, shared by the core's .cpp files.
#pragma once

#include "platform/core/game_object.h"
#include "platform/core/routine.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {

struct RoutineSlot {
  Routine::Handle handle;
  Handle<Component> owner;
  uint32_t generation = 0;
  uint32_t parent = 0;          // slot waiting for this one to end, 0 for none
  uint32_t child = 0;           // slot this one waits for
  int64_t suspendedPhase = -1;  // frame × 2 (+1 at the end of the frame) when it last suspended
  bool active = false;
  bool running = false;
  bool stopRequested = false;
};

struct PendingLoad {
  std::shared_ptr<AsyncOperation> op;
  std::unique_ptr<Scene> scene;
  SceneBuild build;
  size_t nextStep = 0;
  bool stepsStarted = false;
};

struct Runtime::Impl {
  // Time.
  double gameTime = 0, unscaledTime = 0;
  float deltaTime = 0, unscaledDeltaTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;
  double fixedAccumulator = 0;
  uint64_t frameCount = 0;
  bool inFixedStep = false;
  bool inFrame = false;  // inside Runtime::Step

  std::vector<Subsystem*> subsystems;
  std::vector<std::unique_ptr<Subsystem>> ownedSubsystems;

  // Objects: owned here, listed by their scene's roots.
  std::vector<std::unique_ptr<GameObject>> objects;
  std::vector<std::unique_ptr<Scene>> scenes;  // loaded scenes; [0] is the scene kept across loads
  Scene* activeScene = nullptr;
  Scene* creationScene = nullptr;  // where Create puts objects (the scene being built, else active)
  int deferDepth = 0;
  std::vector<Handle<GameObject>> deferred;
  // Capacity handed back by the last flush, so the queue does not grow anew after every flush.
  std::vector<Handle<GameObject>> deferredSpare;

  // Per-hook component lists (null holes compacted after each pass).
  std::vector<Component*> hookLists[3];
  bool hookListDirty[3] = {false, false, false};
  std::vector<Handle<Component>> startQueue;

  // Routines.
  std::vector<RoutineSlot> routines{RoutineSlot{}};  // slot 0 unused
  std::vector<uint32_t> freeRoutines;
  std::vector<uint32_t> routineOrder;  // active slots in start order
  std::vector<uint32_t> routineOrderGen;

  // Destruction.
  std::vector<Handle<GameObject>> destroyQueue;
  std::vector<std::pair<Handle<GameObject>, double>> delayedDestroy;
  std::vector<Handle<Component>> componentDestroyQueue;
  // Capacity the destruction passes hand back between frames (the queues above are swapped out
  // while they are worked through, and a destroy hook may queue more).
  std::vector<Handle<GameObject>> destroySpare;
  std::vector<Handle<Component>> componentDestroySpare;
  std::vector<GameObject*> hierarchySpare;

  // Scenes.
  std::vector<std::pair<std::string, SceneBuilder>> buildList;
  std::unique_ptr<PendingLoad> pending;
  std::vector<std::pair<int, std::function<void(Scene&)>>> sceneLoadedListeners;
  int nextListenerId = 1;

  // Frame plumbing.
  GameObject* CreateObject(std::string name, bool rect);
  void RunStarts();
  void RunHookList(int list);
  void CompactHookList(int list);
  void RegisterHooks(Component& c);
  void UnregisterHooks(Component& c);
  void ResumeRoutines(bool endOfFrame);
  void ResumeSlot(uint32_t index);
  void FinishSlot(uint32_t index);
  uint32_t StartRoutine(Component& owner, Routine::Handle h, uint32_t parent);
  void StopRoutine(uint32_t index);
  void DestroyQueued();
  void DestroyNow(GameObject& obj);
  void FreeObject(GameObject& obj);
  void FlushDeferred();
  void ProcessSceneLoad();
  void ActivatePending();
  Scene& PersistentScene() { return *scenes[0]; }
};

Runtime::Impl& RT();

}  // namespace Engine
