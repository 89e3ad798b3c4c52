// Tweens and sequences: timed changes of positions, rotations, scales, colours and any value reached
// through a getter and a setter, with easing, delays, loops, string ids and callbacks.
//
//   Engine::Tween t = Engine::Tweens::Move(transform, {0, 2, 0}, 0.5f).SetEase(Engine::Ease::OutQuad);
//   Engine::Sequence s = Engine::Tweens::CreateSequence();
//   s.Append(Engine::Tweens::Scale(transform, 1.2f, 0.1f)).AppendInterval(0.3f).AppendCallback([] {});
//   s.SetId("pulse");
//
// Rules:
//  - A tween starts playing by itself on the next update after it was made; it reads its start value
//    when it starts (after its delay), and each step of a sequence reads its start value when that
//    step begins, not when the sequence is built.
//  - A finished tween or sequence is killed (unless SetAutoKill(false)); its id is then no longer
//    found and its handle reads as inactive.
//  - A tween bound to a target object (the transform's object, or SetTarget) is killed without
//    touching the target when the target is destroyed or becomes inactive in the hierarchy; its
//    kill callback still runs.
//  - Callbacks may start, complete or kill any tween, including the one that called them.
//  - Handles are an id and a generation: they are safe to keep and read as inactive once the tween
//    is gone. A tween added to a sequence belongs to it: control the sequence, not the step.
//
// Tweens advance in the frame's tween phase (Tweens::Install adds the subsystem); by default in
// game time (frozen at time scale 0), or independent of the time scale with SetUpdate(true).
#pragma once

#include "platform/core/math.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Object;
class Runtime;
class Transform;
class RectTransform;

// Easing curves: map the linear progress 0..1 to the eased progress (Back and Elastic overshoot).
enum class Ease : uint8_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

// Eased progress for linear progress t (0..1); 0 maps to 0 and 1 to 1 for every curve.
float Evaluate(Ease ease, float t);
// Name of the curve ("OutQuad"); empty for an unknown value.
std::string_view EaseName(Ease ease);

enum class LoopType : uint8_t {
  Restart,      // each loop starts again from the start value
  Yoyo,         // every other loop plays backwards
  Incremental,  // each loop continues from the previous end (not for quaternion rotations)
};

// How an Euler-angle rotation tween reaches its end.
enum class RotateMode : uint8_t {
  Fast,           // each angle takes the shorter way (never more than 180 degrees)
  FastBeyond360,  // each angle moves by exactly end - start (can spin whole turns)
};

// A handle to a tween or a sequence. Copyable; empty by default; reads as inactive once the tween is
// killed. The setters return the handle so calls chain; they do nothing on an inactive handle.
class Tween {
 public:
  Tween() = default;

  // Alive: not killed (a finished auto-kill tween is killed).
  bool IsActive() const;
  // Alive and not paused (also while waiting out its delay).
  bool IsPlaying() const;
  // Reached its end (only observable with SetAutoKill(false), or inside OnComplete).
  bool IsComplete() const;
  bool IsSequence() const;
  // Belongs to a sequence (controlled through it).
  bool IsNested() const;
  explicit operator bool() const { return IsActive(); }
  bool operator==(const Tween& o) const { return index_ == o.index_ && generation_ == o.generation_; }

  // Settings (take effect before the tween starts; delay, loops and ease also later).
  Tween SetId(std::string_view id);
  std::string_view Id() const;  // empty when unset or inactive
  // Binds the tween to an object (a GameObject or a component): see the rules above.
  Tween SetTarget(const Object* target);
  Tween SetEase(Ease ease);
  Tween SetDelay(float seconds);
  // Number of plays; -1 repeats forever (not inside a sequence); 0 and 1 play once.
  Tween SetLoops(int loops, LoopType type = LoopType::Restart);
  // true: independent of the time scale (unscaled time); false: game time. Ignored for steps of a
  // sequence, which follow their sequence's clock.
  Tween SetUpdate(bool unscaled);
  // false keeps the tween alive (and its handle valid) after it completes, until Kill.
  Tween SetAutoKill(bool autoKill);
  // The end value is an offset from the start value (a rotation is applied on top of the start).
  Tween SetRelative(bool relative = true);

