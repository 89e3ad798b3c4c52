// The animation step of the frame: every enabled Animator advances by the frame's game time after
// tweens and before LateUpdate.
#pragma once

#include <vector>

namespace Engine {

class Animator;
class Runtime;

namespace Animation {

// Adds the animation subsystem to the runtime (once; a second call does nothing).
void Install(Runtime& runtime);

// Advances every enabled animator by dt seconds of game time (what the subsystem does each frame).
void AnimateAll(float gameDt);

// Animators currently enabled, in the order they were enabled.
const std::vector<Animator*>& EnabledAnimators();

namespace detail {
void Register(Animator* animator);
void Unregister(Animator* animator);
}  // namespace detail

}  // namespace Animation
}  // namespace Engine
