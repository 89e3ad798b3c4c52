// State machines, blend trees, event ranges and pose blending of one animator.
//
// Sections: parameters · layers and direct playback · transitions · time and events ·
// blend weights · poses.
#include "platform/animation/animator_graph.h"

#include "platform/animation/animation_hash.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>

namespace Engine {

// Runs one animator's playback of a shared controller. Bind copies the parameter defaults and
// sizes the per-layer state and scratch buffers; after that, Update picks transitions, moves time
// forward and collects events, and Evaluate turns the resulting times into a pose without
// advancing anything. Each layer holds a current playback and, during a fade, a next one, both
// measured in normalised time where 1 is one pass through the state. Blend tree weights live in
// one shared buffer, so code asks for a tree's weights right before reading them. Triggers stay
// set until a transition uses them or they are reset.
bool AnimatorStateInfo::IsName(std::string_view name) const {
  return AnimHash(name) == shortNameHash;
}
bool AnimatorStateInfo::IsTag(std::string_view tag) const {
  return AnimHash(tag) == tagHash;
}

// Buffers are sized from the controller as it is now, so layers, bones or larger trees added to it
// later need a new Bind. restPose must hold one entry per path in BonePaths(), in the same order.
void AnimatorGraph::Bind(std::shared_ptr<const AnimatorController> controller,
                         const std::vector<BonePose>& restPose) {
  controller_ = std::move(controller);
  params_.clear();
  layers_.clear();
  if (!controller_) return;
  for (const AnimatorParameter& p : controller_->Parameters()) {
    AnimatorParameterValue v;
    v.hash = p.hash;
    v.type = p.type;
    v.f = p.defaultFloat;
    v.i = p.defaultInt;
    v.b = p.type == AnimatorParameterType::Bool && p.defaultBool;
    params_.push_back(v);
  }
  const size_t bones = controller_->BonePaths().size();
  assert(restPose.size() == bones);
  rest_ = restPose;
  size_t maxChildren = 1;
  for (int l = 0; l < controller_->LayerCount(); ++l) {
    const AnimatorLayer& layer = controller_->Layer(l);
    LayerRuntime rt;
    rt.weight = l == 0 ? 1.0f : layer.defaultWeight;
    rt.mask.resize(bones);
    // The path comparison is done once here and kept as one flag per bone, so posing needs no
    // string work.
    for (size_t b = 0; b < bones; ++b) rt.mask[b] = layer.MaskCovers(controller_->BonePaths()[b]) ? 1 : 0;
    for (const AnimatorState& s : layer.states)
      if (s.motion.tree) maxChildren = std::max(maxChildren, s.motion.tree->children.size());
    // An out-of-range default is pulled to the nearest state: index 5 with three states starts
    // state 2. A layer without states gets no current playback, and Update and Evaluate pass over
    // it while its state is negative.
    if (!layer.states.empty())
      Begin(rt.current, std::clamp(layer.defaultState, 0, int(layer.states.size()) - 1), 0);
    layers_.push_back(std::move(rt));
  }
  incoming_.assign(bones, {});
  poseA_.assign(bones, {});
  poseB_.assign(bones, {});
  childPose_.assign(bones, {});
  accRot_.assign(bones, Vec4(0));
  accPos_.assign(bones, Vec3(0));
  // Sized for the largest tree of any layer, because BlendWeights writes into this buffer without
  // growing it.
  weights_.assign(maxChildren, 0.0f);
  // The buffer was just zeroed, and a new tree could sit at an old one's address, so the
  // remembered weights must be dropped.
  weightsTree_ = nullptr;
  usedTriggers_.clear();
  usedTriggers_.reserve(params_.size() * 2 + 4);
}

// ---- parameters ----

AnimatorParameterValue* AnimatorGraph::Param(int32_t hash) {
  for (AnimatorParameterValue& p : params_)
    if (p.hash == hash) return &p;
  return nullptr;
}

const AnimatorParameterValue* AnimatorGraph::FindParameter(int32_t hash) const {
  for (const AnimatorParameterValue& p : params_)
    if (p.hash == hash) return &p;
  return nullptr;
}

// Reads any type as a number: bools and triggers give 0 or 1, and an unknown hash gives 0. A speed
// parameter that does not exist therefore stops its state.
float AnimatorGraph::ParamFloat(int32_t hash) const {
  const AnimatorParameterValue* p = FindParameter(hash);
  if (!p) return 0;
  switch (p->type) {
    case AnimatorParameterType::Float:
      return p->f;
    case AnimatorParameterType::Int:
      return static_cast<float>(p->i);
    default:
      return p->b ? 1.0f : 0.0f;
  }
}

// Like the other setters, returns false and changes nothing when the hash is unknown or the
// parameter has another type; there is no conversion.
bool AnimatorGraph::SetFloat(int32_t hash, float value) {
  AnimatorParameterValue* p = Param(hash);
  if (!p || p->type != AnimatorParameterType::Float) return false;
  // A non-finite value would poison every blend that reads it.
  p->f = std::isfinite(value) ? value : 0.0f;
  return true;
}

bool AnimatorGraph::SetInt(int32_t hash, int value) {
  AnimatorParameterValue* p = Param(hash);
  if (!p || p->type != AnimatorParameterType::Int) return false;
  p->i = value;
  return true;
}

bool AnimatorGraph::SetBool(int32_t hash, bool value) {
  AnimatorParameterValue* p = Param(hash);
  if (!p || p->type != AnimatorParameterType::Bool) return false;
  p->b = value;
  return true;
}

bool AnimatorGraph::SetTrigger(int32_t hash) {
  AnimatorParameterValue* p = Param(hash);
  if (!p || p->type != AnimatorParameterType::Trigger) return false;
  p->b = true;
  return true;
}

bool AnimatorGraph::ResetTrigger(int32_t hash) {
  AnimatorParameterValue* p = Param(hash);
  if (!p || p->type != AnimatorParameterType::Trigger) return false;
  p->b = false;
  return true;
}

// ---- layers and direct playback ----

void AnimatorGraph::SetLayerWeight(int layer, float weight) {
  // Layer 0 is refused as well as bad indices, which keeps the base layer at the weight of 1 that
  // Bind gave it.
  if (layer <= 0 || layer >= LayerCount()) return;
  layers_[size_t(layer)].weight = std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) : 0.0f;
}

