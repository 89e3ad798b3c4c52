// The Animator component: binding bones, parameters, events, posing, root motion and IK.
#include "platform/animation/animator.h"

#include "platform/animation/animation_hash.h"
#include "platform/animation/animation_system.h"
#include "platform/animation/ik_solver.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

#include <algorithm>
#include <cmath>

namespace Engine {

Animator::Animator() {
  // Room is reserved up front so that ordinary frames and the first few listeners need no
  // reallocation; both vectors can still grow past it.
  fired_.reserve(32);
  listeners_.reserve(16);
}

Animator::~Animator() {
  // Covers destruction while still enabled: the registry holds plain pointers, so an entry left
  // behind would dangle. After OnDisable the flag is already false and nothing is left to do.
  if (registered_) Animation::detail::Unregister(this);
}

int32_t Animator::StringToHash(std::string_view name) {
  return AnimHash(name);
}

void Animator::OnEnable() {
  // Register ignores an animator that is already listed, so enabling twice leaves a single entry
  // and one step per frame.
  Animation::detail::Register(this);
  registered_ = true;
}

void Animator::OnDisable() {
  Animation::detail::Unregister(this);
  registered_ = false;
}

// ---- binding ----

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  Rebind();
}

void Animator::SetAvatar(const Avatar& avatar) {
  avatar_ = avatar;
  Rebind();
}

// Looks up two separate sets of bones below this object: the avatar's body parts, used by IK and
// look-at, and the controller's bone paths, used for posing. Both are kept as handles, so a bone
// destroyed later reads as null instead of dangling. It must run again after the controller, the
// avatar or the hierarchy changes.
void Animator::Rebind() {
  Transform& root = GetTransform();
  for (size_t i = 0; i < humanBones_.size(); ++i) {
    const std::string& path = avatar_.bones[i];
    Transform* t = path.empty() ? nullptr : root.Find(path);
    // An empty path means the avatar does not define that body part and stays silent; only a path
    // that fails to resolve is logged.
    if (!path.empty() && !t)
      Log::Warningf("Animator on '{}': avatar bone '{}' not found.", GetGameObject().Name(), path);
    humanBones_[i] = t ? &t->GetGameObject() : nullptr;
  }
  // Cleared before the controller test, so an animator that loses its controller also drops its
  // old bones and hips index.
  bones_.clear();
  hipsBone_ = -1;
  if (!controller_) {
    // With the graph unbound, Animate returns before it touches the pose or the IK.
    graph_.Bind(nullptr, {});
    return;
  }
  const auto& paths = controller_->BonePaths();
  std::vector<BonePose> rest(paths.size());
  bones_.resize(paths.size());
  for (size_t b = 0; b < paths.size(); ++b) {
    Transform* t = root.Find(paths[b]);
    if (!t) {
      Log::Warningf("Animator on '{}': controller '{}' animates '{}', which is not below it.",
                    GetGameObject().Name(), controller_->Name(), paths[b]);
      // The slot stays empty instead of being removed: bones_, rest and pose_ share the
      // controller's bone index, and closing the gap would shift every later bone onto the wrong
      // pose.
      continue;
    }
    bones_[b] = &t->GetGameObject();
    // The rest pose is whatever the bones hold right now, so a Rebind in the middle of an
    // animation takes the current pose as rest.
    rest[b] = {t->LocalRotation(), t->LocalPosition()};
    if (paths[b] == avatar_[HumanBodyBones::Hips]) {
      hipsBone_ = static_cast<int>(b);
      hipsRest_ = t->LocalPosition();
    }
  }
  // Zero means "at rest", so the first root-motion step measures hips travel from hipsRest_, not
  // from an offset left by the previous binding.
  lastHipsOffset_ = Vec3(0);
  graph_.Bind(controller_, rest);
  pose_.assign(paths.size(), {});
}

Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
  const size_t i = static_cast<size_t>(bone);
  // HumanBodyBones::Count and anything above it give null instead of indexing past the array.
  if (i >= humanBones_.size()) return nullptr;
  GameObject* o = humanBones_[i].Get();
  return o ? &o->GetTransform() : nullptr;
}

// ---- parameters ----

