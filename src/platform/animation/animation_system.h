// The animation step of the frame: every enabled Animator advances by the frame's game time after
// tweens and before LateUpdate.
#pragma once

#include "platform/core/math.h"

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

// Animators farther than this from the viewpoint are posed on every other frame only (half of them
// on each), every time by the game time of both frames, so their clips, events and transitions keep
// time. 0 (the default) poses every animator every frame.
void SetHalfRateDistance(float metres);
float HalfRateDistance();
// Where the scene is seen from (its camera), told by the view's owner each frame; with none, every
// animator is posed every frame. A zoomed view (a scope) brings things nearer by its zoom: the
// half-rate distance is multiplied by it.
void SetViewpoint(Vec3 position, float zoom = 1.0f);
void ClearViewpoint();

namespace detail {
void Register(Animator* animator);
void Unregister(Animator* animator);
}  // namespace detail

}  // namespace Animation
}  // namespace Engine