float AnimatorGraph::LayerWeight(int layer) const {
  if (layer < 0 || layer >= LayerCount()) return 0;
  return layers_[size_t(layer)].weight;
}

// Searches from the base layer up, so a state name used in several layers resolves to the lowest
// one.
int AnimatorGraph::FindLayerWithState(int32_t stateHash) const {
  for (int l = 0; l < LayerCount(); ++l)
    if (controller_->StateIndex(l, stateHash) >= 0) return l;
  return -1;
}

void AnimatorGraph::Begin(Playback& p, int state, double normalizedTime) {
  p.state = state;
  p.time = normalizedTime;
  p.prevTime = normalizedTime;
  // Tells the next Advance to include events lying exactly on the start time.
  p.fresh = true;
}

// A negative layer means search for the state. A NaN time means none was asked for: a state
// already playing alone carries on, while any other starts at 0. A number always restarts there,
// with negatives raised to 0.
bool AnimatorGraph::Play(int32_t stateHash, int layer, float normalizedTime) {
  if (!controller_) return false;
  if (layer < 0) layer = FindLayerWithState(stateHash);
  if (layer < 0 || layer >= LayerCount()) return false;
  const int state = controller_->StateIndex(layer, stateHash);
  if (state < 0) return false;
  LayerRuntime& l = layers_[size_t(layer)];
  // Must be read before the fade is cancelled on the next line. During a fade, even the current
  // state counts as different and restarts.
  const bool same = l.current.state == state && !l.inTransition;
  l.inTransition = false;
  if (std::isnan(normalizedTime)) {
    if (!same) Begin(l.current, state, 0);
  } else {
    Begin(l.current, state, std::max(0.0f, normalizedTime));
  }
  return true;
}

