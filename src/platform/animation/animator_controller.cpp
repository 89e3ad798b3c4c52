// Building animator controllers: parameters, layers, states, transitions, and the clip/bone tables
// the animators bind against.
#include "platform/animation/animator_controller.h"

#include "platform/animation/animation_hash.h"
#include "platform/core/log.h"

#include <algorithm>

namespace Engine {

// Builds the description that animators play from. Parameters, states and conditions are tied
// together by name hashes, while layers, states, transitions, clips and bones refer to each other
// by vector index, so entries are appended and existing indices keep their meaning; the one
// reordering, of a 1D tree's children, happens before its state is stored. Adding a state also
// registers its clips, which fills the shared bone table and the curve-to-bone lists. A layer must
// exist before its states, and a source state before the transitions that leave it.
AnimatorTransition& AnimatorTransition::When(ConditionMode mode, std::string_view parameter,
                                             float threshold) {
  // Only the hash is kept, so the parameter may be added after the condition; one that is still
  // unknown during playback makes the condition fail.
  conditions.push_back({mode, AnimHash(parameter), threshold});
  return *this;
}

bool AnimatorLayer::MaskCovers(std::string_view bonePath) const {
  if (mask.empty()) return true;
  for (const std::string& m : mask) {
    if (bonePath == m) return true;
    // The slash test stops a mask from matching half a bone name: "Hips/Spine" covers
    // "Hips/Spine/Neck" but not "Hips/Spine1". The size test must come first, as it keeps the
    // index in range.
    if (bonePath.size() > m.size() && bonePath.substr(0, m.size()) == m && bonePath[m.size()] == '/')
      return true;
  }
  return false;
}

AnimatorController::AnimatorController(std::string name) : name_(std::move(name)) {
  AnimatorLayer base;
  base.name = "Base Layer";
  layers_.push_back(std::move(base));
}

namespace {
AnimatorParameter MakeParameter(std::string name, AnimatorParameterType type) {
  AnimatorParameter p;
  // Hashed before the move below empties the string.
  p.hash = AnimHash(name);
  p.name = std::move(name);
  p.type = type;
  return p;
}
}  // namespace

void AnimatorController::AddFloat(std::string name, float defaultValue) {
  AnimatorParameter p = MakeParameter(std::move(name), AnimatorParameterType::Float);
  p.defaultFloat = defaultValue;
  // Duplicates are found by hash alone, whatever the type: adding an int under the name of an
  // existing float leaves the float in place.
  if (ParameterIndex(p.hash) >= 0) {
    Log::Warningf("AnimatorController '{}': parameter '{}' added twice.", name_, p.name);
    return;
  }
  parameters_.push_back(std::move(p));
}

void AnimatorController::AddInt(std::string name, int defaultValue) {
  AnimatorParameter p = MakeParameter(std::move(name), AnimatorParameterType::Int);
  p.defaultInt = defaultValue;
  if (ParameterIndex(p.hash) >= 0) {
    Log::Warningf("AnimatorController '{}': parameter '{}' added twice.", name_, p.name);
    return;
  }
  parameters_.push_back(std::move(p));
}

void AnimatorController::AddBool(std::string name, bool defaultValue) {
  AnimatorParameter p = MakeParameter(std::move(name), AnimatorParameterType::Bool);
  p.defaultBool = defaultValue;
  if (ParameterIndex(p.hash) >= 0) {
    Log::Warningf("AnimatorController '{}': parameter '{}' added twice.", name_, p.name);
    return;
  }
  parameters_.push_back(std::move(p));
}

void AnimatorController::AddTrigger(std::string name) {
  AnimatorParameter p = MakeParameter(std::move(name), AnimatorParameterType::Trigger);
  if (ParameterIndex(p.hash) >= 0) {
    Log::Warningf("AnimatorController '{}': parameter '{}' added twice.", name_, p.name);
    return;
  }
  parameters_.push_back(std::move(p));
}

int AnimatorController::ParameterIndex(int32_t hash) const {
  for (size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].hash == hash) return static_cast<int>(i);
  return -1;
}

