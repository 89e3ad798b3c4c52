// The Animator component: plays an animator controller on the bone transforms below its object,
// with named parameters, layers, clip events delivered to listeners, root motion and an
// inverse-kinematics pass (OnAnimatorIK on the object's components, then hand/foot/look-at solves).
//
// Animators advance in the frame's animation step, after tweens and before LateUpdate, by game time:
// they stand still at time scale 0 (the pose is still written, so bone turns made in LateUpdate never
// accumulate). Headless runs animate exactly like windowed ones.
#pragma once

#include "platform/animation/animation_system.h"
#include "platform/animation/animator_controller.h"
#include "platform/animation/animator_graph.h"
#include "platform/animation/avatar.h"
#include "platform/core/game_object.h"

#include <array>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace Engine {

class Animator : public Component {
 public:
  Animator();
  ~Animator() override;

  // The id of a parameter or state name; the same for every controller and run.
  static int32_t StringToHash(std::string_view name);

  // Controller and bones. Bones are found by path below this object when the controller is set
  // (or at Rebind); their current local placement is the rest pose for bones a state leaves alone.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* Controller() const { return graph_.Controller(); }
  void SetAvatar(const Avatar& avatar);
  const Avatar& GetAvatar() const { return avatar_; }
  void Rebind();
  // The transform playing a body part, or null when the avatar lacks it or it was destroyed.
  Transform* GetBoneTransform(HumanBodyBones bone) const;

  // Parameters, by name or by StringToHash id. An unknown name (or one of another kind) is logged
  // once per animator and otherwise ignored; getters then return 0 / false.
  void SetFloat(std::string_view name, float value);
  void SetFloat(int32_t id, float value);
  float GetFloat(std::string_view name) const;
  float GetFloat(int32_t id) const;
  void SetInteger(std::string_view name, int value);
  void SetInteger(int32_t id, int value);
  int GetInteger(std::string_view name) const;
  int GetInteger(int32_t id) const;
  void SetBool(std::string_view name, bool value);
  void SetBool(int32_t id, bool value);
  bool GetBool(std::string_view name) const;
  bool GetBool(int32_t id) const;
  // A trigger stays set until a transition that waits on it fires (or ResetTrigger).
  void SetTrigger(std::string_view name);
  void SetTrigger(int32_t id);
  void ResetTrigger(std::string_view name);
  void ResetTrigger(int32_t id);
  bool GetTrigger(int32_t id) const;  // set and not yet used
  // The parameter's kind and value, or null when the controller has no such parameter.
  const AnimatorParameterValue* FindParameter(std::string_view name) const;

  // Playback.
  bool applyRootMotion = false;  // clips' horizontal hips motion moves the object instead
  float speed = 1;               // multiplies every state's speed
  int LayerCount() const { return graph_.LayerCount(); }
  int GetLayerIndex(std::string_view name) const;  // -1 when unknown
  void SetLayerWeight(int layer, float weight) { graph_.SetLayerWeight(layer, weight); }
  float GetLayerWeight(int layer) const { return graph_.LayerWeight(layer); }
  // Switches at once; layer -1 means the first layer with that state. normalizedTime NaN keeps an
  // already playing state running and starts any other from 0. Unknown states are logged.
  void Play(std::string_view state, int layer = -1, float normalizedTime = AnimatorGraph::KeepTime);
  // Cross-fades over the given seconds of game time.
  void CrossFade(std::string_view state, float seconds, int layer = -1,
                 float normalizedTime = AnimatorGraph::KeepTime);
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const { return graph_.CurrentStateInfo(layer); }
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const { return graph_.NextStateInfo(layer); }
  bool IsInTransition(int layer) const { return graph_.IsInTransition(layer); }

  // Clip events. The callback runs when playback passes an event of that name (once per pass, also
  // when a long frame jumps over it). With an owner, the listener goes silent once the owner is
  // destroyed. Returns an id for RemoveEventListener.
  int AddEventListener(std::string_view eventName, std::function<void()> callback,
                       Component* owner = nullptr);
  void RemoveEventListener(int id);

