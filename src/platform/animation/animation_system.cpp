// The registry of enabled animators and the subsystem that steps them each frame.
#include "platform/animation/animation_system.h"

#include "platform/animation/animator.h"
#include "platform/core/runtime.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Engine::Animation {

namespace {

std::vector<Animator*>& Registry() {
  static std::vector<Animator*> animators;
  return animators;
}

struct HalfRate {
  float distance = 0;
  bool hasViewpoint = false;
  Vec3 viewpoint{0, 0, 0};
  float zoom = 1;
};

HalfRate& Lod() {
  static HalfRate lod;
  return lod;
}

class AnimationSubsystem final : public Subsystem {
 public:
  void Animate(float gameDt) override { AnimateAll(gameDt); }
};

}  // namespace

void detail::Register(Animator* animator) {
  auto& r = Registry();
  if (std::find(r.begin(), r.end(), animator) != r.end()) return;
  // Halves alternate along the registry, so the same scene built twice splits the same way.
  animator->skipNextFar_ = (r.size() & 1u) != 0;
  r.push_back(animator);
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
  const HalfRate& lod = Lod();
  const bool halfRate = lod.distance > 0 && lod.hasViewpoint;
  const float far = lod.distance * lod.zoom;
  const float far2 = far * far;
  for (const Handle<Animator>& h : snapshot) {
    Animator* a = h.Get();
    if (!a || !a->IsActiveAndEnabled()) continue;
    if (halfRate && a->posedOnce_ &&
        Math::SqrMagnitude(a->GetTransform().Position() - lod.viewpoint) > far2) {
      a->skipNextFar_ = !a->skipNextFar_;
      if (!a->skipNextFar_) {
        // This frame is skipped: the bones hold the last pose, and its time is owed.
        a->owedSeconds_ += gameDt;
        continue;
      }
    }
    const float dt = gameDt + a->owedSeconds_;
    a->owedSeconds_ = 0;
    a->Animate(dt);
  }
}

void SetHalfRateDistance(float metres) {
  Lod().distance = std::isfinite(metres) ? std::max(0.0f, metres) : 0.0f;
}

float HalfRateDistance() {
  return Lod().distance;
}

void SetViewpoint(Vec3 position, float zoom) {
  Lod().viewpoint = position;
  Lod().zoom = std::isfinite(zoom) ? std::max(1.0f, zoom) : 1.0f;
  Lod().hasViewpoint = true;
}

void ClearViewpoint() {
  Lod().hasViewpoint = false;
}

void Install(Runtime& runtime) {
  if (runtime.FindSubsystem<AnimationSubsystem>()) return;
  runtime.AddSubsystem(std::make_unique<AnimationSubsystem>());
}

}  // namespace Engine::Animation
