// The humanoid bone map of a character: which transform (by path below the animated object) plays
// each body part, for inverse kinematics, look-at and GetBoneTransform.
#pragma once

#include <array>
#include <string>

namespace Engine {

enum class HumanBodyBones : int {
  Hips,
  Spine,
  Chest,
  Neck,
  Head,
  LeftShoulder,
  LeftUpperArm,
  LeftLowerArm,
  LeftHand,
  RightShoulder,
  RightUpperArm,
  RightLowerArm,
  RightHand,
  LeftUpperLeg,
  LeftLowerLeg,
  LeftFoot,
  RightUpperLeg,
  RightLowerLeg,
  RightFoot,
  Count
};

enum class AvatarIKGoal : int { LeftFoot, RightFoot, LeftHand, RightHand, Count };

struct Avatar {
  // Slash-separated path of each bone below the animator's object; empty when the rig lacks it.
  std::array<std::string, static_cast<size_t>(HumanBodyBones::Count)> bones;

  std::string& operator[](HumanBodyBones b) { return bones[static_cast<size_t>(b)]; }
  const std::string& operator[](HumanBodyBones b) const { return bones[static_cast<size_t>(b)]; }
};

}  // namespace Engine
