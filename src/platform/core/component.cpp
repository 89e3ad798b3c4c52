// Components: enabling, and the routines they run.
#include "platform/core/component.h"

#include "platform/core/game_object.h"
#include "platform/core/runtime_impl.h"
#include "platform/core/runtime_internal.h"

namespace Engine {

// Switches components on and off and starts or stops the routines tied to them. Activation and new
// routines both require an object that is active in the hierarchy and not queued for destruction.
// The hooks and the routine bookkeeping themselves run through Internal and the runtime.
Component::~Component() = default;

Transform& Component::GetTransform() const {
  return gameObject_->GetTransform();
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && gameObject_ && gameObject_->ActiveInHierarchy() && !gameObject_->IsDestroyed();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  // Stored ahead of the checks below, so a change made on an inactive object is kept.
  enabled_ = enabled;
  if (!gameObject_ || !gameObject_->ActiveInHierarchy() || gameObject_->IsDestroyed()) return;
  if (Internal::HooksDeferred(*gameObject_)) return;
  if (enabled)
    Internal::ActivateComponent(*this);
  else
    Internal::DeactivateComponent(*this);
}

RoutineHandle Component::StartCoroutine(Routine routine) {
  if (!routine.Valid()) return {};
  // Release passes ownership here, so the early exit must destroy the handle itself.
  Routine::Handle h = routine.Release();
  if (!gameObject_ || !gameObject_->ActiveInHierarchy() || gameObject_->IsDestroyed()) {
    // An inactive object cannot run routines.
    h.destroy();
    return {};
  }
  Runtime::Impl& r = RT();
  uint32_t index = r.StartRoutine(*this, h, 0);
  if (index == 0) return {};
  return RoutineHandle(index, r.routines[index].generation);
}

void Component::StopCoroutine(RoutineHandle& handle) {
  handle.Stop();
}

void Component::StopAllCoroutines() {
  Internal::StopRoutinesOf(*this);
}

}  // namespace Engine
