// The registry of enabled animators and the subsystem that steps them each frame.
#include "platform/animation/animation_system.h"

#include "platform/animation/animator.h"
#include "platform/core/runtime.h"

#include <algorithm>
#include <memory>

namespace Engine::Animation {

namespace {

std::vector<Animator*>& Registry() {
  static std::vector<Animator*> animators;
  return animators;
}

class AnimationSubsystem final : public Subsystem {
 public:
  void Animate(float gameDt) override { AnimateAll(gameDt); }
};

}  // namespace

void detail::Register(Animator* animator) {
  auto& r = Registry();
  if (std::find(r.begin(), r.end(), animator) == r.end()) r.push_back(animator);
}

void detail::Unregister(Animator* animator) {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), animator), r.end());
}

const std::vector<Animator*>& EnabledAnimators() {
  return Registry();
}

void AnimateAll(float gameDt) {
  // Event callbacks may enable, disable or destroy animators; step a snapshot of handles, and only
  // those still enabled when their turn comes.
  static std::vector<Handle<Animator>> snapshot;
  snapshot.clear();
  for (Animator* a : Registry()) snapshot.emplace_back(a);
  for (const Handle<Animator>& h : snapshot) {
    Animator* a = h.Get();
    if (a && a->IsActiveAndEnabled()) a->Animate(gameDt);
  }
}

void Install(Runtime& runtime) {
  if (runtime.FindSubsystem<AnimationSubsystem>()) return;
  runtime.AddSubsystem(std::make_unique<AnimationSubsystem>());
}

}  // namespace Engine::Animation