bool AnimatorGraph::CrossFade(int32_t stateHash, float seconds, int layer, float normalizedTime) {
  if (!controller_) return false;
  if (layer < 0) layer = FindLayerWithState(stateHash);
  if (layer < 0 || layer >= LayerCount()) return false;
  const int state = controller_->StateIndex(layer, stateHash);
  if (state < 0) return false;
  // A temporary transition without conditions reuses StartTransition and uses up no triggers. Zero
  // seconds makes it an immediate switch.
  AnimatorTransition t;
  t.toState = state;
  t.duration = std::max(0.0f, seconds);
  t.offset = std::isnan(normalizedTime) ? 0.0f : std::max(0.0f, normalizedTime);
  LayerRuntime& l = layers_[size_t(layer)];
  if (l.inTransition) {  // an interrupted fade continues from where it has got to
    l.current = l.next;
    l.inTransition = false;
  }
  StartTransition(layer, t);
  return true;
}

// ---- transitions ----

bool AnimatorGraph::ConditionsHold(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    const AnimatorParameterValue* p = FindParameter(c.parameter);
    if (!p) return false;
    const float v = p->type == AnimatorParameterType::Float ? p->f
                    : p->type == AnimatorParameterType::Int ? static_cast<float>(p->i)
                                                            : (p->b ? 1.0f : 0.0f);
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::If:
        ok = p->b;
        break;
      case ConditionMode::IfNot:
        ok = !p->b;
        break;
      case ConditionMode::Greater:
        ok = v > c.threshold;
        break;
      case ConditionMode::Less:
        ok = v < c.threshold;
        break;
      case ConditionMode::Equals:
        // Ints are compared as ints, since large values lose digits as floats. The threshold is
        // truncated, so 2.9 matches 2.
        ok = p->type == AnimatorParameterType::Int ? p->i == int(c.threshold) : v == c.threshold;
        break;
      case ConditionMode::NotEqual:
        ok = p->type == AnimatorParameterType::Int ? p->i != int(c.threshold) : v != c.threshold;
        break;
    }
    if (!ok) return false;
  }
  return true;
}

bool AnimatorGraph::ExitTimeReached(const AnimatorTransition& t, int layer) const {
  if (!t.hasExitTime) return true;
  const LayerRuntime& l = layers_[size_t(layer)];
  const double now = l.current.time;
  const double before = l.current.prevTime;
  // Here the total time counts, not the place within a loop: an exit time of 2 on a looping state
  // waits for two full passes.
  if (!StateLoops(StateOf(layer, l.current)) || t.exitTime >= 1.0f) return now >= t.exitTime;
  // On a looping state an exit time below 1 comes round once per loop; a long frame that jumps
  // over it still counts.
  const double frac = now - std::floor(now);
  // With exit time 0.9 and a frame going from 0.85 to 1.05, the fraction is only 0.05, but the
  // floors of 0.15 and -0.05 are 0 and -1, so the crossing is seen.
  return frac >= t.exitTime || std::floor(now - t.exitTime) > std::floor(before - t.exitTime);
}

// A tree takes its answer from the first child that has a clip; an empty motion does not loop.
bool AnimatorGraph::StateLoops(const AnimatorState& s) {
  if (s.motion.clip) return s.motion.clip->IsLooping();
  if (s.motion.tree)
    for (const BlendChild& c : s.motion.tree->children)
      if (c.clip) return c.clip->IsLooping();
  return false;
}

