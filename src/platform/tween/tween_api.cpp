// The public face of the tween facility: handle methods, the factories of transform and value
// tweens, global control by id and target, and the frame-loop subsystem.
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/rect_transform.h"
#include "platform/core/runtime.h"
#include "platform/tween/tween_internal.h"

#include <fmt/format.h>

namespace Engine {
using namespace TweenDetail;

// Bridges the handle classes and the manager.
struct TweenAccess {
  // Resolves a handle to its node, or null once the index and generation no longer match a live
  // one. The handle methods below go through this before touching a node, which is why calls on a
  // dead handle do nothing or return a neutral value.
  static Node* Live(const Tween& t) { return Manager::Get().Live(t.index_, t.generation_); }
  // Stamps the handle with the generation the slot has right now, so the index must belong to a
  // node that is live at this moment, such as one just allocated or one being visited by
  // ForEachRoot.
  static Tween MakeTween(uint32_t index) {
    Tween t;
    t.index_ = index;
    t.generation_ = Manager::Get().At(index).generation;
    return t;
  }
  static Sequence MakeSequence(uint32_t index) {
    Sequence s;
    s.index_ = index;
    s.generation_ = Manager::Get().At(index).generation;
    return s;
  }
  // Drops the generation, so the caller must already know the handle is live: StepIndex checks
  // first, and the factories use it on a tween they have just made.
  static uint32_t Index(const Tween& t) { return t.index_; }
};

namespace {

Manager& M() {
  return Manager::Get();
}

// A root node for control calls; steps of a sequence follow it and refuse direct control.
Node* Controllable(const Tween& t, const char* what) {
  // Null comes back both for a dead handle and for a step, so callers need a single test. Only the
  // step is logged; a dead handle is an ordinary case and stays silent.
  Node* n = TweenAccess::Live(t);
  if (n && n->nested) {
    M().Error(fmt::format("{} on a step of a sequence is ignored; control the sequence", what));
    return nullptr;
  }
  return n;
}

// Components left out become 0. The single-axis factories rely on this: they put the end value in
// the slot their mask selects and the zeros land in slots outside the mask.
Value4 V(float x, float y = 0, float z = 0, float w = 0) {
  return {{x, y, z, w}};
}

// Records what to animate and where it should end; the current value of the transform is not read
// here. comps is how many components the property has, mask which of them this tween drives, so
// MoveX passes 3 and X.
Tween MakeTransformTween(Transform& t, Prop prop, Interp interp, uint8_t comps, uint8_t mask, Value4 end,
                         float duration) {
  uint32_t i = M().Allocate(Kind::Tween);
  Node& n = M().At(i);
  n.prop = prop;
  n.interp = interp;
  n.comps = comps;
  n.mask = mask;
  n.endGiven = end;
  // A negative duration is treated as 0.
  n.duration = std::max(duration, 0.f);
  // The owner is the id of the transform's game object. SetTarget writes a separate field, so it
  // adds a second binding and does not replace this one; KillByTarget matches either.
  n.owner = t.GetGameObject().Id();
  return TweenAccess::MakeTween(i);
}

// Counterpart of MakeTransformTween for values reached through functions. It has no object to bind
// to, so the node gets no owner here and KillByTarget can match it only after SetTarget.
Tween MakeValueTween(std::function<Value4()> get, std::function<void(const Value4&)> set, uint8_t comps,
                     uint8_t mask, Value4 end, float duration) {
  uint32_t i = M().Allocate(Kind::Tween);
  Node& n = M().At(i);
  n.prop = Prop::Custom;
  n.comps = comps;
  n.mask = mask;
  n.endGiven = end;
  n.duration = std::max(duration, 0.f);
  n.get = std::move(get);
  n.set = std::move(set);
  return TweenAccess::MakeTween(i);
}

// One bit per component, combined by adding: XY is 1 + 2 = 3, XYZ is 1 + 2 + 4 = 7, All is 15. For
// colours the same bits stand for r, g, b and a in that order, so W is the alpha.
constexpr uint8_t X = 1, Y = 2, Z = 4, W = 8, XYZ = 7, XY = 3, All = 15;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tween handle

bool Tween::IsActive() const {
  return TweenAccess::Live(*this) != nullptr;
}

bool Tween::IsPlaying() const {
  // Pause and completion are judged on the outermost sequence, because a step refuses direct
  // control. The loop climbs through every parent, so a step of a sequence that is itself a step
  // reports the state of the top one.
  Node* n = TweenAccess::Live(*this);
  if (!n) return false;
  while (n->nested) n = &M().At(n->parent);
  // A finished tween kept alive by SetAutoKill(false) is not paused but does not count as playing
  // either.
  return !n->paused && !n->complete;
}

bool Tween::IsComplete() const {
  Node* n = TweenAccess::Live(*this);
  // Unlike IsPlaying, this reads the node itself, so a step answers for itself and not for its
  // sequence.
  return n && n->complete;
}

bool Tween::IsSequence() const {
  Node* n = TweenAccess::Live(*this);
  return n && n->kind == Kind::Sequence;
}

bool Tween::IsNested() const {
  Node* n = TweenAccess::Live(*this);
  return n && n->nested;
}

Tween Tween::SetId(std::string_view id) {
  // Copies the text, so the caller's string need not outlive the call.
  if (Node* n = TweenAccess::Live(*this)) n->id.assign(id);
  return *this;
}

// The view points into the node's own string. Copy it if it must outlast a later SetId or the
// tween itself.
std::string_view Tween::Id() const {
  Node* n = TweenAccess::Live(*this);
  return n ? std::string_view(n->id) : std::string_view{};
}

Tween Tween::SetTarget(const Object* target) {
  if (Node* n = TweenAccess::Live(*this)) {
    // Keeps the object's id instead of its address, so the node holds no pointer that could dangle
    // after the object is destroyed. Null clears the binding.
    n->target = target ? target->Id() : ObjectId{};
    // Records which kind of object the id names: 0 for a GameObject, 1 for a Component, 2 for
    // anything else. A null target also gives 2, since dynamic_cast of null yields null.
    n->targetKind = dynamic_cast<const GameObject*>(target)  ? 0
                    : dynamic_cast<const Component*>(target) ? 1
                                                             : 2;
  }
  return *this;
}

Tween Tween::SetEase(Ease ease) {
  if (Node* n = TweenAccess::Live(*this)) n->ease = ease;
  return *this;
}

Tween Tween::SetDelay(float seconds) {
  Node* n = TweenAccess::Live(*this);
  if (!n) return *this;
  if (n->nested) {
    // A step's delay is part of its place on the timeline, fixed when it was added.
    M().Error("SetDelay on a step of a sequence is ignored; set it before adding the step");
    return *this;
  }
  n->delay = std::max(seconds, 0.f);
  // delayLeft is the countdown still to run. Once the tween has started, only the stored delay
  // changes, so a running tween is not sent back to waiting.
  if (!n->started) n->delayLeft = n->delay;
  return *this;
}

Tween Tween::SetLoops(int loops, LoopType type) {
  Node* n = TweenAccess::Live(*this);
  if (!n) return *this;
  if (n->nested) {
    M().Error("SetLoops on a step of a sequence is ignored; set it before adding the step");
    return *this;
  }
  // Any negative count means endless and is stored as -1, and 0 is raised to 1: -5 becomes -1, 0
  // becomes 1, 3 stays 3. Duration depends on this, testing for a negative count and otherwise
  // multiplying by it.
  n->loops = loops < 0 ? -1 : std::max(loops, 1);
  n->loopType = type;
  return *this;
}

Tween Tween::SetUpdate(bool unscaled) {
  if (Node* n = TweenAccess::Live(*this)) n->unscaled = unscaled;
  return *this;
}

Tween Tween::SetAutoKill(bool autoKill) {
  if (Node* n = TweenAccess::Live(*this)) n->autoKill = autoKill;
  return *this;
}

Tween Tween::SetRelative(bool relative) {
  if (Node* n = TweenAccess::Live(*this)) {
    if (n->started)
      M().Error("SetRelative on a tween that has already started is ignored");
    else
      n->relative = relative;
  }
  return *this;
}

// Each event has a single slot: setting a callback replaces the earlier one, and an empty function
// removes it. The same holds for the four setters below.
Tween Tween::OnStart(std::function<void()> callback) {
  if (Node* n = TweenAccess::Live(*this)) n->onStart = std::move(callback);
  return *this;
}
Tween Tween::OnUpdate(std::function<void()> callback) {
  if (Node* n = TweenAccess::Live(*this)) n->onUpdate = std::move(callback);
  return *this;
}
Tween Tween::OnStepComplete(std::function<void()> callback) {
  if (Node* n = TweenAccess::Live(*this)) n->onStep = std::move(callback);
  return *this;
}
Tween Tween::OnComplete(std::function<void()> callback) {
  if (Node* n = TweenAccess::Live(*this)) n->onComplete = std::move(callback);
  return *this;
}
Tween Tween::OnKill(std::function<void()> callback) {
  if (Node* n = TweenAccess::Live(*this)) n->onKill = std::move(callback);
  return *this;
}

void Tween::Pause() {
  if (Node* n = Controllable(*this, "Pause")) n->paused = true;
}

void Tween::Play() {
  if (Node* n = Controllable(*this, "Play")) n->paused = false;
}

void Tween::TogglePause() {
  if (Node* n = Controllable(*this, "TogglePause")) n->paused = !n->paused;
}

void Tween::Complete() {
  // The manager takes a bare index, so Controllable must run first: it proves that the slot still
  // belongs to this handle and is not a step. Kill and Restart follow the same pattern.
  if (Controllable(*this, "Complete")) M().Complete(index_);
}

void Tween::Kill(bool complete) {
  if (Controllable(*this, "Kill")) M().Kill(index_, complete);
}

void Tween::Restart() {
  if (Controllable(*this, "Restart")) M().Restart(index_);
}

float Tween::Duration(bool includeLoops) const {
  Node* n = TweenAccess::Live(*this);
  if (!n) return 0;
  if (!includeLoops) return n->duration;
  // A 0.5 second tween with 4 loops gives 2 seconds, and an endless one gives -1. The delay is in
  // neither form of the result. A dead handle has already returned 0.
  return n->loops < 0 ? -1 : n->duration * static_cast<float>(n->loops);
}

float Tween::Elapsed() const {
  Node* n = TweenAccess::Live(*this);
  return n ? n->elapsed : 0;
}

int Tween::CompletedLoops() const {
  Node* n = TweenAccess::Live(*this);
  return n ? n->completedLoops : 0;
}

// ---------------------------------------------------------------------------------------------
// Sequence handle

namespace {
// Turns a handle into the index AddStep needs, or NoNode when the tween is gone. The add methods
// must test for NoNode before using the result.
uint32_t StepIndex(const Tween& step, const char* what) {
  if (!TweenAccess::Live(step)) {
    M().Error(fmt::format("{}: the tween is no longer active; ignored", what));
    return NoNode;
  }
  return TweenAccess::Index(step);
}
}  // namespace

Sequence Sequence::Append(Tween tween) {
  // If the sequence itself is dead, nothing is logged and the tween is left untouched, so it
  // carries on as an independent tween. Join, Insert and Prepend behave the same way.
  if (TweenAccess::Live(*this)) {
    uint32_t step = StepIndex(tween, "Append");
    // The current duration is the end of the timeline, so the step starts there: after a 0.1
    // second step and a 0.3 second interval it starts at 0.4. The final false means the existing
    // entries are not shifted.
    if (step != NoNode) M().AddStep(index_, step, M().At(index_).duration, false);
  }
  return *this;
}

Sequence Sequence::Join(Tween tween) {
  if (TweenAccess::Live(*this)) {
    uint32_t step = StepIndex(tween, "Join");
    // Uses the start of the latest step, not the end of the timeline. With two 0.5 second tweens
    // appended, the second starts at 0.5, and a joined tween starts at 0.5 beside it.
    if (step != NoNode) M().AddStep(index_, step, M().At(index_).lastStart, false);
  }
  return *this;
}

Sequence Sequence::Insert(float atSeconds, Tween tween) {
  if (TweenAccess::Live(*this)) {
    uint32_t step = StepIndex(tween, "Insert");
    if (step != NoNode) M().AddStep(index_, step, atSeconds, false);
  }
  return *this;
}

Sequence Sequence::Prepend(Tween tween) {
  if (TweenAccess::Live(*this)) {
    uint32_t step = StepIndex(tween, "Prepend");
    // Starts at 0, with true asking the manager to move the existing entries back to make room.
    // Insert at 0 passes false and would overlap them instead.
    if (step != NoNode) M().AddStep(index_, step, 0, true);
  }
  return *this;
}

Sequence Sequence::AppendInterval(float seconds) {
  if (TweenAccess::Live(*this)) M().AddInterval(index_, seconds, false);
  return *this;
}

Sequence Sequence::PrependInterval(float seconds) {
  if (TweenAccess::Live(*this)) M().AddInterval(index_, seconds, true);
  return *this;
}

Sequence Sequence::AppendCallback(std::function<void()> callback) {
  // Placed at the current end of the timeline, which is also the start time of whatever is
  // appended next.
  if (TweenAccess::Live(*this)) M().AddCallback(index_, M().At(index_).duration, std::move(callback));
  return *this;
}

Sequence Sequence::InsertCallback(float atSeconds, std::function<void()> callback) {
  if (TweenAccess::Live(*this)) M().AddCallback(index_, atSeconds, std::move(callback));
  return *this;
}

// ---------------------------------------------------------------------------------------------
// Factories and global control

namespace Tweens {

void Init(const Settings& settings) {
  M().Init(settings);
}
const Settings& GetSettings() {
  return M().GetSettings();
}
void Update(float gameDt, float unscaledDt) {
  M().Update(gameDt, unscaledDt);
}
void Reset() {
  M().Reset();
}

namespace {
// The tween phase of the frame.
class TweenSubsystem final : public Subsystem {
 public:
  // Within this class the name Tween means this method and hides the handle type; write
  // Engine::Tween if the handle is ever needed here.
  void Tween(float gameDt, float unscaledDt) override { M().Update(gameDt, unscaledDt); }
  // Callbacks may hold pointers into the runtime's objects: none may run after it is gone.
  ~TweenSubsystem() override { M().Reset(); }
};
}  // namespace

void Install(Runtime& runtime) {
  // A second call for the same runtime returns before the reset, so tweens already running there
  // are kept.
  if (runtime.FindSubsystem<TweenSubsystem>()) return;
  M().Reset();
  // Passes the manager's own settings back in instead of defaults, so installing does not override
  // an earlier choice with a fresh Settings.
  M().Init(M().GetSettings());
  runtime.AddSubsystem(std::make_unique<TweenSubsystem>());
}

Tween Move(Transform& t, Vec3 end, float duration) {
  return MakeTransformTween(t, Prop::Position, Interp::Linear, 3, XYZ, V(end.x, end.y, end.z), duration);
}
// The property is still a three-component position, hence 3, but the mask limits the tween to x.
// Several single-axis tweens can therefore be given different durations or easing on one
// transform.
Tween MoveX(Transform& t, float end, float duration) {
  return MakeTransformTween(t, Prop::Position, Interp::Linear, 3, X, V(end), duration);
}
Tween MoveY(Transform& t, float end, float duration) {
  return MakeTransformTween(t, Prop::Position, Interp::Linear, 3, Y, V(0, end), duration);
}
Tween MoveZ(Transform& t, float end, float duration) {
  return MakeTransformTween(t, Prop::Position, Interp::Linear, 3, Z, V(0, 0, end), duration);
}
Tween MoveLocal(Transform& t, Vec3 end, float duration) {
  return MakeTransformTween(t, Prop::LocalPosition, Interp::Linear, 3, XYZ, V(end.x, end.y, end.z), duration);
}
Tween MoveLocalX(Transform& t, float end, float duration) {
  return MakeTransformTween(t, Prop::LocalPosition, Interp::Linear, 3, X, V(end), duration);
}
Tween MoveLocalY(Transform& t, float end, float duration) {
  return MakeTransformTween(t, Prop::LocalPosition, Interp::Linear, 3, Y, V(0, end), duration);
}
Tween MoveLocalZ(Transform& t, float end, float duration) {
  return MakeTransformTween(t, Prop::LocalPosition, Interp::Linear, 3, Z, V(0, 0, end), duration);
}
Tween MoveAnchored(RectTransform& t, Vec2 end, float duration) {
  return MakeTransformTween(t, Prop::Anchored, Interp::Linear, 2, XY, V(end.x, end.y), duration);
}
Tween MoveAnchoredX(RectTransform& t, float end, float duration) {
  return MakeTransformTween(t, Prop::Anchored, Interp::Linear, 2, X, V(end), duration);
}
Tween MoveAnchoredY(RectTransform& t, float end, float duration) {
  return MakeTransformTween(t, Prop::Anchored, Interp::Linear, 2, Y, V(0, end), duration);
}
// The quaternion form uses all four components and spherical interpolation. The Euler overload
// below keeps three separate angles, which is what lets RotateMode choose how each one travels.
Tween Rotate(Transform& t, Quat end, float duration) {
  return MakeTransformTween(t, Prop::Rotation, Interp::Slerp, 4, All, V(end.x, end.y, end.z, end.w),
                            duration);
}
Tween Rotate(Transform& t, Vec3 endEuler, float duration, RotateMode mode) {
  Tween tw = MakeTransformTween(t, Prop::Rotation, Interp::Euler, 3, XYZ,
                                V(endEuler.x, endEuler.y, endEuler.z), duration);
  // Set after creation because MakeTransformTween has no parameter for it. That is early enough,
  // since the tween does not start before the next update.
  M().At(TweenAccess::Index(tw)).rotateMode = mode;
  return tw;
}
Tween RotateLocal(Transform& t, Quat end, float duration) {
  return MakeTransformTween(t, Prop::LocalRotation, Interp::Slerp, 4, All, V(end.x, end.y, end.z, end.w),
                            duration);
}
Tween RotateLocal(Transform& t, Vec3 endEuler, float duration, RotateMode mode) {
  Tween tw = MakeTransformTween(t, Prop::LocalRotation, Interp::Euler, 3, XYZ,
                                V(endEuler.x, endEuler.y, endEuler.z), duration);
  M().At(TweenAccess::Index(tw)).rotateMode = mode;
  return tw;
}
Tween Scale(Transform& t, Vec3 end, float duration) {
  return MakeTransformTween(t, Prop::Scale, Interp::Linear, 3, XYZ, V(end.x, end.y, end.z), duration);
}
Tween Scale(Transform& t, float end, float duration) {
  return MakeTransformTween(t, Prop::Scale, Interp::Linear, 3, XYZ, V(end, end, end), duration);
}
Tween ScaleX(Transform& t, float end, float duration) {
  return MakeTransformTween(t, Prop::Scale, Interp::Linear, 3, X, V(end), duration);
}
Tween ScaleY(Transform& t, float end, float duration) {
  return MakeTransformTween(t, Prop::Scale, Interp::Linear, 3, Y, V(0, end), duration);
}
Tween ScaleZ(Transform& t, float end, float duration) {
  return MakeTransformTween(t, Prop::Scale, Interp::Linear, 3, Z, V(0, 0, end), duration);
}

// Packs the value into the first slot of a Value4 so that one node layout serves every value type;
// the Vec2 and Vec3 overloads do the same with more slots. The getter is only stored here, not
// called. Both functions are moved into the lambdas, so whatever they capture lives as long as the
// node keeps them.
Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
  return MakeValueTween([g = std::move(get)] { return V(g()); },
                        [s = std::move(set)](const Value4& v) { s(v.v[0]); }, 1, X, V(end), duration);
}
Tween To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration) {
  return MakeValueTween(
      [g = std::move(get)] {
        Vec2 v = g();
        return V(v.x, v.y);
      },
      [s = std::move(set)](const Value4& v) {
        s({v.v[0], v.v[1]});
      },
      2, XY, V(end.x, end.y), duration);
}
Tween To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration) {
  return MakeValueTween(
      [g = std::move(get)] {
        Vec3 v = g();
        return V(v.x, v.y, v.z);
      },
      [s = std::move(set)](const Value4& v) {
        s({v.v[0], v.v[1], v.v[2]});
      },
      3, XYZ, V(end.x, end.y, end.z), duration);
}
namespace {
Tween ColorTween(std::function<Color()> get, std::function<void(Color)> set, uint8_t mask, Value4 end,
                 float duration) {
  // Colours leave get and set empty and use the separate getColor and setColor fields, so code
  // that handles custom values must look at both pairs.
  Tween t = MakeValueTween(nullptr, nullptr, 4, mask, end, duration);
  Node& n = M().At(TweenAccess::Index(t));
  n.getColor = std::move(get);
  n.setColor = std::move(set);
  return t;
}
}  // namespace
Tween To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration) {
  return ColorTween(std::move(get), std::move(set), All, V(end.r, end.g, end.b, end.a), duration);
}
Tween Fade(std::function<Color()> get, std::function<void(Color)> set, float endAlpha, float duration) {
  // Alpha sits in the fourth slot, which W selects. The three zeros are placeholders and do not
  // turn the colour black.
  return ColorTween(std::move(get), std::move(set), W, V(0, 0, 0, endAlpha), duration);
}
Tween Float(float from, float to, float duration, std::function<void(float)> set) {
  Tween t = MakeValueTween(
      nullptr, [s = std::move(set)](const Value4& v) { s(v.v[0]); }, 1, X, V(to), duration);
  // There is no getter to read a start value from, so the start is given here and fixedStart marks
  // it as already known.
  Node& n = M().At(TweenAccess::Index(t));
  n.fixedStart = true;
  n.start = V(from);
  return t;
}