  // Callbacks. OnStart: once, when it first starts playing (after its delay). OnUpdate: after every
  // update that moved it. OnStepComplete: at the end of every loop. OnComplete: at the end of the
  // last loop. OnKill: when it is killed, for whatever reason (also completion with auto-kill).
  Tween OnStart(std::function<void()> callback);
  Tween OnUpdate(std::function<void()> callback);
  Tween OnStepComplete(std::function<void()> callback);
  Tween OnComplete(std::function<void()> callback);
  Tween OnKill(std::function<void()> callback);

  // Control (ignored on steps of a sequence, which follow it).
  void Pause();
  void Play();
  void TogglePause();
  // Jumps to the end state (end values, OnComplete) and, with auto-kill, kills it.
  void Complete();
  // Ends the tween where it is; with complete = true it first jumps to its end state as Complete().
  void Kill(bool complete = false);
  // Back to the beginning (values rewound to their start) and playing, delay included.
  void Restart();

  // Seconds of one loop (includeLoops: all loops, without the delay; -1 for infinite loops).
  float Duration(bool includeLoops = false) const;
  // Seconds played since it started (after the delay), across loops.
  float Elapsed() const;
  // Loops completed so far.
  int CompletedLoops() const;

 protected:
  friend struct TweenAccess;
  uint32_t index_ = 0;
  uint32_t generation_ = 0;  // 0 is never live
};

// A handle to a sequence: a timeline of tweens, intervals and callbacks. Building it is only
// possible before it starts (on the next update after its creation); later calls are ignored and
// logged as errors. A tween can be added to one sequence only, and only before it has started.
class Sequence : public Tween {
 public:
  Sequence() = default;

  // Adds the tween after everything so far.
  Sequence Append(Tween tween);
  // Adds the tween at the start time of the last tween appended, joined or inserted.
  Sequence Join(Tween tween);
  // Adds the tween at a time in seconds from the start of the sequence.
  Sequence Insert(float atSeconds, Tween tween);
  // Adds the tween at the beginning, shifting everything else by its duration.
  Sequence Prepend(Tween tween);
  Sequence AppendInterval(float seconds);
  // Shifts everything by this many seconds.
  Sequence PrependInterval(float seconds);
  Sequence AppendCallback(std::function<void()> callback);
  Sequence InsertCallback(float atSeconds, std::function<void()> callback);

  // The settings of Tween, returning the sequence so calls chain.
  Sequence SetId(std::string_view id) { return Same(Tween::SetId(id)); }
  Sequence SetTarget(const Object* target) { return Same(Tween::SetTarget(target)); }
  Sequence SetEase(Ease ease) { return Same(Tween::SetEase(ease)); }
  Sequence SetDelay(float seconds) { return Same(Tween::SetDelay(seconds)); }
  Sequence SetLoops(int loops, LoopType type = LoopType::Restart) {
    return Same(Tween::SetLoops(loops, type));
  }
  Sequence SetUpdate(bool unscaled) { return Same(Tween::SetUpdate(unscaled)); }
  Sequence SetAutoKill(bool autoKill) { return Same(Tween::SetAutoKill(autoKill)); }
  Sequence OnStart(std::function<void()> cb) { return Same(Tween::OnStart(std::move(cb))); }
  Sequence OnUpdate(std::function<void()> cb) { return Same(Tween::OnUpdate(std::move(cb))); }
  Sequence OnStepComplete(std::function<void()> cb) { return Same(Tween::OnStepComplete(std::move(cb))); }
  Sequence OnComplete(std::function<void()> cb) { return Same(Tween::OnComplete(std::move(cb))); }
  Sequence OnKill(std::function<void()> cb) { return Same(Tween::OnKill(std::move(cb))); }

 private:
  friend struct TweenAccess;
  Sequence Same(Tween) const { return *this; }
};

