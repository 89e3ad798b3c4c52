// Walking, running, crouching and side-stepping, generated from one gait model: the legs swing in
// opposite phase, the arms swing against the legs, knees bend through the swing, the hips drop at
// each foot plant and rise over the standing leg, the pelvis and shoulders counter-rotate.
#include "content/rig/locomotion_clips.h"
#include "content/rig/clip_author.h"

#include <algorithm>
#include <cmath>

namespace Content {

using B = Engine::HumanBodyBones;
using Engine::Vec3;

namespace {
// A Gait holds the numbers of one way of moving; WalkGait, RunGait and CrouchGait fill it for a
// direction, and MakeGait samples it into a looping clip through ClipAuthor. Fields a preset
// leaves alone keep their defaults, and a caller can adjust the returned Gait before passing it
// on. The two idles skip the model and key their poses directly. In all of them negative thigh and
// arm pitch points forward, and positive knee pitch folds the shin back.
constexpr float TwoPi = 6.28318530718f;
// Keys fall 30 degrees of phase apart, so the quarter points, where knees bend most and the hips
// stand highest, land exactly on keys 3 and 9.
constexpr int KeysPerCycle = 12;
}  // namespace

ClipPtr MakeGait(const char* name, const Gait& g) {
  ClipAuthor a(name, g.length, true);
  const bool sideways = g.direction == GaitDirection::Left || g.direction == GaitDirection::Right;
  // Runs one past the last interval: the key at the full length repeats the pose of key 0, which
  // closes the loop.
  for (int k = 0; k <= KeysPerCycle; ++k) {
    const float phase = float(k) / KeysPerCycle;
    const float t = phase * g.length;
    // Walking backwards is the forward cycle run in reverse.
    const float p = g.direction == GaitDirection::Back ? 1.0f - phase : phase;
    // c is 1 when the left foot is in front and -1 when the right one is; s is positive while the
    // right leg swings through and negative while the left one does.
    const float s = std::sin(TwoPi * p), c = std::cos(TwoPi * p);
    // Limping, the body sinks and tilts onto the bad leg while it carries the weight (after the
    // right foot plants at half the cycle).
    const float onBadLeg = sideways ? 0.0f : g.limp * std::max(0.0f, -s);
    // Oscillates twice per cycle, between -2 * bob and 0: with 0.03 the hips are 6 cm down at each
    // plant and at rest height midway. A full limp takes off up to 5 cm more.
    const float bob = -g.bob * std::cos(2 * TwoPi * p) - g.bob - g.crouchDrop - 0.05f * onBadLeg;
    Vec3 lThigh, rThigh, lKnee, rKnee, lFoot, rFoot;
    if (!sideways) {
      // Left foot plants in front at phase 0, the right one at 0.5.
      // A limp keeps the right knee nearly straight and its swing short.
      const float stiff = 1.0f - 0.75f * g.limp, shortStep = 1.0f - 0.4f * g.limp;
      // Walking forward at phase 0 gives -25 for the left thigh and 25 for the right; a full limp
      // cuts the right one to 15.
      const float lt = -g.thigh * c + g.thighBase, rt = g.thigh * shortStep * c + g.thighBase;
      // The left knee of a walk goes from 5 to 45 degrees at phase 0.75, the right one at 0.25.
      // With a full limp the right peaks at 45 * 0.25 = 11.25.
      const float lk = g.kneeBase + g.knee * std::max(0.0f, -s),
                  rk = (g.kneeBase + g.knee * std::max(0.0f, s)) * stiff;
      lThigh = {lt, 0, -2};
      rThigh = {rt, 0, 2};
      lKnee = {lk, 0, 0};
      rKnee = {rk, 0, 0};
      // The ankle takes back 85% of the thigh and knee pitch, which keeps the sole nearly level.
      lFoot = {-(lt + lk) * 0.85f, 0, 0};
      rFoot = {-(rt + rk) * 0.85f, 0, 0};
    } else {
      // The leading leg opens the step (phase 0..0.5) and plants; the trailing leg closes it.
      const float open = 0.5f - 0.5f * c;  // 0 closed, 1 legs apart
      const float leadLift = std::max(0.0f, s), trailLift = std::max(0.0f, -s);
      const float sign = g.direction == GaitDirection::Right ? 1.0f : -1.0f;
      const float leadSpread = g.thigh * open * sign;
      // The trailing leg slants the other way, at about a third of the angle: a side walk at its
      // widest has 16 and 5.6 degrees.
      const float trailSpread = -g.thigh * 0.35f * open * sign;
      const float leadKnee = g.kneeBase + g.knee * leadLift, trailKnee = g.kneeBase + g.knee * trailLift;
      // The thigh comes forward as the knee folds, so the lifted foot rises roughly under the hip
      // instead of swinging out behind.
      const Vec3 lead = {g.thighBase - g.knee * 0.45f * leadLift, 0, leadSpread};
      const Vec3 trail = {g.thighBase - g.knee * 0.45f * trailLift, 0, trailSpread};
      const bool rightLeads = g.direction == GaitDirection::Right;
      lThigh = rightLeads ? trail : lead;
      rThigh = rightLeads ? lead : trail;
      lKnee = {rightLeads ? trailKnee : leadKnee, 0, 0};
      rKnee = {rightLeads ? leadKnee : trailKnee, 0, 0};
      // The z term undoes the leg's sideways slant, so the sole stays flat when the legs are
      // apart.
      lFoot = {-(lThigh.x + lKnee.x) * 0.85f, 0, -lThigh.z};
      rFoot = {-(rThigh.x + rKnee.x) * 0.85f, 0, -rThigh.z};
    }
    // Arms swing against the legs; the forward arm bends more at the elbow.
    const float armSwing = sideways ? g.arm * 0.3f * c : g.arm * c;
    const float lArm = g.armBase + armSwing, rArm = g.armBase - armSwing;
    // A negative arm angle means forward, so just that arm gains bend: in a run, -40 gives 60 + 36
    // * 40 / 45 = 92 degrees, while the arm behind stays at 60.
    const float lElbow = -(g.elbow + g.elbow * 0.6f * std::max(0.0f, -lArm / 45.0f));
    const float rElbow = -(g.elbow + g.elbow * 0.6f * std::max(0.0f, -rArm / 45.0f));
    // Adding up the shares below, a pelvis turn of 6 leaves the shoulders at -2.4 and the head at
    // 0.6, so the gaze stays almost straight ahead.
    const float twist = sideways ? 0.0f : g.twist * c;
    const float sway = sideways ? 0.0f : 2.0f * s - 7.0f * onBadLeg;
    a.Hips(t, bob);
    // Shoulders and hands are keyed at zero so the clip itself holds them at rest.
    a.Pose(t, {{B::Hips, {0, twist, sway}},
               {B::Spine, {g.lean * 0.5f, -twist * 0.5f, -sway * 0.5f}},
               {B::Chest, {g.lean * 0.5f + 1.5f * std::cos(2 * TwoPi * p), -twist * 0.9f, 0}},
               {B::Neck, {-g.lean * 0.4f, twist * 0.3f, 0}},
               {B::Head, {-g.lean * 0.4f + g.headNod * std::cos(2 * TwoPi * p), twist * 0.2f, g.headRoll}},
               {B::LeftUpperLeg, lThigh},
               {B::RightUpperLeg, rThigh},
               {B::LeftLowerLeg, lKnee},
               {B::RightLowerLeg, rKnee},
               {B::LeftFoot, lFoot},
               {B::RightFoot, rFoot},
               {B::LeftShoulder, {0, 0, 0}},
               {B::RightShoulder, {0, 0, 0}},
               {B::LeftUpperArm, {lArm, g.armInward, -g.armOut}},
               {B::RightUpperArm, {rArm, -g.armInward, g.armOut}},
               {B::LeftLowerArm, {lElbow, 0, 0}},
               {B::RightLowerArm, {rElbow, 0, 0}},
               {B::LeftHand, {0, 0, 0}},
               {B::RightHand, {0, 0, 0}}});
  }
  if (g.footsteps) {
    // No event at the full length: that moment is phase 0 of the next cycle, and the step would
    // sound twice.
    a.Event(0.0f, "PlayFootstepSound");
    a.Event(g.length * 0.5f, "PlayFootstepSound");
  }
  return a.Done();
}

Gait WalkGait(GaitDirection d) {
  Gait g;
  g.direction = d;
  g.length = 1.0f;
  g.thigh = d == GaitDirection::Back ? 20 : 25;
  g.knee = 40;
  g.kneeBase = 5;
  g.arm = 20;
  g.elbow = 12;
  g.bob = 0.03f;
  g.lean = d == GaitDirection::Back ? -2 : 4;
  g.twist = 6;
  // Going sideways, thigh is the spread of the leading leg instead of a forward swing, hence the
  // smaller angle.
  if (d == GaitDirection::Left || d == GaitDirection::Right) {
    g.thigh = 16;
    g.knee = 30;
    g.bob = 0.02f;
    g.length = 0.9f;
  }
  return g;
}

Gait RunGait(GaitDirection d) {
  Gait g;
  g.direction = d;
  g.length = 0.7f;
  g.thigh = d == GaitDirection::Back ? 28 : 40;
  // Shifts the swing forward: a forward run goes from -44 to 36 degrees.
  g.thighBase = -4;
  g.knee = 75;
  g.kneeBase = 15;
  g.arm = 40;
  g.elbow = 60;
  g.bob = 0.045f;
  g.lean = d == GaitDirection::Back ? -4 : 12;
  g.twist = 10;
  if (d == GaitDirection::Left || d == GaitDirection::Right) {
    g.thigh = 24;
    g.knee = 50;
    g.length = 0.6f;
    g.lean = 6;
  }
  return g;
}

Gait CrouchGait(GaitDirection d) {
  Gait g;
  g.direction = d;
  g.length = 1.2f;
  g.thigh = 18;
  g.thighBase = -60;
  g.knee = 30;
  g.kneeBase = 105;
  g.arm = 10;
  g.elbow = 30;
  g.bob = 0.015f;
  g.lean = 22;
  g.twist = 4;
  // Must fit the folded legs: a thigh at 60 and a shin at 45 degrees span 0.43 * 0.5 + 0.42 * 0.71
  // = 0.51 m of the 0.85 m leg, so the hips have to drop about 0.34 m. Change the base angles and
  // this together, or the feet float or sink.
  g.crouchDrop = 0.32f;
  if (d == GaitDirection::Left || d == GaitDirection::Right) {
    g.thigh = 12;
    g.knee = 20;
  }
  return g;
}

ClipPtr MakeIdle(const char* name, float lean, float armOut, float headRoll) {
  const float len = 2.5f;
  ClipAuthor a(name, len, true);
  for (int k = 0; k <= 4; ++k) {
    const float t = len * float(k) / 4;
    // Takes the values 0, 1, 0, -1, 0 over the five keys, so the loop closes.
    const float breath = std::sin(TwoPi * float(k) / 4);
    a.Hips(t, -0.005f + 0.004f * breath);
    // The spine's, chest's and head's shares of a breath nearly cancel (1 - 1.5 + 0.8 = 0.3
    // degrees), so the chest moves while the head stays steady.
    a.Pose(t, {{B::Hips, {0, 0, 0}},
               {B::Spine, {lean * 0.5f + breath, 0, 0}},
               {B::Chest, {lean * 0.5f - breath * 1.5f, 0, 0}},
               {B::Neck, {-lean * 0.4f, 0, 0}},
               {B::Head, {-lean * 0.4f + breath * 0.8f, 2 * breath, headRoll}},
               {B::LeftUpperLeg, {-2, 0, -3}},
               {B::RightUpperLeg, {-1, 0, 3}},
               {B::LeftLowerLeg, {4, 0, 0}},
               {B::RightLowerLeg, {3, 0, 0}},
               {B::LeftFoot, {-2, 0, 3}},
               {B::RightFoot, {-2, 0, -3}},
               {B::LeftShoulder, {0, 0, 0}},
               {B::RightShoulder, {0, 0, 0}},
               {B::LeftUpperArm, {2 + breath, 0, -armOut - breath}},
               {B::RightUpperArm, {2 + breath, 0, armOut + breath}},
               {B::LeftLowerArm, {-12, 0, 0}},
               {B::RightLowerArm, {-12, 0, 0}},
               {B::LeftHand, {0, 0, 0}},
               {B::RightHand, {0, 0, 0}}});
  }
  return a.Done();
}

ClipPtr MakeCrouchIdle() {
  const float len = 2.0f;
  ClipAuthor a("CrouchIdle", len, true);
  for (int k = 0; k <= 2; ++k) {
    const float t = len * float(k) / 2;
    // With three keys a sine would be sampled at its zeros, so the middle key is set to the peak
    // directly.
    const float breath = k == 1 ? 1.0f : 0.0f;
    a.Hips(t, -0.34f + 0.005f * breath);
    // The spine and chest add up to 22 degrees, the lean of CrouchGait, so stopping and starting
    // in a crouch keeps the torso's angle.
    a.Pose(t, {{B::Hips, {0, 0, 0}},
               {B::Spine, {10 + breath, 0, 0}},
               {B::Chest, {12 - breath, 0, 0}},
               {B::Neck, {-10, 0, 0}},
               {B::Head, {-8, 0, 0}},
               {B::LeftUpperLeg, {-62, 0, -6}},
               {B::RightUpperLeg, {-55, 0, 6}},
               {B::LeftLowerLeg, {105, 0, 0}},
               {B::RightLowerLeg, {100, 0, 0}},
               {B::LeftFoot, {-40, 0, 0}},
               {B::RightFoot, {-42, 0, 0}},
               {B::LeftShoulder, {0, 0, 0}},
               {B::RightShoulder, {0, 0, 0}},
               {B::LeftUpperArm, {-20, 0, -8}},
               {B::RightUpperArm, {-20, 0, 8}},
               {B::LeftLowerArm, {-40, 0, 0}},
               {B::RightLowerArm, {-40, 0, 0}},
               {B::LeftHand, {0, 0, 0}},
               {B::RightHand, {0, 0, 0}}});
  }
  return a.Done();
}

}  // namespace Content