  // Inverse kinematics, set from OnAnimatorIK. Goals are reset to weight 0 before every pass, so a
  // component that stops setting them lets the animation show again. Positions and rotations are
  // in world space; weights 0..1.
  void SetIKPosition(AvatarIKGoal goal, Vec3 position);
  void SetIKPositionWeight(AvatarIKGoal goal, float weight);
  void SetIKRotation(AvatarIKGoal goal, Quat rotation);
  void SetIKRotationWeight(AvatarIKGoal goal, float weight);
  Vec3 GetIKPosition(AvatarIKGoal goal) const;
  Quat GetIKRotation(AvatarIKGoal goal) const;
  void SetLookAtPosition(Vec3 position);
  // weight scales the whole look; body, head and eyes share it (eyes have no bones here); clamp
  // 0..1 limits the turn (0 free, 1 none beyond 0 degrees; 0.5 is at most 90 degrees).
  void SetLookAtWeight(float weight, float bodyWeight = 0, float headWeight = 1, float eyesWeight = 0,
                       float clampWeight = 0.5f);

  // One animation step: state machines, events, pose, root motion, IK. Called by the animation
  // subsystem; tests may call it directly.
  void Animate(float gameDt);
  // Whether this frame's animation step posed the bones. Far from the viewpoint animators skip
  // every other frame (Animation::SetHalfRateDistance) and the bones keep what was last written,
  // so code that turns a bone relative to its animated pose skips a frame that was not posed.
  bool PosedThisFrame() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Listener {
    int id = 0;
    int32_t hash = 0;
    std::function<void()> callback;
    Handle<Component> owner;
    bool owned = false;
    bool removed = false;
  };
  struct Goal {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    float positionWeight = 0;
    float rotationWeight = 0;
  };

  void Dispatch();
  void PruneListeners();
  void WritePose();
  void RunIK();
  void SolveLimb(AvatarIKGoal goal, HumanBodyBones upper, HumanBodyBones mid, HumanBodyBones end);
  void SolveLookAt();
  void Warn(int32_t id, std::string_view what, std::string_view name = {}) const;
  // Whether a parameter of that kind exists (warns once when not).
  bool Check(std::string_view name, AnimatorParameterType type) const;

  AnimatorGraph graph_;
  std::shared_ptr<const AnimatorController> controller_;
  Avatar avatar_;
  std::vector<Handle<GameObject>> bones_;  // per controller bone path
  std::array<Handle<GameObject>, static_cast<size_t>(HumanBodyBones::Count)> humanBones_;
  std::vector<BonePose> pose_;
  std::vector<FiredAnimationEvent> fired_;
  // Boxed so a callback that adds listeners does not move the one running.
  std::vector<std::unique_ptr<Listener>> listeners_;
  int nextListenerId_ = 1;
  bool dispatching_ = false;
  mutable std::vector<int32_t> warned_;
  std::array<Goal, static_cast<size_t>(AvatarIKGoal::Count)> goals_;
  Vec3 lookAtPosition_{0, 0, 0};
  float lookAtWeight_ = 0, lookAtBody_ = 0, lookAtHead_ = 1, lookAtClamp_ = 0.5f;
  int hipsBone_ = -1;  // index of the avatar's hips among the controller's bones
  Vec3 hipsRest_{0, 0, 0};
  Vec3 lastHipsOffset_{0, 0, 0};
  bool registered_ = false;
  // Half-rate posing far from the viewpoint (AnimateAll): game time not yet animated, whether the
  // next far frame is skipped, whether any pose was written yet, and the frame of the last one.
  float owedSeconds_ = 0;
  bool skipNextFar_ = false;
  bool posedOnce_ = false;
  uint64_t posedFrame_ = ~0ull;
  friend void Animation::AnimateAll(float gameDt);
  friend void Animation::detail::Register(Animator* animator);
};

}  // namespace Engine