void Animator::Warn(int32_t id, std::string_view what, std::string_view name) const {
  // The list is keyed by id alone and shared by parameters and events, so a name reported once
  // stays quiet for any later complaint about the same hash.
  if (std::find(warned_.begin(), warned_.end(), id) != warned_.end()) return;
  warned_.push_back(id);
  if (name.empty())
    Log::Warningf("Animator on '{}': {} (id {}).", GetGameObject().Name(), what, id);
  else
    Log::Warningf("Animator on '{}': {} '{}'.", GetGameObject().Name(), what, name);
}

bool Animator::Check(std::string_view name, AnimatorParameterType type) const {
  const AnimatorParameterValue* p = graph_.FindParameter(AnimHash(name));
  if (p && p->type == type) return true;
  // Indexed by the enum value, so the order of these texts must match AnimatorParameterType.
  static constexpr const char* Kinds[] = {"no float parameter", "no int parameter", "no bool parameter",
                                          "no trigger parameter"};
  Warn(AnimHash(name), Kinds[static_cast<int>(type)], name);
  return false;
}

void Animator::SetFloat(std::string_view name, float value) {
  if (Check(name, AnimatorParameterType::Float)) graph_.SetFloat(AnimHash(name), value);
}
float Animator::GetFloat(std::string_view name) const {
  // The lookup can be dereferenced directly because Check has just found a parameter of this name
  // and type.
  return Check(name, AnimatorParameterType::Float) ? graph_.FindParameter(AnimHash(name))->f : 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) {
  if (Check(name, AnimatorParameterType::Int)) graph_.SetInt(AnimHash(name), value);
}
int Animator::GetInteger(std::string_view name) const {
  return Check(name, AnimatorParameterType::Int) ? graph_.FindParameter(AnimHash(name))->i : 0;
}
void Animator::SetBool(std::string_view name, bool value) {
  if (Check(name, AnimatorParameterType::Bool)) graph_.SetBool(AnimHash(name), value);
}
bool Animator::GetBool(std::string_view name) const {
  return Check(name, AnimatorParameterType::Bool) && graph_.FindParameter(AnimHash(name))->b;
}
void Animator::SetTrigger(std::string_view name) {
  if (Check(name, AnimatorParameterType::Trigger)) graph_.SetTrigger(AnimHash(name));
}
void Animator::ResetTrigger(std::string_view name) {
  if (Check(name, AnimatorParameterType::Trigger)) graph_.ResetTrigger(AnimHash(name));
}

void Animator::SetFloat(int32_t id, float value) {
  // The id overloads let the graph do the checking and warn when it returns false. No name is
  // known here, so the log shows the number.
  if (!graph_.SetFloat(id, value)) Warn(id, "no float parameter by that name");
}
void Animator::SetInteger(int32_t id, int value) {
  if (!graph_.SetInt(id, value)) Warn(id, "no int parameter by that name");
}
void Animator::SetBool(int32_t id, bool value) {
  if (!graph_.SetBool(id, value)) Warn(id, "no bool parameter by that name");
}
void Animator::SetTrigger(int32_t id) {
  if (!graph_.SetTrigger(id)) Warn(id, "no trigger parameter by that name");
}
void Animator::ResetTrigger(int32_t id) {
  if (!graph_.ResetTrigger(id)) Warn(id, "no trigger parameter by that name");
}

float Animator::GetFloat(int32_t id) const {
  const AnimatorParameterValue* p = graph_.FindParameter(id);
  if (!p || p->type != AnimatorParameterType::Float) {
    Warn(id, "no float parameter by that name");
    return 0;
  }
  return p->f;
}

int Animator::GetInteger(int32_t id) const {
  const AnimatorParameterValue* p = graph_.FindParameter(id);
  if (!p || p->type != AnimatorParameterType::Int) {
    Warn(id, "no int parameter by that name");
    return 0;
  }
  return p->i;
}

bool Animator::GetBool(int32_t id) const {
  const AnimatorParameterValue* p = graph_.FindParameter(id);
  if (!p || p->type != AnimatorParameterType::Bool) {
    Warn(id, "no bool parameter by that name");
    return false;
  }
  return p->b;
}

bool Animator::GetTrigger(int32_t id) const {
  const AnimatorParameterValue* p = graph_.FindParameter(id);
  // A trigger keeps its state in the bool field. Unlike the other getters, an unknown id gives
  // false without a warning.
  return p && p->type == AnimatorParameterType::Trigger && p->b;
}

const AnimatorParameterValue* Animator::FindParameter(std::string_view name) const {
  return graph_.FindParameter(AnimHash(name));
}

// ---- playback ----

