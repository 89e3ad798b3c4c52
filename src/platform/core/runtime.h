// The frame loop and the owner of everything in the engine: scenes, objects, routines, time, and the
// facilities (physics, animation, tweens, rendering, audio, input) that plug in as subsystems.
//
// One frame, in order:
//   1. input and window events                    (Subsystem::ReadInput)
//   2. fixed steps: FixedUpdate, the physics step, trigger and contact callbacks
//                                                 (Subsystem::FixedStep, Subsystem::AfterFixedStep)
//   3. Update of all components
//   4. routines waiting for the next frame, a time or a condition
//   5. tweens                                     (Subsystem::Tween)
//   6. animation and inverse kinematics           (Subsystem::Animate)
//   7. LateUpdate
//   8. render, routines waiting for the end of the frame, deferred destruction, scene loading
//                                                 (Subsystem::Render, Subsystem::EndFrame)
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Engine {

class Component;
class GameObject;

// A facility that takes part in the frame. Subsystems are called in the order they were added.
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual void ReadInput() {}
  virtual void FixedStep(float /*fixedDt*/) {}  // after all FixedUpdate hooks of this step
  virtual void AfterFixedStep() {}              // deliver physics callbacks
  virtual void Tween(float /*gameDt*/, float /*unscaledDt*/) {}
  virtual void Animate(float /*gameDt*/) {}
  virtual void Render() {}
  virtual void EndFrame() {}
  // An object is about to be freed (its components already got OnDestroy).
  virtual void OnObjectDestroyed(GameObject& /*object*/) {}
  virtual void OnComponentDestroyed(Component& /*component*/) {}
  // A level has loaded: make room in the working lists for the play ahead, so that none of them
  // has to grow (allocate) while playing.
  virtual void ReserveForPlay() {}
};

struct RuntimeConfig {
  float fixedDeltaTime = 0.02f;   // seconds of game time per physics step
  int maxFixedStepsPerFrame = 8;  // the physics catches up at most this many steps a frame
  uint64_t seed = 1;
};

class Runtime {
 public:
  explicit Runtime(RuntimeConfig config = {});
  ~Runtime();  // destroys every scene and object
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The live runtime (exactly one at a time).
  static Runtime& Get();
  static bool Exists();

  // Longest frame the clocks take in: a longer one (a stall, a bad caller) counts as this long.
  static constexpr float MaxFrameSeconds = 1.0f;
  // Runs one frame whose real duration is frameSeconds (game time = that × time scale); negative or
  // NaN counts as 0, more than MaxFrameSeconds as MaxFrameSeconds. At most maxFixedStepsPerFrame
  // fixed steps run; the rest of a long frame's game time is dropped.
  void Step(float frameSeconds);

  // Adds a facility; the runtime does not own it unless given a unique_ptr.
  void AddSubsystem(Subsystem* subsystem);
  void AddSubsystem(std::unique_ptr<Subsystem> subsystem);
  void RemoveSubsystem(Subsystem* subsystem);
  template <class T>
  T* FindSubsystem() const {
    for (Subsystem* s : subsystems())
      if (auto* t = dynamic_cast<T*>(s)) return t;
    return nullptr;
  }

  // Application notices from the window or the system; forwarded to every active component.
  void NotifyFocus(bool hasFocus);
  void NotifyPause(bool paused);

  // Calls a function at start-up hooks time (before the first scene loads); runs each once.
  static void AddStartupHook(std::function<void()> hook);
  void RunStartupHooks();

  // Makes room, from what the loaded scenes hold, in the runtime's own queues and tables (routines,
  // destruction, activation, hooks, object slots) and then in every subsystem's, so that a frame
  // of play allocates nothing where the level's content stays within what was counted.
  void ReserveForPlay();

  const RuntimeConfig& Config() const { return config_; }

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  const std::vector<Subsystem*>& subsystems() const;
  RuntimeConfig config_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
