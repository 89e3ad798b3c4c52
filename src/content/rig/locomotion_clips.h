// The gait model behind the locomotion clips (internal to the rig).
#pragma once

#include "content/rig/humanoid_clips.h"

namespace Content {

enum class GaitDirection { Forward, Back, Left, Right };

struct Gait {
  GaitDirection direction = GaitDirection::Forward;
  float length = 1;       // seconds per cycle of two steps
  float thigh = 25;       // degrees each thigh swings forward and back
  float thighBase = 0;    // degrees of constant thigh pitch (negative: forward)
  float knee = 40;        // degrees of extra knee bend while a leg swings through
  float kneeBase = 5;     // degrees of knee bend on the standing leg
  float arm = 20;         // degrees each arm swings
  float armBase = 0;      // degrees of constant arm pitch (negative: raised forward)
  float armOut = 6;       // degrees the arms hang away from the body
  float armInward = 0;    // degrees the arms turn towards the middle
  float elbow = 12;       // degrees of elbow bend
  float bob = 0.03f;      // metres the hips rise and fall
  float lean = 4;         // degrees the upper body leans forward
  float twist = 6;        // degrees the pelvis turns with the legs (shoulders turn against it)
  float crouchDrop = 0;   // metres the hips are lowered throughout
  float headNod = 0;      // degrees of head bob
  float headRoll = 0;     // degrees the head tilts sideways
  float limp = 0;         // 0..1: the right leg drags stiff and short and the body sinks onto it
  bool footsteps = true;  // PlayFootstepSound on each foot plant
};

ClipPtr MakeGait(const char* name, const Gait& gait);
Gait WalkGait(GaitDirection direction);
Gait RunGait(GaitDirection direction);
Gait CrouchGait(GaitDirection direction);
ClipPtr MakeIdle(const char* name, float lean, float armOut, float headRoll);
ClipPtr MakeCrouchIdle();

}  // namespace Content
