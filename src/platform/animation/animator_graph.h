// The playback state of one controller: parameter values, each layer's current and next state, the
// state machines, clip events and pose evaluation. Works on plain bone arrays (no scene objects), so
// the Animator component stays a thin binding between this and the bone transforms.
#pragma once

#include "platform/animation/animator_controller.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

namespace Engine {

struct BonePose {
  Quat rotation{1, 0, 0, 0};
  Vec3 position{0, 0, 0};
};

// What a layer plays at the moment, as GetCurrentAnimatorStateInfo reports it.
struct AnimatorStateInfo {
  int32_t shortNameHash = 0;  // StringToHash(state name)
  int32_t tagHash = 0;
  float normalizedTime = 0;  // 0 at the start, 1 at the end of the first pass; grows on with loops
  float length = 0;          // seconds of one pass at speed 1
  float speed = 1;
  bool loop = false;
  bool IsName(std::string_view name) const;
  bool IsTag(std::string_view tag) const;
};

// An event reached during an update, to be dispatched to listeners.
struct FiredAnimationEvent {
  const AnimationEvent* event = nullptr;
  const AnimationClip* clip = nullptr;
  int layer = 0;
};

struct AnimatorParameterValue {
  int32_t hash = 0;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float f = 0;
  int i = 0;
  bool b = false;  // bools and triggers
};

class AnimatorGraph {
 public:
  static constexpr float KeepTime = std::numeric_limits<float>::quiet_NaN();

  // Takes a controller and the rest pose of its bones (one entry per controller bone path).
  void Bind(std::shared_ptr<const AnimatorController> controller, const std::vector<BonePose>& restPose);
  bool IsBound() const { return controller_ != nullptr; }
  const AnimatorController* Controller() const { return controller_.get(); }

  // Parameters: false when the name is unknown or of another kind.
  bool SetFloat(int32_t hash, float value);
  bool SetInt(int32_t hash, int value);
  bool SetBool(int32_t hash, bool value);
  bool SetTrigger(int32_t hash);
  bool ResetTrigger(int32_t hash);
  const AnimatorParameterValue* FindParameter(int32_t hash) const;

  // Layer weights (the base layer stays 1); values clamped to 0..1.
  void SetLayerWeight(int layer, float weight);
  float LayerWeight(int layer) const;

  // Switches a layer (-1: the first layer that has the state) to a state at once. With KeepTime the
  // state restarts unless it is already playing. False for an unknown state.
  bool Play(int32_t stateHash, int layer, float normalizedTime);
  // Starts a cross-fade of the given seconds from what the layer plays to the state.
  bool CrossFade(int32_t stateHash, float seconds, int layer, float normalizedTime);

  // Advances by dt seconds (already scaled by the animator's speed): transitions, then time, then
  // the events passed, appended to events in time order per layer.
  void Update(float dt, std::vector<FiredAnimationEvent>& events);
  // Writes the pose of every bone into out (sized to the bone count).
  void Evaluate(std::vector<BonePose>& out);

  AnimatorStateInfo CurrentStateInfo(int layer) const;
  AnimatorStateInfo NextStateInfo(int layer) const;  // empty when not in transition
  bool IsInTransition(int layer) const;
  float TransitionProgress(int layer) const;  // 0..1 while in transition
  int LayerCount() const { return static_cast<int>(layers_.size()); }

  // Blend weights of a tree at the given parameter values, one per child (exposed for tests).
  static void BlendWeights(const BlendTree& tree, float x, float y, std::vector<float>& weights);

 private:
  struct Playback {
    int state = -1;
    double time = 0;      // normalised time
    double prevTime = 0;  // normalised time before the last advance
    bool fresh = true;    // the next advance includes its start time in the event range
  };
  struct LayerRuntime {
    Playback current;
    Playback next;
    bool inTransition = false;
    float elapsed = 0;
    float duration = 0;
    float weight = 1;
    std::vector<uint8_t> mask;  // per bone
  };

  const AnimatorState& StateOf(int layer, const Playback& p) const;
  float StateLength(const AnimatorState& s) const;
  float StateSpeed(const AnimatorState& s) const;
  bool ConditionsHold(const AnimatorTransition& t) const;
  bool ExitTimeReached(const AnimatorTransition& t, int layer) const;
  static bool StateLoops(const AnimatorState& s);
  void StartTransition(int layer, const AnimatorTransition& t);
  void Begin(Playback& p, int state, double normalizedTime);
  void Advance(int layer, Playback& p, float dt, std::vector<FiredAnimationEvent>& events);
  void CollectEvents(int layer, const AnimationClip& clip, double t0, double t1, bool inclusive,
                     std::vector<FiredAnimationEvent>& events) const;
  void ApplyState(int layer, const Playback& p, std::vector<BonePose>& pose);
  void ApplyClip(int layer, int clipIndex, float clipTime, std::vector<BonePose>& pose) const;
  float ParamFloat(int32_t hash) const;
  // The tree's blend weights at the parameters' current values, in weights_.
  const std::vector<float>& TreeWeights(const BlendTree& tree) const;
  AnimatorParameterValue* Param(int32_t hash);
  int FindLayerWithState(int32_t stateHash) const;

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<AnimatorParameterValue> params_;
  std::vector<LayerRuntime> layers_;
  std::vector<BonePose> rest_;
  // Scratch buffers, sized once in Bind so that updates do not allocate.
  std::vector<BonePose> incoming_, poseA_, poseB_, childPose_;
  std::vector<Vec4> accRot_;
  std::vector<Vec3> accPos_;
  mutable std::vector<float> weights_;
  mutable const BlendTree* weightsTree_ = nullptr;  // whose weights weights_ holds, at these bits
  mutable uint32_t weightsX_ = 0, weightsY_ = 0;
  std::vector<AnimatorParameterValue*> usedTriggers_;  // consumed at the end of Update
};

}  // namespace Engine