Sequence CreateSequence() {
  return TweenAccess::MakeSequence(M().Allocate(Kind::Sequence));
}

void PauseAll() {
  // Only flips a flag and runs no callback, so it can walk the roots directly. Operations that can
  // run callbacks go through ForMatching instead.
  M().ForEachRoot([](Ref, Node& n) { n.paused = true; });
}

void PlayAll() {
  M().ForEachRoot([](Ref, Node& n) { n.paused = false; });
}

namespace {
// Runs an operation on every root matching a test; callbacks of one may change the others, so the
// roots are listed first and each is checked again before it is touched.
template <class Match, class Op>
int ForMatching(Match match, Op op) {
  std::vector<Ref> roots;
  // Tweens created by callbacks during the loop are not in this list, so they are left alone and a
  // callback that starts a new tween cannot keep the loop going.
  M().SnapshotRoots(roots);
  int count = 0;
  for (Ref r : roots) {
    Node* n = M().Live(r.index, r.generation);
    // An earlier callback may have killed this root, put it into a sequence or changed its id. If
    // two tweens share an id and the first one's kill callback kills the second, the second is
    // skipped here and the count is 1.
    if (!n || n->nested || !match(*n)) continue;
    ++count;
    op(r.index);
  }
  return count;
}
}  // namespace