int Animator::GetLayerIndex(std::string_view name) const {
  // Without a controller the answer is -1, the same as for an unknown layer.
  return controller_ ? controller_->LayerIndex(name) : -1;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
  if (!graph_.Play(AnimHash(state), layer, normalizedTime))
    Log::Warningf("Animator on '{}': no state '{}' to play.", GetGameObject().Name(), state);
}

void Animator::CrossFade(std::string_view state, float seconds, int layer, float normalizedTime) {
  if (!graph_.CrossFade(AnimHash(state), seconds, layer, normalizedTime))
    Log::Warningf("Animator on '{}': no state '{}' to cross-fade to.", GetGameObject().Name(), state);
}

// ---- events ----

int Animator::AddEventListener(std::string_view eventName, std::function<void()> callback, Component* owner) {
  auto l = std::make_unique<Listener>();
  l->id = nextListenerId_++;
  l->hash = AnimHash(eventName);
  l->callback = std::move(callback);
  l->owner = owner;
  // Remembered separately because the handle reads as null both when no owner was given and when
  // the owner has been destroyed; only the second may silence the listener.
  l->owned = owner != nullptr;
  // An empty callback still gets an id, but it is marked removed at once so Dispatch never calls
  // it.
  l->removed = !l->callback;
  listeners_.push_back(std::move(l));
  return listeners_.back()->id;
}

void Animator::RemoveEventListener(int id) {
  for (auto& l : listeners_)
    if (l->id == id) l->removed = true;  // a callback may remove itself: compacted after dispatch
  // While events are being dispatched the entry is only marked, since erasing would shift the
  // indices Dispatch is walking and could destroy the callback that is running. Dispatch compacts
  // the list at its end.
  if (!dispatching_) PruneListeners();
}

void Animator::PruneListeners() {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                  [](const auto& l) { return l->removed || (l->owned && !l->owner); }),
                   listeners_.end());
}

// Delivers the events collected by the last graph update, in the order they were fired, to every
// live listener with the same name hash. The size is read again on each pass, so a listener added
// by a callback can already receive the event being delivered.
void Animator::Dispatch() {
  dispatching_ = true;
  bool prune = false;
  for (size_t e = 0; e < fired_.size(); ++e) {
    const AnimationEvent& ev = *fired_[e].event;
    bool received = false;
    // By index: a callback may add listeners.
    for (size_t i = 0; i < listeners_.size(); ++i) {
      Listener& l = *listeners_[i];
      if (l.hash != ev.hash || l.removed) continue;
      // A listener whose owner is gone does not count as a receiver, so an event heard only by
      // such listeners is reported as having none.
      if (l.owned && !l.owner) {
        prune = true;
        continue;
      }
      received = true;
      l.callback();
    }
    if (!received)
      Warn(ev.hash,
           fmt::format("event '{}' of clip '{}' has no receiver", ev.functionName, fired_[e].clip->Name()));
  }
  fired_.clear();
  dispatching_ = false;
  // Two cases need compacting: destroyed owners met above, and entries marked removed by a
  // callback or by registration without one.
  if (prune || std::any_of(listeners_.begin(), listeners_.end(), [](const auto& l) { return l->removed; }))
    PruneListeners();
}

// ---- the step ----

bool Animator::PosedThisFrame() const {
  // posedFrame_ starts at the largest value, so this is false until the first step.
  return posedFrame_ == Time::FrameCount();
}

// Runs one step in a fixed order: advance the graph, deliver events, evaluate the pose, write it
// to the bones, then solve IK on top. IK has to come last because it reads the bone transforms
// just written.
void Animator::Animate(float gameDt) {
  posedOnce_ = true;
  // Recorded before callbacks run, so event listeners and OnAnimatorIK already see PosedThisFrame
  // as true.
  posedFrame_ = Time::FrameCount();
  if (!graph_.IsBound()) return;
  // A negative speed counts as 0, so time never runs backwards. At speed 2 a frame of 0.02 s
  // advances the graph by 0.04 s.
  const float dt = gameDt * std::max(0.0f, speed);
  graph_.Update(dt, fired_);
  // Callbacks run before Evaluate, so a Play or parameter change made by one reaches the graph
  // before this frame's pose is computed.
  if (!fired_.empty()) Dispatch();
  graph_.Evaluate(pose_);
  WritePose();
  RunIK();
}

