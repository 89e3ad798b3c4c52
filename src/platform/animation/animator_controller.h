// Animator controllers: the shared, immutable description of how a character animates — parameters,
// layers with masks and weights, states with clips or blend trees, and the transitions between them.
// One controller serves every character of a kind; each Animator keeps its own playback state.
#pragma once

#include "platform/animation/animation_clip.h"
#include "platform/core/math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

enum class AnimatorParameterType : uint8_t { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  int32_t hash = 0;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class ConditionMode : uint8_t {
  If,        // bool or trigger set
  IfNot,     // bool clear
  Greater,   // float or int above the threshold
  Less,      // float or int below the threshold
  Equals,    // int equal to the threshold
  NotEqual,  // int different from the threshold
};

struct AnimatorCondition {
  ConditionMode mode = ConditionMode::If;
  int32_t parameter = 0;  // hash of the parameter name
  float threshold = 0;
};

enum class BlendTreeType : uint8_t {
  Simple1D,               // one float against sorted thresholds
  SimpleDirectional2D,    // two floats, one motion per direction (plus an optional centre)
  FreeformDirectional2D,  // two floats, several motions per direction at different speeds
  FreeformCartesian2D,    // two floats, positions as plain points
};

struct BlendChild {
  std::shared_ptr<const AnimationClip> clip;
  float threshold = 0;  // 1D
  Vec2 position{0, 0};  // 2D
  float timeScale = 1;
  int clipIndex = -1;  // filled by the controller
};

struct BlendTree {
  BlendTreeType type = BlendTreeType::Simple1D;
  int32_t parameterX = 0;  // hash; the only parameter of a 1D tree
  int32_t parameterY = 0;
  std::vector<BlendChild> children;
};

// What a state plays: one clip, a blend tree, or nothing (an empty state that lets the layers
// below show through).
struct Motion {
  std::shared_ptr<const AnimationClip> clip;
  int clipIndex = -1;  // filled by the controller
  std::shared_ptr<BlendTree> tree;

  static Motion Clip(std::shared_ptr<const AnimationClip> c) { return {std::move(c), -1, nullptr}; }
  static Motion Tree(BlendTree t) { return {nullptr, -1, std::make_shared<BlendTree>(std::move(t))}; }
  static Motion None() { return {}; }
  bool Empty() const { return !clip && !tree; }
};

struct AnimatorTransition {
  int fromState = -1;  // -1: from any state of the layer
  int toState = 0;
  std::vector<AnimatorCondition> conditions;  // all must hold
  float duration = 0.15f;                     // seconds of cross-fade
  float offset = 0;                           // normalised start time in the destination
  bool hasExitTime = false;
  float exitTime = 0.9f;             // normalised time of the source state the transition waits for
  bool canTransitionToSelf = false;  // any-state transitions only

  AnimatorTransition& When(ConditionMode mode, std::string_view parameter, float threshold = 0);
  AnimatorTransition& Duration(float seconds) {
    duration = seconds;
    return *this;
  }
  AnimatorTransition& ExitTime(float normalized) {
    hasExitTime = true;
    exitTime = normalized;
    return *this;
  }
  AnimatorTransition& Offset(float normalized) {
    offset = normalized;
    return *this;
  }
  AnimatorTransition& ToSelf(bool allow = true) {
    canTransitionToSelf = allow;
    return *this;
  }
};

struct AnimatorState {
  std::string name;
  int32_t nameHash = 0;
  std::string tag;
  int32_t tagHash = 0;
  Motion motion;
  float speed = 1;
  int32_t speedParameter = 0;    // hash of a float multiplying the speed; 0 for none
  std::vector<int> transitions;  // indices into the layer's transitions, in priority order
};

enum class LayerBlending : uint8_t { Override };

struct AnimatorLayer {
  std::string name;
  float defaultWeight = 1;
  LayerBlending blending = LayerBlending::Override;
  // Bone paths the layer may pose; a path covers the bone and all below it. Empty: every bone.
  std::vector<std::string> mask;
  bool ikPass = true;  // whether OnAnimatorIK is called for this layer
  int defaultState = 0;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  std::vector<int> anyStateTransitions;  // indices into transitions, in priority order

  bool MaskCovers(std::string_view bonePath) const;
};

class AnimatorController {
 public:
  explicit AnimatorController(std::string name);

  const std::string& Name() const { return name_; }

  // Parameters. Adding a name twice keeps the first (logged).
  void AddFloat(std::string name, float defaultValue = 0);
  void AddInt(std::string name, int defaultValue = 0);
  void AddBool(std::string name, bool defaultValue = false);
  void AddTrigger(std::string name);
  const std::vector<AnimatorParameter>& Parameters() const { return parameters_; }
  int ParameterIndex(int32_t hash) const;  // -1 when unknown

  // Layers. Layer 0 ("Base Layer") exists from the start; its weight is always 1.
  int AddLayer(std::string name, float weight = 1, std::vector<std::string> mask = {});
  AnimatorLayer& Layer(int index) { return layers_[static_cast<size_t>(index)]; }
  const AnimatorLayer& Layer(int index) const { return layers_[static_cast<size_t>(index)]; }
  int LayerCount() const { return static_cast<int>(layers_.size()); }
  int LayerIndex(std::string_view name) const;  // -1 when unknown

  // States; the first state added to a layer is its default. Returns the state's index.
  int AddState(int layer, std::string name, Motion motion, float speed = 1);
  AnimatorState& State(int layer, int state) { return Layer(layer).states[static_cast<size_t>(state)]; }
  int StateIndex(int layer, int32_t nameHash) const;  // -1 when unknown
  void SetDefaultState(int layer, int state) { Layer(layer).defaultState = state; }

  // Transitions; the returned reference stays valid until the next transition is added.
  AnimatorTransition& AddTransition(int layer, int from, int to);
  AnimatorTransition& AddAnyStateTransition(int layer, int to);

  // Every clip the controller plays, each once; motions refer to them by index.
  const std::vector<std::shared_ptr<const AnimationClip>>& Clips() const { return clips_; }
  // All bone paths animated by any clip, each once, and per clip the bone index of each curve.
  const std::vector<std::string>& BonePaths() const { return bonePaths_; }
  const std::vector<int>& CurveBones(int clipIndex) const {
    return curveBones_[static_cast<size_t>(clipIndex)];
  }
  bool BoneHasPosition(int bone) const { return boneHasPosition_[static_cast<size_t>(bone)] != 0; }

 private:
  int InternClip(const std::shared_ptr<const AnimationClip>& clip);

  std::string name_;
  std::vector<AnimatorParameter> parameters_;
  std::vector<AnimatorLayer> layers_;
  std::vector<std::shared_ptr<const AnimationClip>> clips_;
  std::vector<std::string> bonePaths_;
  std::vector<std::vector<int>> curveBones_;
  std::vector<uint8_t> boneHasPosition_;
};

}  // namespace Engine