void AnimatorGraph::StartTransition(int layer, const AnimatorTransition& t) {
  LayerRuntime& l = layers_[size_t(layer)];
  // The triggers a transition waits on are used up by it, once every layer has had its look at
  // them this update (a death trigger can move the base and the upper body in the same frame).
  for (const AnimatorCondition& c : t.conditions) {
    AnimatorParameterValue* p = Param(c.parameter);
    // The list holds pointers into params_, which stays put between Binds. It never grows past the
    // space reserved in Bind; once full, the trigger is cleared at once instead, and layers
    // updated later no longer see it.
    if (p && p->type == AnimatorParameterType::Trigger && usedTriggers_.size() < usedTriggers_.capacity())
      usedTriggers_.push_back(p);
    else if (p && p->type == AnimatorParameterType::Trigger)
      p->b = false;
  }
  // Without this branch a zero duration would be divided by when the fade progress is worked out.
  // The state is replaced on the spot and next is left alone.
  if (t.duration <= 0) {
    l.inTransition = false;
    Begin(l.current, t.toState, t.offset);
    return;
  }
  l.inTransition = true;
  l.elapsed = 0;
  l.duration = t.duration;
  Begin(l.next, t.toState, t.offset);
}

// ---- time and events ----

const AnimatorState& AnimatorGraph::StateOf(int layer, const Playback& p) const {
  return controller_->Layer(layer).states[size_t(p.state)];
}

float AnimatorGraph::StateSpeed(const AnimatorState& s) const {
  float speed = s.speed;
  if (s.speedParameter != 0) speed *= ParamFloat(s.speedParameter);
  return speed;
}

float AnimatorGraph::StateLength(const AnimatorState& s) const {
  if (s.motion.clip) return s.motion.clip->Length();
  if (!s.motion.tree || s.motion.tree->children.empty()) return 1.0f;
  const BlendTree& tree = *s.motion.tree;
  const std::vector<float>& w = TreeWeights(tree);
  float length = 0;
  for (size_t i = 0; i < tree.children.size(); ++i) {
    const BlendChild& c = tree.children[i];
    // Weights of 0.75 and 0.25 on clips of 1 and 2 seconds give 1.25 seconds. A time scale of 2
    // halves a clip's share, and the floor of 0.001 prevents division by zero or a negative scale.
    if (c.clip && w[i] > 0) length += w[i] * c.clip->Length() / std::max(1e-3f, c.timeScale);
  }
  return length > 0 ? length : 1.0f;
}

void AnimatorGraph::CollectEvents(int layer, const AnimationClip& clip, double t0, double t1, bool inclusive,
                                  std::vector<FiredAnimationEvent>& events) const {
  const auto& list = clip.Events();
  if (list.empty() || t1 < t0) return;
  const double len = clip.Length();
  if (!clip.IsLooping()) {
    // Capping at 1 collapses the range once the clip has ended, so an event at the very end fires
    // once and is not repeated while the state holds its last frame.
    const double a = std::min(t0, 1.0) * len, b = std::min(t1, 1.0) * len;
    for (const AnimationEvent& e : list)
      if ((inclusive ? e.time >= a : e.time > a) && e.time <= b) events.push_back({&e, &clip, layer});
    return;
  }
  // Each loop k holds every event once, at k + time / length in normalised time.
  // Events at the clip end belong to the loop before, so start one loop early (never before 0).
  const double firstLoop = std::max(0.0, std::floor(t0) - 1);
  const double lastLoop = std::floor(t1);
  constexpr double MaxLoopsPerUpdate = 64;
  // Bounds the work after a huge step by looking only at the last loops; events of earlier ones
  // are dropped.
  for (double k = std::max(firstLoop, lastLoop - MaxLoopsPerUpdate); k <= lastLoop; k += 1) {
    for (const AnimationEvent& e : list) {
      const double x = k + e.time / len;
      // Leaving out t0 but taking in t1 joins successive updates without gaps or repeats: an event
      // exactly on the border fires in the earlier one.
      if ((inclusive ? x >= t0 : x > t0) && x <= t1) events.push_back({&e, &clip, layer});
    }
  }
}