int AnimatorController::AddLayer(std::string name, float weight, std::vector<std::string> mask) {
  AnimatorLayer layer;
  layer.name = std::move(name);
  layer.defaultWeight = std::clamp(weight, 0.0f, 1.0f);
  layer.mask = std::move(mask);
  layers_.push_back(std::move(layer));
  return static_cast<int>(layers_.size()) - 1;
}

int AnimatorController::LayerIndex(std::string_view name) const {
  for (size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i].name == name) return static_cast<int>(i);
  return -1;
}

// Clips are matched by pointer, so two equal clips held in separate objects get separate entries.
// clips_ and curveBones_ grow together and share an index, as do bonePaths_ and boneHasPosition_.
int AnimatorController::InternClip(const std::shared_ptr<const AnimationClip>& clip) {
  for (size_t i = 0; i < clips_.size(); ++i)
    if (clips_[i] == clip) return static_cast<int>(i);
  clips_.push_back(clip);
  std::vector<int> bones;
  for (const BoneCurve& curve : clip->Curves()) {
    auto it = std::find(bonePaths_.begin(), bonePaths_.end(), curve.path);
    // Taken before push_back can invalidate the iterator. For a new path the distance to the end
    // is also its future index: with three paths stored, the fourth gets 3.
    int bone = static_cast<int>(it - bonePaths_.begin());
    if (it == bonePaths_.end()) {
      bonePaths_.push_back(curve.path);
      boneHasPosition_.push_back(0);
    }
    // Set once any clip moves the bone, and not cleared by later clips that only rotate it.
    if (!curve.position.empty()) boneHasPosition_[static_cast<size_t>(bone)] = 1;
    bones.push_back(bone);
  }
  curveBones_.push_back(std::move(bones));
  return static_cast<int>(clips_.size()) - 1;
}

int AnimatorController::AddState(int layer, std::string name, Motion motion, float speed) {
  AnimatorLayer& l = Layer(layer);
  if (motion.clip) motion.clipIndex = InternClip(motion.clip);
  if (motion.tree) {
    for (BlendChild& c : motion.tree->children) c.clipIndex = c.clip ? InternClip(c.clip) : -1;
    // The 1D weight search needs ascending thresholds. A stable sort keeps equal thresholds in the
    // order given, and each child carries its clipIndex along.
    if (motion.tree->type == BlendTreeType::Simple1D)
      std::stable_sort(motion.tree->children.begin(), motion.tree->children.end(),
                       [](const BlendChild& a, const BlendChild& b) { return a.threshold < b.threshold; });
  }
  AnimatorState s;
  s.nameHash = AnimHash(name);
  s.name = std::move(name);
  s.motion = std::move(motion);
  s.speed = speed;
  l.states.push_back(std::move(s));
  return static_cast<int>(l.states.size()) - 1;
}

int AnimatorController::StateIndex(int layer, int32_t nameHash) const {
  const AnimatorLayer& l = Layer(layer);
  for (size_t i = 0; i < l.states.size(); ++i)
    if (l.states[i].nameHash == nameHash) return static_cast<int>(i);
  return -1;
}

// The source state stores an index, not a pointer, because the transitions vector may reallocate
// as it grows. The order of calls becomes the priority order, and from must name an existing state
// since it is used unchecked.
AnimatorTransition& AnimatorController::AddTransition(int layer, int from, int to) {
  AnimatorLayer& l = Layer(layer);
  AnimatorTransition t;
  t.fromState = from;
  t.toState = to;
  l.transitions.push_back(std::move(t));
  const int index = static_cast<int>(l.transitions.size()) - 1;
  l.states[static_cast<size_t>(from)].transitions.push_back(index);
  return l.transitions.back();
}

AnimatorTransition& AnimatorController::AddAnyStateTransition(int layer, int to) {
  AnimatorLayer& l = Layer(layer);
  AnimatorTransition t;
  t.fromState = -1;
  t.toState = to;
  l.transitions.push_back(std::move(t));
  l.anyStateTransitions.push_back(static_cast<int>(l.transitions.size()) - 1);
  return l.transitions.back();
}

}  // namespace Engine