void Animator::WritePose() {
  for (size_t b = 0; b < bones_.size(); ++b) {
    GameObject* o = bones_[b].Get();
    if (!o) continue;
    Transform& t = o->GetTransform();
    t.SetLocalRotation(pose_[b].rotation);
    // A bone without position curves keeps the local position it has; only its rotation is driven.
    if (!controller_->BoneHasPosition(static_cast<int>(b))) continue;
    Vec3 p = pose_[b].position;
    if (applyRootMotion && static_cast<int>(b) == hipsBone_) {
      // The clip's sideways and forward travel of the hips moves the whole character; the hips keep
      // their height motion. A jump back of the offset (a loop restarting) carries no motion.
      const Vec3 offset(p.x - hipsRest_.x, 0, p.z - hipsRest_.z);
      // The travel since the last written pose, in the space of the hips' parent. If the offset
      // goes from z 1.90 to 1.93, the character moves by 0.03; if a loop restarts and it falls
      // from 1.90 to 0, the length of 1.90 fails the 0.5 test and nothing moves.
      const Vec3 delta = offset - lastHipsOffset_;
      // Updated even when the jump is rejected, so the next step is measured from the new loop's
      // start.
      lastHipsOffset_ = offset;
      if (glm::length(delta) < 0.5f && t.Parent()) {
        Transform& self = GetTransform();
        self.SetPosition(self.Position() + t.Parent()->TransformVector(delta));
      }
      // The hips are held at their rest x and z because the object has taken over that travel;
      // leaving it in would show it twice.
      p.x = hipsRest_.x;
      p.z = hipsRest_.z;
    }
    t.SetLocalPosition(p);
  }
}

// ---- inverse kinematics ----

namespace {
size_t GoalIndex(AvatarIKGoal g) {
  // Values above 3 share the last slot, which keeps the index in range.
  return std::min(static_cast<size_t>(g), size_t(3));
}
}  // namespace

void Animator::SetIKPosition(AvatarIKGoal goal, Vec3 position) {
  goals_[GoalIndex(goal)].position = position;
}
void Animator::SetIKRotation(AvatarIKGoal goal, Quat rotation) {
  // Normalized on entry because SolveLimb feeds it straight into a slerp.
  goals_[GoalIndex(goal)].rotation = glm::normalize(rotation);
}
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float w) {
  // Tested for finiteness first because clamp would let NaN through; NaN and infinity both become
  // 0.
  goals_[GoalIndex(goal)].positionWeight = std::isfinite(w) ? std::clamp(w, 0.0f, 1.0f) : 0.0f;
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float w) {
  goals_[GoalIndex(goal)].rotationWeight = std::isfinite(w) ? std::clamp(w, 0.0f, 1.0f) : 0.0f;
}
Vec3 Animator::GetIKPosition(AvatarIKGoal goal) const {
  return goals_[GoalIndex(goal)].position;
}
Quat Animator::GetIKRotation(AvatarIKGoal goal) const {
  return goals_[GoalIndex(goal)].rotation;
}
void Animator::SetLookAtPosition(Vec3 position) {
  lookAtPosition_ = position;
}
void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float /*eyesWeight*/,
                               float clampWeight) {
  // RunIK clears only this weight before each pass; the shares, clamp and position below keep
  // their last values.
  lookAtWeight_ = std::clamp(weight, 0.0f, 1.0f);
  lookAtBody_ = std::clamp(bodyWeight, 0.0f, 1.0f);
  lookAtHead_ = std::clamp(headWeight, 0.0f, 1.0f);
  lookAtClamp_ = std::clamp(clampWeight, 0.0f, 1.0f);
}