void AnimatorGraph::Advance(int layer, Playback& p, float dt, std::vector<FiredAnimationEvent>& events) {
  const AnimatorState& s = StateOf(layer, p);
  const float length = StateLength(s);
  const double t0 = p.time;
  // Speed is divided by the length because time is normalised: 0.1 seconds at speed 2 in a state
  // of 0.5 seconds adds 0.4.
  const double t1 = t0 + double(dt) * StateSpeed(s) / length;
  p.prevTime = t0;
  // Backward playback stops at the start of the state rather than wrapping into a negative loop.
  p.time = std::max(0.0, t1);
  const bool inclusive = p.fresh;
  p.fresh = false;
  if (p.time < t0) return;  // played backwards: no events
  if (s.motion.clip) {
    CollectEvents(layer, *s.motion.clip, t0, p.time, inclusive, events);
  } else if (s.motion.tree && !s.motion.tree->children.empty()) {
    // Only the strongest clip of a blend speaks, so blended walks do not step twice.
    const BlendTree& tree = *s.motion.tree;
    TreeWeights(tree);
    size_t best = 0;
    // The strict comparison gives a tie to the lower index. If the strongest child has no clip,
    // nothing fires, even when weaker children have events.
    for (size_t i = 1; i < tree.children.size(); ++i)
      if (weights_[i] > weights_[best]) best = i;
    if (tree.children[best].clip)
      CollectEvents(layer, *tree.children[best].clip, t0, p.time, inclusive, events);
  }
}

// Transitions are tested before time moves, so an exit time passed in this call takes effect in
// the next one. Layers of weight 0 still advance and fire events. A zero, negative or NaN dt does
// nothing.
void AnimatorGraph::Update(float dt, std::vector<FiredAnimationEvent>& events) {
  if (!controller_ || !(dt > 0)) return;
  usedTriggers_.clear();
  for (int li = 0; li < LayerCount(); ++li) {
    LayerRuntime& l = layers_[size_t(li)];
    if (l.current.state < 0) continue;
    const AnimatorLayer& layer = controller_->Layer(li);
    // While a fade runs, the layer tests no further transitions, so a trigger set meanwhile waits
    // for its end unless another layer uses it.
    if (!l.inTransition) {
      const AnimatorTransition* fire = nullptr;
      for (int ti : layer.anyStateTransitions) {
        const AnimatorTransition& t = layer.transitions[size_t(ti)];
        // Otherwise a condition that stays true would restart the state on every update.
        if (t.toState == l.current.state && !t.canTransitionToSelf) continue;
        // A transition with neither conditions nor an exit time is never taken here; it would fire
        // at once. Any-state transitions come first, so they win over the state's own.
        if (ConditionsHold(t) && (!t.conditions.empty() || t.hasExitTime) && ExitTimeReached(t, li)) {
          fire = &t;
          break;
        }
      }
      if (!fire) {
        for (int ti : StateOf(li, l.current).transitions) {
          const AnimatorTransition& t = layer.transitions[size_t(ti)];
          if ((!t.conditions.empty() || t.hasExitTime) && ConditionsHold(t) && ExitTimeReached(t, li)) {
            fire = &t;
            break;
          }
        }
      }
      if (fire) StartTransition(li, *fire);
    }
    Advance(li, l.current, dt, events);
    if (l.inTransition) {
      Advance(li, l.next, dt, events);
      l.elapsed += dt;
      if (l.elapsed >= l.duration) {
        // The playback is copied with its time, so the new state runs on from where the fade
        // brought it instead of starting over.
        l.current = l.next;
        l.inTransition = false;
      }
    }
  }
  // Cleared only after all layers have run, which lets several of them react to one trigger in the
  // same update.
  for (AnimatorParameterValue* p : usedTriggers_) p->b = false;
  usedTriggers_.clear();
}

