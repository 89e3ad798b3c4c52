// Private to the tween facility: the node pool shared by tweens and sequences and the engine that
// advances them. Nothing outside src/platform/tween includes this.
#pragma once

#include "platform/core/object.h"
#include "platform/tween/tween.h"

#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace Engine {
class Transform;

namespace TweenDetail {

enum class Kind : uint8_t { Tween, Sequence };

// What a tween reads and writes.
enum class Prop : uint8_t { Custom, Position, LocalPosition, Anchored, Rotation, LocalRotation, Scale };

// How the start and end values are blended.
enum class Interp : uint8_t { Linear, Slerp, Euler };

// Up to four floats: a number, a vector, a colour (r g b a) or a quaternion (x y z w).
struct Value4 {
  float v[4] = {0, 0, 0, 0};
};

constexpr uint32_t NoNode = std::numeric_limits<uint32_t>::max();

// One place on a sequence's timeline: a step (a tween or a nested sequence) or a callback.
struct Entry {
  float at = 0;            // seconds from the start of the sequence
  uint32_t node = NoNode;  // NoNode for a callback
  std::function<void()> callback;
  bool fired = false;  // the callback ran in the current loop
};

struct Node {
  uint32_t generation = 1;  // handles match this; bumped when the node dies
  Kind kind = Kind::Tween;
  bool alive = false;
  bool started = false;  // start values read, OnStart run
  bool paused = false;
  bool complete = false;  // reached the end of its last loop
  bool nested = false;    // a step of a sequence
  bool autoKill = true;
  bool unscaled = false;
  bool relative = false;
  Ease ease = Ease::Linear;
  LoopType loopType = LoopType::Restart;
  RotateMode rotateMode = RotateMode::Fast;
  int loops = 1;  // -1: forever
  int completedLoops = 0;
  float delay = 0;
  float delayLeft = 0;
  float duration = 0;  // one loop (for a sequence: its timeline's length)
  float elapsed = 0;   // seconds played after the delay, across loops
  uint32_t parent = NoNode;

  ObjectId owner;          // the object whose transform a transform tween moves
  ObjectId target;         // bound with SetTarget
  uint8_t targetKind = 0;  // 0: a GameObject, 1: a component, 2: another object (only its life counts)
  std::string id;

  std::function<void()> onStart, onUpdate, onStep, onComplete, onKill;

  // Tween.
  Prop prop = Prop::Custom;
  Interp interp = Interp::Linear;
  uint8_t comps = 1;        // components in use
  uint8_t mask = 0xF;       // components written; the others are read back and kept
  bool fixedStart = false;  // the start was given (Float), not read
  Value4 start, end, change, endGiven;
  std::function<Value4()> get;
  std::function<void(const Value4&)> set;
  // A colour's getter and setter kept as given: wrapped in the two above they would no longer fit
  // std::function's own storage, and every fade would allocate.
  std::function<Color()> getColor;
  std::function<void(Color)> setColor;

  // Sequence.
  std::vector<Entry> entries;
  float lastStart = 0;
};

// A node reference that goes stale when the node dies.
struct Ref {
  uint32_t index = 0;
  uint32_t generation = 0;
};

class Manager {
 public:
  static Manager& Get();

  void Init(const Tweens::Settings& settings);
  const Tweens::Settings& GetSettings() const { return settings_; }
  void Reset();
  void Update(float gameDt, float unscaledDt);

  // Pool.
  uint32_t Allocate(Kind kind);
  Node& At(uint32_t index) { return nodes_[index]; }
  Node* Live(uint32_t index, uint32_t generation);
  bool Valid(Ref r) { return Live(r.index, r.generation) != nullptr; }
  Ref RefOf(uint32_t index) { return {index, nodes_[index].generation}; }

  // Control of a root node (not a step of a sequence).
  void Kill(uint32_t index, bool complete);
  void Complete(uint32_t index);
  void Restart(uint32_t index);

  // Sequence building; each logs and returns false when refused.
  bool AddStep(uint32_t sequence, uint32_t step, float at, bool prepend);
  bool AddCallback(uint32_t sequence, float at, std::function<void()> callback);
  bool AddInterval(uint32_t sequence, float seconds, bool prepend);
  bool Buildable(uint32_t sequence, const char* what);

  // Roots in creation order (updated ones first, then those made since the last update).
  template <class F>
  void ForEachRoot(F&& f) {
    for (auto* list : {&active_, &pending_})
      for (size_t i = 0; i < list->size(); ++i) {
        Ref r = (*list)[i];
        Node* n = Live(r.index, r.generation);
        if (n && !n->nested) f(r, *n);
      }
  }
  // A copy of the live roots, for operations whose callbacks may change the lists.
  void SnapshotRoots(std::vector<Ref>& out);

  float Span(const Node& n) const;  // delay plus all loops (a step's length on a timeline)
  void Error(std::string_view message) const;

 private:
  void EnsureInit();
  void Free(uint32_t index);
  void KillNode(uint32_t index);
  void Advance(Ref root, float dt);
  // Renders a node at a time after its delay; false when the root died meanwhile.
  bool Render(uint32_t index, float elapsed, Ref root);
  bool RenderLoop(uint32_t index, int loop, float loopTime, Ref root);
  bool SequenceGoto(uint32_t index, float position, bool forward, Ref root);
  void RewindSequence(uint32_t index);
  void StartTween(Node& n);
  void ApplyTween(Node& n, float progress, int loop);
  Value4 Read(const Node& n) const;
  void Write(const Node& n, const Value4& value) const;
  Transform* OwnerTransform(const Node& n) const;
  // Whether the node's owner or target is gone or inactive in the hierarchy.
  bool TargetLost(const Node& n) const;
  bool Call(Ref root, uint32_t index, std::function<void()> Node::*callback);

  Tweens::Settings settings_;
  bool initialised_ = false;
  bool updating_ = false;
  std::deque<Node> nodes_;  // a deque keeps nodes in place while it grows
  std::vector<uint32_t> freeTweens_, freeSequences_;
  std::vector<Ref> active_, pending_;
};

}  // namespace TweenDetail
}  // namespace Engine
