// A small keying helper for the humanoid clips (internal to the rig).
#pragma once

#include "content/rig/humanoid_rig.h"
#include "platform/animation/animation_clip.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace Content {

// Hips height of the rig at rest, metres above the character's feet.
inline constexpr float HipsRestHeight = 0.95f;

class ClipAuthor {
 public:
  using B = Engine::HumanBodyBones;
  ClipAuthor(std::string name, float length, bool loop)
      : clip_(std::make_shared<Engine::AnimationClip>(std::move(name), length, loop)) {}

  // Rotation keys of several bones at one time, in Euler degrees.
  ClipAuthor& Pose(float t, std::initializer_list<std::pair<B, Engine::Vec3>> keys) {
    for (const auto& [bone, euler] : keys) clip_->AddRotationKey(RigPath(bone), t, euler);
    return *this;
  }
  ClipAuthor& Key(B bone, float t, Engine::Vec3 euler) {
    clip_->AddRotationKey(RigPath(bone), t, euler);
    return *this;
  }
  // Hips placement relative to the rest pose (drop < 0 lowers the body).
  ClipAuthor& Hips(float t, float drop, float forward = 0, float side = 0) {
    clip_->AddPositionKey(RigPath(B::Hips), t, {side, HipsRestHeight + drop, forward});
    return *this;
  }
  ClipAuthor& Event(float t, const char* name) {
    clip_->AddEvent(t, name);
    return *this;
  }
  float Length() const { return clip_->Length(); }
  std::shared_ptr<const Engine::AnimationClip> Done() { return clip_; }

 private:
  std::shared_ptr<Engine::AnimationClip> clip_;
};

}  // namespace Content