void Animator::RunIK() {
  // Done before any early return, so weights set outside OnAnimatorIK have no effect. Goal
  // positions and rotations are kept.
  for (Goal& g : goals_) g.positionWeight = g.rotationWeight = 0;
  lookAtWeight_ = 0;
  GameObject& self = GetGameObject();
  bool any = false;
  for (int layer = 0; layer < graph_.LayerCount(); ++layer) {
    // Each layer with an IK pass calls the components once, but all layers write the same goals,
    // so the last value set wins and the solves run once afterwards.
    if (!controller_->Layer(layer).ikPass) continue;
    any = true;
    // By index: a callback may add components.
    for (size_t i = 0; i < self.ComponentCount(); ++i) {
      Component* c = self.ComponentAt(i);
      if (c != this && c->IsActiveAndEnabled()) c->OnAnimatorIK(layer);
    }
  }
  if (!any) return;
  // The look comes first because turning the chest carries along any arm below it; the limbs are
  // then solved from where their roots end up.
  SolveLookAt();
  SolveLimb(AvatarIKGoal::LeftHand, HumanBodyBones::LeftUpperArm, HumanBodyBones::LeftLowerArm,
            HumanBodyBones::LeftHand);
  SolveLimb(AvatarIKGoal::RightHand, HumanBodyBones::RightUpperArm, HumanBodyBones::RightLowerArm,
            HumanBodyBones::RightHand);
  SolveLimb(AvatarIKGoal::LeftFoot, HumanBodyBones::LeftUpperLeg, HumanBodyBones::LeftLowerLeg,
            HumanBodyBones::LeftFoot);
  SolveLimb(AvatarIKGoal::RightFoot, HumanBodyBones::RightUpperLeg, HumanBodyBones::RightLowerLeg,
            HumanBodyBones::RightFoot);
}

void Animator::SolveLimb(AvatarIKGoal goal, HumanBodyBones upperBone, HumanBodyBones midBone,
                         HumanBodyBones endBone) {
  const Goal& g = goals_[GoalIndex(goal)];
  if (g.positionWeight <= 0 && g.rotationWeight <= 0) return;
  Transform* upper = GetBoneTransform(upperBone);
  Transform* mid = GetBoneTransform(midBone);
  Transform* end = GetBoneTransform(endBone);
  if (!upper || !mid || !end) return;
  // Taken before the limb moves, because turning the upper and middle bones also turns the end
  // bone.
  const Quat endRotation = end->Rotation();
  if (g.positionWeight > 0) {
    const Vec3 a = upper->Position(), b = mid->Position(), c = end->Position();
    // The weight blends the target, not the resulting angles: at weight 0.5, with the hand at
    // height 1 and the goal at 2, the limb reaches for 1.5.
    const Vec3 target = glm::mix(c, g.position, g.positionWeight);
    // Bend first so the limb has the target's length, then swing the whole limb onto it.
    const Vec3 hint = -GetTransform().Forward();
    mid->SetRotation(glm::normalize(TwoBoneBendDelta(a, b, c, target, hint) * mid->Rotation()));
    // Read again because the bend has moved the end bone. The upper bone has not moved yet, so a
    // still holds.
    const Vec3 c2 = end->Position();
    upper->SetRotation(glm::normalize(RotationBetween(c2 - a, target - a) * upper->Rotation()));
  }
  // With no rotation weight the saved world rotation is put back, so a foot or hand moved by its
  // position goal keeps its animated orientation.
  if (g.rotationWeight > 0)
    end->SetRotation(glm::slerp(endRotation, g.rotation, g.rotationWeight));
  else
    end->SetRotation(endRotation);
}

void Animator::SolveLookAt() {
  if (lookAtWeight_ <= 0) return;
  Transform* head = GetBoneTransform(HumanBodyBones::Head);
  if (!head) return;
  // Clamp 0 allows 180 degrees, which is no limit; 0.5 allows 90, and 1 allows no turn.
  const float maxDegrees = (1.0f - lookAtClamp_) * 180.0f;
  // Each call measures from the head's current direction, even when the chest is the bone being
  // turned, so the second call sees what the first one left over.
  auto turn = [&](Transform* bone, float share) {
    if (!bone || share <= 0) return;
    const Vec3 toTarget = lookAtPosition_ - head->Position();
    Quat delta = RotationBetween(head->Forward(), toTarget);
    const float angle = glm::degrees(glm::angle(delta));
    // The limit applies before the share. For a target 120 degrees away and a limit of 90, the
    // slerp factor is 0.75, giving 90; a share of 0.5 then turns the bone by 45.
    if (angle > maxDegrees && angle > 0) delta = glm::slerp(Quat(1, 0, 0, 0), delta, maxDegrees / angle);
    delta = glm::slerp(Quat(1, 0, 0, 0), delta, share);
    bone->SetRotation(glm::normalize(delta * bone->Rotation()));
  };
  // The chest takes its share of the turn first; the head then looks the rest of the way.
  turn(GetBoneTransform(HumanBodyBones::Chest), lookAtWeight_ * lookAtBody_ * 0.5f);
  // With weight, body and head all 1, the chest has covered half of the allowed turn, and the head
  // closes the remaining angle within the limit.
  turn(head, lookAtWeight_ * lookAtHead_);
}

}  // namespace Engine