AnimatorStateInfo AnimatorGraph::CurrentStateInfo(int layer) const {
  AnimatorStateInfo info;
  if (!controller_ || layer < 0 || layer >= LayerCount()) return info;
  const Playback& p = layers_[size_t(layer)].current;
  if (p.state < 0) return info;
  const AnimatorState& s = StateOf(layer, p);
  info.shortNameHash = s.nameHash;
  info.tagHash = s.tagHash;
  // Whole loops are included, so 2.25 means a quarter of the way through the third pass.
  info.normalizedTime = static_cast<float>(p.time);
  info.length = StateLength(s);
  info.speed = StateSpeed(s);
  info.loop = StateLoops(s);
  return info;
}

AnimatorStateInfo AnimatorGraph::NextStateInfo(int layer) const {
  AnimatorStateInfo info;
  if (!IsInTransition(layer)) return info;
  const Playback& p = layers_[size_t(layer)].next;
  const AnimatorState& s = StateOf(layer, p);
  info.shortNameHash = s.nameHash;
  info.tagHash = s.tagHash;
  info.normalizedTime = static_cast<float>(p.time);
  info.length = StateLength(s);
  info.speed = StateSpeed(s);
  return info;
}

bool AnimatorGraph::IsInTransition(int layer) const {
  return controller_ && layer >= 0 && layer < LayerCount() && layers_[size_t(layer)].inTransition;
}

float AnimatorGraph::TransitionProgress(int layer) const {
  if (!IsInTransition(layer)) return 0;
  const LayerRuntime& l = layers_[size_t(layer)];
  // The duration is above 0 here, because StartTransition begins a fade only in that case.
  return std::clamp(l.elapsed / l.duration, 0.0f, 1.0f);
}

// ---- blend weights ----

namespace {

// Signed angle from a to b, from -pi to pi: (1, 0) to (0, 1) gives +pi/2. A vector of almost no
// length has no direction and counts as angle 0, which lets a centre sample be compared by
// magnitude alone.
float Angle2(Vec2 a, Vec2 b) {
  if (glm::dot(a, a) < 1e-12f || glm::dot(b, b) < 1e-12f) return 0;
  return std::atan2(a.x * b.y - a.y * b.x, glm::dot(a, b));
}

}  // namespace

// The returned reference is to the shared buffer, and asking for another tree or other parameters
// overwrites it.
const std::vector<float>& AnimatorGraph::TreeWeights(const BlendTree& tree) const {
  // A frame asks for the same tree's weights three times (its length, its events, its pose) with
  // the parameters unchanged in between; the last answer is kept (by the parameters' bits, so a
  // negative zero is not taken for a positive one).
  const float x = ParamFloat(tree.parameterX), y = ParamFloat(tree.parameterY);
  const uint32_t xb = std::bit_cast<uint32_t>(x), yb = std::bit_cast<uint32_t>(y);
  if (weightsTree_ == &tree && weightsX_ == xb && weightsY_ == yb) return weights_;
  BlendWeights(tree, x, y, weights_);
  weightsTree_ = &tree;
  weightsX_ = xb;
  weightsY_ = yb;
  return weights_;
}

