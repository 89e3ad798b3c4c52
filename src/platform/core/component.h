// Components: the behaviour attached to scene objects, with the lifecycle hooks the frame loop calls.
//
// Per object, in this order: Awake (when the object is first active), OnEnable, Start (once, before
// the first frame update, only if still active and enabled then), then every frame FixedUpdate (per
// physics step), Update and LateUpdate; OnDisable when disabled; OnDestroy when destroyed.
#pragma once

#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/runtime.h"
#include "platform/core/runtime_internal.h"

#include <cstdint>

namespace Engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

// Which per-frame hooks a component type overrides; filled in by GameObject::AddComponent so the
// frame loop only visits components that have work.
enum ComponentHooks : uint8_t {
  HookUpdate = 1 << 0,
  HookLateUpdate = 1 << 1,
  HookFixedUpdate = 1 << 2,
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject& GetGameObject() const { return *gameObject_; }
  Transform& GetTransform() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and its object active in the hierarchy.
  bool IsActiveAndEnabled() const;

  // Starts a routine on this component: it runs at once up to its first wait.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(RoutineHandle& handle);
  void StopAllCoroutines();

  template <class T>
  T* GetComponent() const;

  // Lifecycle hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Physics notices, delivered after the physics step, on both objects.
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}

  // Animation: the inverse-kinematics pass of the object's animator.
  virtual void OnAnimatorIK(int /*layerIndex*/) {}

  // Application notices (focus gained/lost, paused/resumed by the system).
  virtual void OnApplicationFocus(bool /*hasFocus*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}

 private:
  friend class GameObject;
  friend class Runtime;
  friend struct Runtime::Impl;
  friend void Internal::ActivateComponent(Component&);
  friend void Internal::DeactivateComponent(Component&);
  friend void Internal::StopRoutinesOf(Component&);
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered and OnDisable not yet
  uint8_t hooks_ = 0;
  int32_t listSlots_[3] = {-1, -1, -1};  // positions in the runtime's per-hook lists
  uint32_t routineCount_ = 0;            // live routines owned by this component
};

}  // namespace Engine
