// Inverse-kinematics helpers on world-space joint positions; no scene objects involved.
#pragma once

#include "platform/core/math.h"

namespace Engine {

// Two-bone limb (upper, mid, end joints). Returns the world-space rotation to apply to the mid joint
// so that the end lies at the distance of the target from the upper joint (clamped to what the limb
// can reach); bendHint is used when the limb is straight and its bend plane is undefined.
Quat TwoBoneBendDelta(Vec3 upper, Vec3 mid, Vec3 end, Vec3 target, Vec3 bendHint);

// The world rotation that turns direction from onto direction to (identity for zero vectors).
Quat RotationBetween(Vec3 from, Vec3 to);

}  // namespace Engine