void AnimatorGraph::BlendWeights(const BlendTree& tree, float x, float y, std::vector<float>& w) {
  const size_t n = tree.children.size();
  std::fill(w.begin(), w.begin() + long(n), 0.0f);
  if (n == 0) return;
  if (n == 1) {
    w[0] = 1;
    return;
  }
  if (tree.type == BlendTreeType::Simple1D) {
    const auto& c = tree.children;  // sorted by threshold
    if (x <= c.front().threshold) {
      w[0] = 1;
      return;
    }
    if (x >= c.back().threshold) {
      w[n - 1] = 1;
      return;
    }
    for (size_t i = 0; i + 1 < n; ++i) {
      // Since thresholds ascend, the first upper bound at or above x closes the right interval.
      // With thresholds 0, 2 and 6, x = 3 lies a quarter of the way from 2 to 6, giving weights 0,
      // 0.75 and 0.25.
      if (x <= c[i + 1].threshold) {
        const float span = c[i + 1].threshold - c[i].threshold;
        const float u = span > 0 ? (x - c[i].threshold) / span : 1.0f;
        w[i] = 1 - u;
        w[i + 1] = u;
        return;
      }
    }
    return;
  }
  // Gradient band interpolation: each sample's influence falls off linearly towards every other
  // sample; directional trees measure in (magnitude, angle) so walking diagonally mixes the two
  // neighbouring directions instead of pulling towards the centre.
  const Vec2 p(x, y);
  const bool polar = tree.type != BlendTreeType::FreeformCartesian2D;
  constexpr float AngleWeight = 2.0f;
  float total = 0;
  const float m = polar ? glm::length(p) : 0.0f;
  for (size_t i = 0; i < n; ++i) {
    const Vec2 pi = tree.children[i].position;
    // What depends on this sample and the point alone is worked out once, not for every pair.
    const float mi = polar ? glm::length(pi) : 0.0f;
    const float angleToPoint = polar ? Angle2(pi, p) * AngleWeight : 0.0f;
    float h = 1;
    for (size_t j = 0; j < n && h > 0; ++j) {
      if (j == i) continue;
      const Vec2 pj = tree.children[j].position;
      Vec2 vij, vip;
      if (polar) {
        const float mj = glm::length(pj);
        // Dividing by the average magnitude makes speed differences relative, so they can be
        // weighed against angles; the floor covers two samples at the centre.
        const float avg = std::max(1e-6f, (mi + mj) * 0.5f);
        vij = Vec2((mj - mi) / avg, Angle2(pi, pj) * AngleWeight);
        vip = Vec2((m - mi) / avg, angleToPoint);
      } else {
        vij = pj - pi;
        vip = p - pi;
      }
      const float len2 = glm::dot(vij, vij);
      // Samples at the same place give no direction to fall off along, and dividing by their
      // distance would yield no usable number.
      if (len2 < 1e-12f) continue;
      // The projection of the point on the line from i to j is 0 at i and 1 at j. For points at
      // (0, 0) and (1, 0), x = 0.25 gives weights 0.75 and 0.25. Taking the minimum lets the most
      // restrictive neighbour decide.
      h = std::min(h, 1 - glm::dot(vip, vij) / len2);
    }
    w[i] = std::max(0.0f, h);
    total += w[i];
  }
  if (total <= 1e-6f) {  // outside every band: the nearest sample
    size_t best = 0;
    for (size_t i = 1; i < n; ++i)
      if (glm::distance(tree.children[i].position, p) < glm::distance(tree.children[best].position, p))
        best = i;
    std::fill(w.begin(), w.begin() + long(n), 0.0f);
    w[best] = 1;
    return;
  }
  // ApplyState sums positions without dividing, so the weights must add up to 1.
  for (size_t i = 0; i < n; ++i) w[i] /= total;
}

// ---- poses ----

void AnimatorGraph::ApplyClip(int layer, int clipIndex, float clipTime, std::vector<BonePose>& pose) const {
  const AnimationClip& clip = *controller_->Clips()[size_t(clipIndex)];
  const std::vector<int>& bones = controller_->CurveBones(clipIndex);
  const std::vector<uint8_t>& mask = layers_[size_t(layer)].mask;
  const auto& curves = clip.Curves();
  for (size_t k = 0; k < curves.size(); ++k) {
    const size_t b = size_t(bones[k]);
    if (!mask[b]) continue;
    if (!curves[k].rotation.empty()) pose[b].rotation = curves[k].SampleRotation(clipTime);
    if (!curves[k].position.empty()) pose[b].position = curves[k].SamplePosition(clipTime);
  }
}

