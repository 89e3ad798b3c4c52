// The tween engine: the node pool, the per-frame advance, loops, sequence timelines, reading and
// writing the tweened values, and killing.
//
// Sections: pool and lifetime · advancing · rendering a time (loops, sequences) · values · building
// sequences.
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/rect_transform.h"
#include "platform/tween/tween_internal.h"

#include <algorithm>
#include <cmath>

namespace Engine::TweenDetail {
namespace {

Value4 FromVec3(Vec3 v) {
  return {{v.x, v.y, v.z, 0}};
}
Value4 FromVec2(Vec2 v) {
  return {{v.x, v.y, 0, 0}};
}
Value4 FromQuat(Quat q) {
  return {{q.x, q.y, q.z, q.w}};
}
Vec3 ToVec3(const Value4& v) {
  return {v.v[0], v.v[1], v.v[2]};
}
Vec2 ToVec2(const Value4& v) {
  return {v.v[0], v.v[1]};
}
Quat ToQuat(const Value4& v) {
  // The constructor takes w first, while Value4 keeps it last.
  return Quat(v.v[3], v.v[0], v.v[1], v.v[2]);
}

// Wrap-around skips 0: 4294967295 is followed by 1.
uint32_t NextGeneration(uint32_t g) {
  return g + 1 == 0 ? 1 : g + 1;
}

}  // namespace

Manager& Manager::Get() {
  static Manager manager;
  return manager;
}

// ---------------------------------------------------------------------------------------------
// Pool and lifetime

void Manager::EnsureInit() {
  if (!initialised_) Init(settings_);
}

// May run again with other settings: existing nodes are counted by kind and only the shortfall is
// made, so 200 tween nodes and a capacity of 300 add 100. A smaller capacity removes nothing.
void Manager::Init(const Tweens::Settings& settings) {
  settings_ = settings;
  initialised_ = true;
  auto countOf = [this](Kind kind) {
    size_t n = 0;
    for (const Node& node : nodes_) n += node.kind == kind;
    return n;
  };
  // Everything a busy frame needs is made now, so steady play allocates nothing: the nodes, the
  // lists of live tweens and the timelines of the sequences.
  for (size_t have = countOf(Kind::Tween); have < static_cast<size_t>(settings.tweenCapacity); ++have) {
    nodes_.emplace_back().kind = Kind::Tween;
    freeTweens_.push_back(static_cast<uint32_t>(nodes_.size() - 1));
  }
  for (size_t have = countOf(Kind::Sequence); have < static_cast<size_t>(settings.sequenceCapacity); ++have) {
    Node& n = nodes_.emplace_back();
    n.kind = Kind::Sequence;
    n.entries.reserve(16);
    freeSequences_.push_back(static_cast<uint32_t>(nodes_.size() - 1));
  }
  // Hand out low indices first.
  std::sort(freeTweens_.rbegin(), freeTweens_.rend());
  // Descending, because Allocate takes from the back of the list.
  std::sort(freeSequences_.rbegin(), freeSequences_.rend());
  size_t total = static_cast<size_t>(settings.tweenCapacity + settings.sequenceCapacity);
  active_.reserve(total);
  pending_.reserve(total);
}

void Manager::Error(std::string_view message) const {
  Log::Errorf("Tween: {}", message);
}

// Takes a free slot of the right kind or adds one, then fills in the defaults; the remaining
// fields are as Free or construction left them. The new node goes to pending_, not active_, so a
// callback can create tweens while Update walks active_.
uint32_t Manager::Allocate(Kind kind) {
  EnsureInit();
  auto& freeList = kind == Kind::Tween ? freeTweens_ : freeSequences_;
  uint32_t index;
  if (!freeList.empty()) {
    index = freeList.back();
    freeList.pop_back();
  } else {
    // Past the reserved capacity: grow (the deque keeps existing nodes in place).
    nodes_.emplace_back().kind = kind;
    index = static_cast<uint32_t>(nodes_.size() - 1);
    if (kind == Kind::Sequence) nodes_.back().entries.reserve(16);
  }
  Node& n = nodes_[index];
  n.alive = true;
  // A sequence's ease bends its whole timeline in RenderLoop, on top of the eases of its steps, so
  // the default ease is not applied to it.
  n.ease = kind == Kind::Tween ? settings_.defaultEase : Ease::Linear;
  n.loopType = settings_.defaultLoopType;
  n.unscaled = settings_.defaultUnscaled;
  n.autoKill = settings_.defaultAutoKill;
  pending_.push_back({index, n.generation});
  return index;
}

// Turns a stored index and generation back into a node. The generation test rejects a ref whose
// slot has since been given to another tween.
Node* Manager::Live(uint32_t index, uint32_t generation) {
  if (index >= nodes_.size()) return nullptr;
  Node& n = nodes_[index];
  return n.alive && n.generation == generation ? &n : nullptr;
}

// Resets the slot and puts it on the free list. The generation is carried over because starting it
// afresh could make an old handle match again; raising it is the caller's job, done by KillNode
// and Reset before they call this.
void Manager::Free(uint32_t index) {
  Node& n = nodes_[index];
  Kind kind = n.kind;
  uint32_t generation = n.generation;
  std::vector<Entry> entries = std::move(n.entries);
  std::string id = std::move(n.id);
  n = Node{};
  n.kind = kind;
  n.generation = generation;
  // Keep the buffers so reuse allocates nothing.
  entries.clear();
  n.entries = std::move(entries);
  id.clear();
  n.id = std::move(id);
  (kind == Kind::Tween ? freeTweens_ : freeSequences_).push_back(index);
}

void Manager::KillNode(uint32_t index) {
  Node& n = nodes_[index];
  if (!n.alive) return;
  // Marked dead before anything else, so a callback further down that kills this node again
  // returns at the check above.
  n.alive = false;
  n.generation = NextGeneration(n.generation);  // every handle reads inactive from now on
  // Steps die before their sequence, so their onKill callbacks run first. The slot is not on the
  // free list yet, so tweens made by those callbacks cannot take it.
  for (const Entry& e : n.entries)
    if (e.node != NoNode) KillNode(e.node);
  std::function<void()> onKill = std::move(n.onKill);
  // Freed before the kill callback runs: the callback may start new tweens, which may take this slot.
  Free(index);
  if (onKill) onKill();
}

void Manager::Kill(uint32_t index, bool complete) {
  Node& n = nodes_[index];
  if (!n.alive) return;
  if (complete && !n.complete) {
    Ref r = RefOf(index);
    bool autoKill = n.autoKill;
    // With autoKill off, Complete leaves a finished node alive for the KillNode at the end. It may
    // still die on the way, from a lost target or a callback; the ref then no longer resolves, and
    // returning keeps a new tween in the same slot from being killed.
    n.autoKill = false;
    Complete(index);
    if (Node* again = Live(r.index, r.generation))
      again->autoKill = autoKill;
    else
      return;
  }
  KillNode(index);
}

// Jumps to the end with the callbacks a normal run would give: onStart if it had not begun, onStep
// for the loops still open, then onUpdate and onComplete. A node that is already complete just
// gets its autoKill.
void Manager::Complete(uint32_t index) {
  Node& n = nodes_[index];
  if (!n.alive) return;
  Ref root = RefOf(index);
  if (!n.complete) {
    if (!n.started) {
      n.delayLeft = 0;
      if (TargetLost(n)) {
        KillNode(index);
        return;
      }
      if (n.kind == Kind::Tween) StartTween(n);
      n.started = true;
      if (!Call(root, index, &Node::onStart)) return;
    }
    // Endless loops end with the loop they are in.
    if (n.loops < 0) n.loops = n.completedLoops + 1;
    // The whole playing time without the delay: a duration of 2 with 3 loops renders time 6. An
    // endless tween with 4 loops behind it has just been given 5, so it ends with the current one.
    if (!Render(index, n.duration * static_cast<float>(std::max(n.loops, 1)), root)) return;
    if (!Call(root, index, &Node::onUpdate)) return;
    if (!Call(root, index, &Node::onComplete)) return;
  }
  if (n.autoKill) KillNode(index);
}

// Puts the start values back and resets the clock. The started flag stays set, so a running tween
// keeps the start values it first read and does not fire onStart again.
void Manager::Restart(uint32_t index) {
  Node& n = nodes_[index];
  if (!n.alive) return;
  // A node that has not started has captured no start values, so there is nothing to write back.
  if (n.started) {
    if (n.kind == Kind::Sequence) {
      RewindSequence(index);
    } else if (!TargetLost(n)) {
      ApplyTween(n, 0, 0);
    }
  }
  n.elapsed = 0;
  n.completedLoops = 0;
  n.complete = false;
  n.paused = false;
  n.delayLeft = n.delay;
}

// Frees the live nodes without running onKill, unlike KillNode. Steps of sequences need no
// recursion because they are nodes of their own, which this loop also visits. It is refused during
// Update, which is walking active_ at that time.
void Manager::Reset() {
  if (updating_) {
    Error("Reset from inside a tween callback is ignored");
    return;
  }
  for (uint32_t i = 0; i < nodes_.size(); ++i) {
    if (!nodes_[i].alive) continue;
    nodes_[i].generation = NextGeneration(nodes_[i].generation);
    Free(i);
  }
  active_.clear();
  pending_.clear();
}

void Manager::SnapshotRoots(std::vector<Ref>& out) {
  out.clear();
  ForEachRoot([&](Ref r, Node&) { out.push_back(r); });
}

// Runs one callback of a node, if set, and reports whether root, the node being driven from
// outside, is still alive. On false the caller must return at once without touching its nodes,
// because their slots may be freed or reused.
bool Manager::Call(Ref root, uint32_t index, std::function<void()> Node::*callback) {
  Node& n = nodes_[index];
  if (n.*callback) {
    // Run from a local so the callback may kill its own tween (which clears the slot) or replace
    // the callback while it runs.
    uint32_t generation = n.generation;
    std::function<void()> f = std::move(n.*callback);
    // A moved-from function has an unspecified state, so it is emptied explicitly. After the call,
    // an empty slot means the callback was not replaced and the old one can go back; the
    // generation check keeps it out of a slot that changed hands.
    n.*callback = nullptr;
    f();
    Node& again = nodes_[index];
    if (again.alive && again.generation == generation && !(again.*callback)) again.*callback = std::move(f);
  }
  return Valid(root);
}

// ---------------------------------------------------------------------------------------------
// Advancing

void Manager::Update(float gameDt, float unscaledDt) {
  EnsureInit();
  if (updating_) {
    Error("Update from inside a tween callback is ignored");
    return;
  }
  updating_ = true;
  // Tweens made since the last update start now; those made during this update wait for the next.
  active_.insert(active_.end(), pending_.begin(), pending_.end());
  pending_.clear();
  // Nothing is appended to active_ during the loop, because Allocate writes to pending_.
  const size_t count = active_.size();
  for (size_t i = 0; i < count; ++i) {
    Ref r = active_[i];
    Node* n = Live(r.index, r.generation);
    // Dead refs are left for the sweep below. Nested nodes are moved by their sequence; advancing
    // them here as well would play them twice.
    if (!n || n->nested) continue;
    Advance(r, n->unscaled ? unscaledDt : gameDt);
  }
  std::erase_if(active_, [this](Ref r) {
    Node* n = Live(r.index, r.generation);
    return !n || n->nested;
  });
  updating_ = false;
}

void Manager::Advance(Ref root, float dt) {
  const uint32_t i = root.index;
  Node& n = nodes_[i];
  // Checked before the pause: a paused tween of a destroyed or disabled object ends too.
  if (TargetLost(n)) {
    KillNode(i);
    return;
  }
  if (n.paused || n.complete) return;
  // Written this way round so that NaN becomes 0 along with negative steps.
  if (!(dt >= 0)) dt = 0;
  if (!n.started) {
    if (n.delayLeft > 0) {
      n.delayLeft -= dt;
      if (n.delayLeft > 0) return;
      // The time left over after the delay goes into the first render: with 0.1 left and a step of
      // 0.25, the tween starts at 0.15, so a chain of tweens does not drift with the frame rate.
      dt = -n.delayLeft;
      n.delayLeft = 0;
    }
    // Start values are read after the delay, so whatever moved the target meanwhile is taken into
    // account, unless the start is fixed.
    if (n.kind == Kind::Tween) StartTween(n);
    n.started = true;
    if (!Call(root, i, &Node::onStart)) return;
  }
  if (!Render(i, n.elapsed + dt, root)) return;
  if (!Call(root, i, &Node::onUpdate)) return;
  if (n.complete) {
    if (!Call(root, i, &Node::onComplete)) return;
    if (n.autoKill) KillNode(i);
  }
}

// ---------------------------------------------------------------------------------------------
// Rendering a time

float Manager::Span(const Node& n) const {
  // The room a step takes on its sequence's timeline: a delay of 0.5 and 3 loops of 2 seconds give
  // 6.5. Endless counts as one loop.
  return n.delay + n.duration * static_cast<float>(std::max(n.loops, 1));
}

// Moves a node to an absolute time, counted over its loops and without the delay. Loop ends passed
// on the way are rendered one by one, each with its onStep, then the final position. With a
// duration of 1 and 3 loops, going from 0.5 to 2.25 renders the ends of loops 0 and 1, then loop 2
// at 0.25. Returns false once root has died in a callback.
bool Manager::Render(uint32_t index, float elapsed, Ref root) {
  Node& n = nodes_[index];
  const float d = n.duration;
  // With no length there is no loop to divide by: the end value is written and the node completes
  // with a single onStep, whatever its loop count.
  if (d <= 0) {
    n.elapsed = 0;
    if (!RenderLoop(index, 0, 0, root)) return false;
    if (!n.complete) {
      n.complete = true;
      n.completedLoops = std::max(n.loops, 1);
      if (!Call(root, index, &Node::onStep)) return false;
    }
    return true;
  }
  const bool endless = n.loops < 0;
  const int loops = std::max(n.loops, 1);
  const float total = d * static_cast<float>(loops);
  if (!endless && elapsed > total) elapsed = total;
  if (elapsed < 0) elapsed = 0;
  const bool done = !endless && elapsed >= total;
  // At the very end the division would name a loop that does not exist: time 3 with 3 loops of 1
  // second gives 3, while the last index is 2. loopTime below is then the full duration, so the
  // value rests on the end and not on the start.
  const int loop = done ? loops - 1 : static_cast<int>(std::floor(elapsed / d));
  if (elapsed < n.elapsed) {
    // Played backwards (a yoyo of the sequence holding this step): no loop callbacks.
    n.completedLoops = loop;
    // Cleared so that reaching the end again counts as a new completion.
    n.complete = false;
  }
  n.elapsed = elapsed;
  while (n.completedLoops < loop) {
    const int k = n.completedLoops;
    if (!RenderLoop(index, k, d, root)) return false;  // the end of the loop being left
    n.completedLoops = k + 1;
    if (!Call(root, index, &Node::onStep)) return false;
    if (n.kind == Kind::Sequence) {
      // A yoyo runs back from where its steps now stand, so only the callback flags are reset.
      // Other loop types begin again at the start, so the steps are rewound too.
      if (n.loopType == LoopType::Yoyo) {
        for (Entry& e : n.entries) e.fired = false;
      } else {
        RewindSequence(index);
      }
    }
  }
  const float loopTime = done ? d : elapsed - static_cast<float>(loop) * d;
  if (!RenderLoop(index, loop, loopTime, root)) return false;
  if (done && !n.complete) {
    n.completedLoops = loops;
    n.complete = true;
    if (!Call(root, index, &Node::onStep)) return false;
  }
  return true;
}

bool Manager::RenderLoop(uint32_t index, int loop, float loopTime, Ref root) {
  Node& n = nodes_[index];
  // Odd loops of a yoyo mirror the progress before easing, so the way back retraces the same
  // curve: a quarter into loop 1 is progress 0.75.
  const bool backwards = n.loopType == LoopType::Yoyo && loop % 2 == 1;
  const float linear = n.duration > 0 ? loopTime / n.duration : 1;
  if (n.kind == Kind::Tween) {
    if (TargetLost(n)) return Valid(root);  // never touch a target that is gone
    ApplyTween(n, backwards ? 1 - linear : linear, loop);
    return Valid(root);
  }
  float position = Evaluate(n.ease, backwards ? 1 - linear : linear) * n.duration;
  // Overshooting curves can leave 0..1, but the timeline has nothing outside its duration, so the
  // position stops at the ends.
  return SequenceGoto(index, std::clamp(position, 0.f, n.duration), !backwards, root);
}

// Brings the steps of a sequence to one position on its timeline. Forward goes first to last and
// backward last to first, so where steps share a value the earlier one has the last word on the
// way back. Entries are addressed by index, which holds because Buildable refuses changes once a
// sequence has started.
bool Manager::SequenceGoto(uint32_t index, float position, bool forward, Ref root) {
  const size_t count = nodes_[index].entries.size();
  for (size_t k = 0; k < count; ++k) {
    Node& s = nodes_[index];
    const size_t e = forward ? k : count - 1 - k;
    Entry& entry = s.entries[e];
    if (entry.node == NoNode) {
      // Callbacks fire only on the way forward, once per loop; the flag is cleared between loops.
      if (!forward || entry.fired || entry.at > position) continue;
      entry.fired = true;
      if (entry.callback) {
        std::function<void()> f = std::move(entry.callback);
        entry.callback = nullptr;
        f();
        if (!Valid(root)) return false;
        Entry& again = nodes_[index].entries[e];
        if (!again.callback) again.callback = std::move(f);
      }
      continue;
    }
    const uint32_t c = entry.node;
    Node& child = nodes_[c];
    // The step's own time, with its delay taken off: placed at 1 with a delay of 0.5, it stands at
    // 0.5 when the sequence is at 2. For nested nodes this replaces the delayLeft countdown in
    // Advance.
    const float local = position - entry.at - child.delay;
    const float total = child.duration * static_cast<float>(std::max(child.loops, 1));
    // A step passed over within one long frame still lands on its end, and one left behind going
    // backwards lands on its start.
    const float clamped = std::clamp(local, 0.f, total);
    bool fresh = false;
    if (!child.started) {
      if (!forward || local < 0) continue;
      if (TargetLost(child)) {
        // One lost target ends the whole sequence, not just this step.
        KillNode(root.index);
        return false;
      }
      // A step reads its start values now, when it begins, not when the sequence was built.
      if (child.kind == Kind::Tween) StartTween(child);
      child.started = true;
      fresh = true;
      if (!Call(root, c, &Node::onStart)) return false;
    } else {
      // Rewound for a new loop and not reached yet in it.
      if (forward && local < 0 && child.elapsed == 0 && !child.complete) continue;
      // Nothing changed for this step.
      if (clamped == child.elapsed && child.complete == (clamped >= total)) continue;
    }
    if (!fresh && TargetLost(child)) {
      KillNode(root.index);
      return false;
    }
    const bool wasComplete = child.complete;
    if (!Render(c, clamped, root)) return false;
    if (!Call(root, c, &Node::onUpdate)) return false;
    // onComplete fires on the change to complete, not on each visit. autoKill is not applied to
    // steps here; they live as long as the sequence, because later loops come back to them.
    if (nodes_[c].complete && !wasComplete && !Call(root, c, &Node::onComplete)) return false;
  }
  return true;
}

// Writes the start values back and clears the progress, for a new loop or a restart. With steps
// moving x from 0 to 5 and then 5 to 10, the second writes 5 and the first then writes 0.
void Manager::RewindSequence(uint32_t index) {
  Node& s = nodes_[index];
  // Back to front, so a value touched by several steps ends at the first step's start.
  for (size_t k = s.entries.size(); k-- > 0;) {
    Entry& e = s.entries[k];
    e.fired = false;
    if (e.node == NoNode) continue;
    Node& child = nodes_[e.node];
    if (!child.started) continue;
    if (child.kind == Kind::Sequence)
      RewindSequence(e.node);
    else if (!TargetLost(child))
      ApplyTween(child, 0, 0);
    // An elapsed time of 0 without completion is what SequenceGoto checks to leave a rewound step
    // alone until it is reached. The step stays started, so later loops reuse its first start
    // values.
    child.elapsed = 0;
    child.completedLoops = 0;
    child.complete = false;
  }
}

// ---------------------------------------------------------------------------------------------
// Values

Transform* Manager::OwnerTransform(const Node& n) const {
  Object* o = Object::Resolve(n.owner);
  return o ? &static_cast<GameObject*>(o)->GetTransform() : nullptr;
}

// Decides whether a tween has to end: an object it refers to no longer resolves, is being
// destroyed or is inactive in the hierarchy. A null id counts as present, so a custom tween tied
// to no object keeps running.
bool Manager::TargetLost(const Node& n) const {
  // A target destroyed this frame (its destruction queued) is as good as gone.
  auto lost = [](ObjectId id, uint8_t kind) {
    if (id.IsNull()) return false;
    Object* o = Object::Resolve(id);
    if (!o) return true;
    // Kind 2 is checked for existence alone, as it is cast to neither a component nor a game
    // object.
    if (kind == 2) return false;
    const GameObject* go =
        kind == 1 ? &static_cast<Component*>(o)->GetGameObject() : static_cast<GameObject*>(o);
    return go->IsDestroyed() || !go->ActiveInHierarchy();
  };
  return lost(n.owner, 0) || lost(n.target, n.targetKind);
}

Value4 Manager::Read(const Node& n) const {
  if (n.prop == Prop::Custom) {
    if (n.getColor) {
      const Color c = n.getColor();
      Value4 v;
      v.v[0] = c.r, v.v[1] = c.g, v.v[2] = c.b, v.v[3] = c.a;
      return v;
    }
    // Without a getter the stored start stands in for the current value.
    return n.get ? n.get() : n.start;
  }
  Transform* t = OwnerTransform(n);
  if (!t) return {};
  const bool euler = n.interp == Interp::Euler;
  switch (n.prop) {
    case Prop::Position:
      return FromVec3(t->Position());
    case Prop::LocalPosition:
      return FromVec3(t->LocalPosition());
    case Prop::Anchored:
      return t->AsRect() ? FromVec2(t->AsRect()->AnchoredPosition()) : Value4{};
    case Prop::Rotation:
      return euler ? FromVec3(t->EulerAngles()) : FromQuat(t->Rotation());
    case Prop::LocalRotation:
      return euler ? FromVec3(t->LocalEulerAngles()) : FromQuat(t->LocalRotation());
    case Prop::Scale:
      return FromVec3(t->LocalScale());
    case Prop::Custom:
      break;
  }
  return {};
}

void Manager::Write(const Node& n, const Value4& v) const {
  if (n.prop == Prop::Custom) {
    if (n.setColor)
      n.setColor(Color(v.v[0], v.v[1], v.v[2], v.v[3]));
    else if (n.set)
      n.set(v);
    return;
  }
  Transform* t = OwnerTransform(n);
  if (!t) return;
  // The same choice as in Read: angles or a quaternion, depending on the interpolation. Both must
  // agree, because the start comes from Read and the result goes out here.
  const bool euler = n.interp == Interp::Euler;
  switch (n.prop) {
    case Prop::Position:
      t->SetPosition(ToVec3(v));
      break;
    case Prop::LocalPosition:
      t->SetLocalPosition(ToVec3(v));
      break;
    case Prop::Anchored:
      if (RectTransform* r = t->AsRect()) r->SetAnchoredPosition(ToVec2(v));
      break;
    case Prop::Rotation:
      euler ? t->SetEulerAngles(ToVec3(v)) : t->SetRotation(ToQuat(v));
      break;
    case Prop::LocalRotation:
      euler ? t->SetLocalEulerAngles(ToVec3(v)) : t->SetLocalRotation(ToQuat(v));
      break;
    case Prop::Scale:
      t->SetLocalScale(ToVec3(v));
      break;
    case Prop::Custom:
      break;
  }
}

// Fixes what ApplyTween works from: the start, and the end or the change per component. A relative
// end is added to the start; for Slerp it is multiplied on, as a turn on top of the start
// rotation.
void Manager::StartTween(Node& n) {
  if (!n.fixedStart) n.start = Read(n);
  if (n.interp == Interp::Slerp) {
    Quat s = ToQuat(n.start), e = ToQuat(n.endGiven);
    n.end = FromQuat(n.relative ? s * e : e);
    return;
  }
  for (int i = 0; i < n.comps; ++i) {
    n.end.v[i] = n.relative ? n.start.v[i] + n.endGiven.v[i] : n.endGiven.v[i];
    // ApplyTween uses the change, not the end, on this path. A plain difference keeps full turns,
    // so 0 to 720 spins twice; Fast replaces it for Euler angles.
    n.change.v[i] = n.end.v[i] - n.start.v[i];
    if (n.interp == Interp::Euler && n.rotateMode == RotateMode::Fast)
      n.change.v[i] = Math::DeltaAngle(n.start.v[i], n.end.v[i]);
  }
}

void Manager::ApplyTween(Node& n, float progress, int loop) {
  const float e = Evaluate(n.ease, progress);
  Value4 out;
  if (n.interp == Interp::Slerp) {
    // glm's slerp takes the shorter way and extrapolates for the overshooting curves.
    out = FromQuat(glm::normalize(glm::slerp(ToQuat(n.start), ToQuat(n.end), e)));
  } else {
    // Each finished loop shifts the range by one full change: start 0, change 5, loop 2 and an
    // eased 0.5 give 5 * 2.5 = 12.5.
    const float offset = n.loopType == LoopType::Incremental ? static_cast<float>(loop) : 0;
    for (int i = 0; i < n.comps; ++i) out.v[i] = n.start.v[i] + n.change.v[i] * (e + offset);
  }
  // One bit per component: 3 components give 7. A mask of 2 then writes just the second, and the
  // others are read back and written unchanged.
  const uint8_t all = static_cast<uint8_t>((1u << n.comps) - 1);
  if ((n.mask & all) != all) {
    // One axis (MoveX) or one channel (Fade): the rest is whatever it is now.
    Value4 now = Read(n);
    for (int i = 0; i < n.comps; ++i)
      if (!(n.mask & (1u << i))) out.v[i] = now.v[i];
  }
  Write(n, out);
}

// ---------------------------------------------------------------------------------------------
// Building sequences

bool Manager::Buildable(uint32_t sequence, const char* what) {
  Node& s = nodes_[sequence];
  if (s.kind != Kind::Sequence) {
    Error(fmt::format("{} on a tween that is not a sequence is ignored", what));
    return false;
  }
  if (s.started) {
    Error(fmt::format("{} on a sequence that has already started is ignored", what));
    return false;
  }
  // The outer sequence took this one's span when it was added, so a later change would leave that
  // timeline wrong.
  if (s.nested) {
    Error(fmt::format("{} on a sequence nested in another one is ignored", what));
    return false;
  }
  return true;
}

namespace {
// The new entry goes after those with the same time, so ties run in the order they were added.
void InsertSorted(std::vector<Entry>& entries, Entry entry) {
  auto at = std::upper_bound(entries.begin(), entries.end(), entry.at,
                             [](float t, const Entry& e) { return t < e.at; });
  entries.insert(at, std::move(entry));
}
}  // namespace

// Hands a tween over to a sequence. The checks come before any change to the timeline, so a
// refused step remains an independent tween. When prepending, the given time is not used.
bool Manager::AddStep(uint32_t sequence, uint32_t step, float at, bool prepend) {
  if (!Buildable(sequence, "adding a step")) return false;
  Node& c = nodes_[step];
  if (step == sequence) {
    Error("a sequence cannot contain itself");
    return false;
  }
  if (c.nested) {
    Error("a tween already in a sequence cannot be added to another");
    return false;
  }
  if (c.started) {
    Error("a tween that has already started cannot be added to a sequence");
    return false;
  }
  if (c.loops < 0) {
    Error("endless loops inside a sequence play once");
    c.loops = 1;
  }
  // From here on Update skips the step and drops it from active_, and SequenceGoto drives it.
  c.nested = true;
  c.parent = sequence;
  c.paused = false;
  Node& s = nodes_[sequence];
  const float span = Span(c);
  Entry entry;
  entry.node = step;
  if (prepend) {
    // Everything moves back to make room: with entries at 0 and 2, prepending a span of 1.5 leaves
    // them at 1.5 and 3.5.
    for (Entry& e : s.entries) e.at += span;
    entry.at = 0;
    s.entries.insert(s.entries.begin(), std::move(entry));
    s.duration += span;
    s.lastStart = 0;
  } else {
    entry.at = std::max(at, 0.f);
    // The sequence grows only if the step reaches past its end: with a length of 3, a step at 2
    // lasting 2 makes it 4, while one lasting 0.5 leaves it at 3.
    s.duration = std::max(s.duration, entry.at + span);
    s.lastStart = entry.at;
    InsertSorted(s.entries, std::move(entry));
  }
  return true;
}

bool Manager::AddCallback(uint32_t sequence, float at, std::function<void()> callback) {
  if (!Buildable(sequence, "adding a callback")) return false;
  Node& s = nodes_[sequence];
  Entry entry;
  entry.at = std::max(at, 0.f);
  entry.callback = std::move(callback);
  // A callback takes no time, but one placed past the end extends the sequence, or the position
  // would not reach it.
  s.duration = std::max(s.duration, entry.at);
  InsertSorted(s.entries, std::move(entry));
  return true;
}

// Makes no entry: a gap at the end is just a longer duration, and one at the front shifts the
// existing entries. Negative lengths count as 0.
bool Manager::AddInterval(uint32_t sequence, float seconds, bool prepend) {
  if (!Buildable(sequence, "adding an interval")) return false;
  Node& s = nodes_[sequence];
  seconds = std::max(seconds, 0.f);
  if (prepend) {
    for (Entry& e : s.entries) e.at += seconds;
    s.lastStart += seconds;
  }
  s.duration += seconds;
  return true;
}

}  // namespace Engine::TweenDetail