namespace Tweens {

// Facility-wide configuration.
struct Settings {
  bool recycle = false;        // handles of killed tweens never come back to life (always the case here)
  bool safeMode = false;       // destroyed or inactive targets are handled regardless of this flag
  bool logErrorsOnly = true;   // the facility logs only errors (bad calls); no warnings or info
  int tweenCapacity = 500;     // tweens reserved up front
  int sequenceCapacity = 100;  // sequences reserved up front
  Ease defaultEase = Ease::Linear;
  LoopType defaultLoopType = LoopType::Restart;
  bool defaultUnscaled = false;  // new tweens follow game time
  bool defaultAutoKill = true;
};

// Applies the settings and reserves the capacity. Done once at start-up; also on first use.
void Init(const Settings& settings = {});
const Settings& GetSettings();
// Adds the tween subsystem to the frame loop (its Tween phase calls Update). Drops every tween
// left from an earlier runtime first.
void Install(Runtime& runtime);
// Advances every playing tween; gameDt in game time, unscaledDt in real time (seconds).
void Update(float gameDt, float unscaledDt);
// Drops every tween and sequence without running any callback (runtime teardown, tests).
void Reset();

// Transform tweens; each is bound to the transform's object.
Tween Move(Transform& t, Vec3 end, float duration);  // world position
Tween MoveX(Transform& t, float end, float duration);
Tween MoveY(Transform& t, float end, float duration);
Tween MoveZ(Transform& t, float end, float duration);
Tween MoveLocal(Transform& t, Vec3 end, float duration);
Tween MoveLocalX(Transform& t, float end, float duration);
Tween MoveLocalY(Transform& t, float end, float duration);
Tween MoveLocalZ(Transform& t, float end, float duration);
Tween MoveAnchored(RectTransform& t, Vec2 end, float duration);  // anchored position
Tween MoveAnchoredX(RectTransform& t, float end, float duration);
Tween MoveAnchoredY(RectTransform& t, float end, float duration);
Tween Rotate(Transform& t, Quat end, float duration);  // world rotation, the shorter way
Tween Rotate(Transform& t, Vec3 endEuler, float duration, RotateMode mode = RotateMode::Fast);
Tween RotateLocal(Transform& t, Quat end, float duration);
Tween RotateLocal(Transform& t, Vec3 endEuler, float duration, RotateMode mode = RotateMode::Fast);
Tween Scale(Transform& t, Vec3 end, float duration);   // local scale
Tween Scale(Transform& t, float end, float duration);  // uniform
Tween ScaleX(Transform& t, float end, float duration);
Tween ScaleY(Transform& t, float end, float duration);
Tween ScaleZ(Transform& t, float end, float duration);

// Any value through a getter and a setter (images, texts, materials, audio volume...). Bind a
// target with SetTarget so the tween ends when its owner goes away.
Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
Tween To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration);
Tween To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration);
Tween To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);
// Only the alpha of a colour; the other channels are read again every update and kept.
Tween Fade(std::function<Color()> get, std::function<void(Color)> set, float endAlpha, float duration);
// A value from one number to another, handed to the setter every update.
Tween Float(float from, float to, float duration, std::function<void(float)> set);

Sequence CreateSequence();

// Every tween and sequence of the process (steps of sequences follow their sequence).
void PauseAll();
void PlayAll();
void KillAll(bool complete = false);
// By string id; each returns how many tweens it affected.
int PauseById(std::string_view id);
int PlayById(std::string_view id);
int KillById(std::string_view id, bool complete = false);
int CompleteById(std::string_view id);
// The first live tween with this id (in creation order), or an empty handle.
Tween Find(std::string_view id);
// Appends every live tween with this id to out.
void FindAll(std::string_view id, std::vector<Tween>& out);
bool IsTweening(std::string_view id);
// Tweens bound to this target object.
int KillByTarget(const Object* target, bool complete = false);

// Live tweens and sequences, not counting steps inside sequences.
int ActiveCount();
// Of those, the ones not paused.
int PlayingCount();

}  // namespace Tweens
}  // namespace Engine