void KillAll(bool complete) {
  ForMatching([](const Node&) { return true; }, [&](uint32_t i) { M().Kill(i, complete); });
}

int PauseById(std::string_view id) {
  int count = 0;
  M().ForEachRoot([&](Ref, Node& n) {
    // Counts every match, including those that were already paused; PlayById likewise counts those
    // already playing.
    if (n.id == id) {
      n.paused = true;
      ++count;
    }
  });
  return count;
}

int PlayById(std::string_view id) {
  int count = 0;
  M().ForEachRoot([&](Ref, Node& n) {
    if (n.id == id) {
      n.paused = false;
      ++count;
    }
  });
  return count;
}

int KillById(std::string_view id, bool complete) {
  // The id is compared again for each root after callbacks may have run, so the text behind it
  // must stay valid for the whole call.
  return ForMatching([&](const Node& n) { return n.id == id; }, [&](uint32_t i) { M().Kill(i, complete); });
}

int CompleteById(std::string_view id) {
  return ForMatching([&](const Node& n) { return n.id == id; }, [](uint32_t i) { M().Complete(i); });
}

Tween Find(std::string_view id) {
  Tween found;
  bool have = false;
  M().ForEachRoot([&](Ref r, Node& n) {
    // The walk cannot be stopped early, so the flag keeps the first match and later ones are
    // passed over.
    if (!have && n.id == id) {
      found = TweenAccess::MakeTween(r.index);
      have = true;
    }
  });
  return found;
}