void AnimatorGraph::ApplyState(int layer, const Playback& p, std::vector<BonePose>& pose) {
  const AnimatorState& s = StateOf(layer, p);
  const float nt = static_cast<float>(p.time);
  if (s.motion.clip) {
    const AnimationClip& clip = *s.motion.clip;
    ApplyClip(layer, s.motion.clipIndex, clip.WrapTime(nt * clip.Length()), pose);
    return;
  }
  if (!s.motion.tree || s.motion.tree->children.empty()) return;
  const BlendTree& tree = *s.motion.tree;
  // Needed again, as another layer or the other side of a fade may have refilled the buffer since.
  TreeWeights(tree);
  const size_t bones = pose.size();
  std::fill(accRot_.begin(), accRot_.end(), Vec4(0));
  std::fill(accPos_.begin(), accPos_.end(), Vec3(0));
  for (size_t i = 0; i < tree.children.size(); ++i) {
    const float w = weights_[i];
    const BlendChild& c = tree.children[i];
    if (w <= 0) continue;
    // Each child starts from the pose handed in, so bones it does not animate add that pose at the
    // child's weight instead of dropping out of the sum.
    childPose_ = pose;
    // All children are sampled at the same normalised time, which keeps their cycles in step: at
    // 0.5, a walk of 1 second and a run of 0.6 are both halfway.
    if (c.clip) ApplyClip(layer, c.clipIndex, c.clip->WrapTime(nt * c.clip->Length()), childPose_);
    for (size_t b = 0; b < bones; ++b) {
      Quat q = childPose_[b].rotation;
      const Quat ref = pose[b].rotation;
      // q and -q are the same rotation but would cancel in a sum. Turning each towards the same
      // reference, the pose handed in, keeps them on one side.
      if (glm::dot(q, ref) < 0) q = -q;
      accRot_[b] += w * Vec4(q.x, q.y, q.z, q.w);
      accPos_[b] += w * childPose_[b].position;
    }
  }
  for (size_t b = 0; b < bones; ++b) {
    const Vec4 v = accRot_[b];
    const float len = glm::length(v);
    // The weighted sum is shorter than a unit quaternion when the children differ, so it is
    // normalised. If almost nothing is left, the rotation handed in stays.
    if (len > 1e-6f) pose[b].rotation = Quat(v.w / len, v.x / len, v.y / len, v.z / len);
    pose[b].position = accPos_[b];
  }
}

// Layers are applied in index order, each starting from the result of those below. The fade is
// mixed first and the layer weight second: with 0 below, 4 in the current state and 8 in the next,
// a fade of 0.25 gives 5, and a weight of 0.5 brings it to 2.5.
void AnimatorGraph::Evaluate(std::vector<BonePose>& out) {
  if (!controller_) return;
  const size_t bones = rest_.size();
  out.resize(bones);
  for (size_t b = 0; b < bones; ++b) out[b] = rest_[b];
  for (int li = 0; li < LayerCount(); ++li) {
    LayerRuntime& l = layers_[size_t(li)];
    if (l.current.state < 0 || l.weight <= 0) continue;
    incoming_ = out;
    poseA_ = out;
    ApplyState(li, l.current, poseA_);
    float fade = 0;
    if (l.inTransition) {
      // Next also starts from the layers below, not from the current state's pose, so fading to an
      // empty state fades the layer out.
      poseB_ = out;
      ApplyState(li, l.next, poseB_);
      fade = std::clamp(l.elapsed / l.duration, 0.0f, 1.0f);
    }
    for (size_t b = 0; b < bones; ++b) {
      if (!l.mask[b]) continue;
      Quat q = poseA_[b].rotation;
      Vec3 pos = poseA_[b].position;
      if (fade > 0) {
        q = glm::slerp(q, poseB_[b].rotation, fade);
        pos = glm::mix(pos, poseB_[b].position, fade);
      }
      if (l.weight < 1) {
        q = glm::slerp(incoming_[b].rotation, q, l.weight);
        pos = glm::mix(incoming_[b].position, pos, l.weight);
      }
      out[b].rotation = q;
      out[b].position = pos;
    }
  }
}

}  // namespace Engine