// Leaves what out already holds in place; clear it first if only this search's results are wanted.
// Steps are not visited, so an id set on a step is not found.
void FindAll(std::string_view id, std::vector<Tween>& out) {
  M().ForEachRoot([&](Ref r, Node& n) {
    if (n.id == id) out.push_back(TweenAccess::MakeTween(r.index));
  });
}

bool IsTweening(std::string_view id) {
  return Find(id).IsActive();
}

int KillByTarget(const Object* target, bool complete) {
  if (!target) return 0;
  // Taken before any kill, because a callback may destroy the target while the loop is still
  // running.
  const ObjectId id = target->Id();
  // Transform tweens carry the game object's id as owner, so pass the GameObject to reach them. A
  // component is matched through the id given to SetTarget.
  return ForMatching([&](const Node& n) { return n.owner == id || n.target == id; },
                     [&](uint32_t i) { M().Kill(i, complete); });
}

int ActiveCount() {
  int count = 0;
  // Paused tweens and finished ones kept alive by SetAutoKill(false) are counted too.
  M().ForEachRoot([&](Ref, Node&) { ++count; });
  return count;
}

int PlayingCount() {
  int count = 0;
  // Adds 1 when both flags are clear. A tween still waiting out its delay therefore counts as
  // playing.
  M().ForEachRoot([&](Ref, Node& n) { count += !n.paused && !n.complete; });
  return count;
}

}  // namespace Tweens
}  // namespace Engine
