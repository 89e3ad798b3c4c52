// The hand-keyed clips: jumps, the seated pose, deaths, rifle handling, grenades and the zombie's
// moves. Event times sit on the frame the motion shows them (the hand empty at the swap, the arm
// passing the head at the release, the claws crossing the body at the strike).
#include "content/rig/action_clips.h"
#include "content/rig/clip_author.h"

namespace Content {

using B = Engine::HumanBodyBones;

namespace {

// Arms holding a rifle at the ready: the chest turned a little right and the left shoulder forward
// (a bladed stance), the right elbow bent so that the weapon rests against the right side of the
// chest, the butt under the armpit and the barrel forward; the left hand under the receiver (the
// hand's IK closes the last centimetres onto the weapon's grip).
void RifleReady(ClipAuthor& a, float t, float breath = 0) {
  a.Pose(t, {{B::Spine, {2 + breath, 0, 0}},
             {B::Chest, {3 - breath, 20, 0}},
             {B::Neck, {-2, -10, 0}},
             {B::Head, {-2, -10, 0}},
             {B::LeftShoulder, {0, 45, 0}},
             {B::RightUpperArm, {-20, -30, 12}},
             {B::RightLowerArm, {-105, 0, 0}},
             {B::RightHand, {32, 0, 6}},
             {B::LeftUpperArm, {-50, 35, -5}},
             {B::LeftLowerArm, {-55, 0, 0}},
             {B::LeftHand, {0, 0, 0}}});
}

// Rifle raised to the shoulder, barrel level and forward: the same bladed stance with the head
// turned back to the front, the right elbow bent so that the butt sits at the shoulder and the
// weapon lies under the eye, close enough to the chest for the left hand to reach its grip.
void RifleAim(ClipAuthor& a, float t, float breath = 0) {
  a.Pose(t, {{B::Spine, {1 + breath, 0, 0}},
             {B::Chest, {2 - breath, 28, 0}},
             {B::Neck, {0, -14, 0}},
             {B::Head, {2, -14, 3}},
             {B::LeftShoulder, {0, 50, 0}},
             {B::RightUpperArm, {-60, -45, 10}},
             {B::RightLowerArm, {-90, 0, 0}},
             {B::RightHand, {60, 0, 9}},
             {B::LeftUpperArm, {-78, 30, 0}},
             {B::LeftLowerArm, {-30, 0, 0}},
             {B::LeftHand, {0, 0, 0}}});
}

}  // namespace

ClipPtr MakeRifleHold() {
  ClipAuthor a("RifleHold", 2.0f, true);
  RifleReady(a, 0);
  RifleReady(a, 1.0f, 1);
  RifleReady(a, 2.0f);
  return a.Done();
}

ClipPtr MakeAim() {
  ClipAuthor a("Aim", 2.0f, true);
  RifleAim(a, 0);
  RifleAim(a, 1.0f, 0.6f);
  RifleAim(a, 2.0f);
  return a.Done();
}

ClipPtr MakeReload() {
  // Rifle tipped down, the left hand pulls the magazine, fetches a new one from the vest, seats it
  // with a slap and returns to the barrel.
  ClipAuthor a("Reload", 2.0f, false);
  RifleReady(a, 0);
  a.Pose(0.25f, {{B::RightUpperArm, {-30, -20, 12}},
                 {B::RightLowerArm, {-85, 0, 0}},
                 {B::RightHand, {45, 0, -20}},
                 {B::LeftUpperArm, {-35, 30, -5}},
                 {B::LeftLowerArm, {-70, 0, 0}},
                 {B::Chest, {6, -8, 0}},
                 {B::Head, {12, -10, 0}}});
  a.Pose(0.6f, {{B::LeftUpperArm, {10, 10, -15}}, {B::LeftLowerArm, {-45, 0, 0}}, {B::LeftHand, {0, 0, 0}}});
  a.Pose(1.0f, {{B::LeftUpperArm, {-20, 20, -10}}, {B::LeftLowerArm, {-95, 0, 0}}, {B::Head, {14, -12, 0}}});
  a.Pose(1.35f, {{B::LeftUpperArm, {-38, 32, -5}}, {B::LeftLowerArm, {-80, 0, 0}}, {B::Chest, {6, -8, 0}}});
  a.Pose(1.45f, {{B::LeftUpperArm, {-33, 32, -5}},
                 {B::LeftLowerArm, {-70, 0, 0}},
                 {B::RightHand, {45, 0, -20}},
                 {B::RightUpperArm, {-30, -20, 12}},
                 {B::RightLowerArm, {-85, 0, 0}}});
  RifleReady(a, 1.85f);
  RifleReady(a, 2.0f);
  a.Key(B::Head, 1.45f, {12, -10, 0});
  a.Event(1.9f, "FinishedReloading");
  return a.Done();
}

ClipPtr MakeChangeWeapon() {
  // The weapon goes down to the thigh and out of sight; the hands come up with the next one.
  ClipAuthor a("ChangeWeapon", 1.0f, false);
  RifleReady(a, 0);
  a.Pose(0.25f, {{B::RightUpperArm, {-5, -5, 15}},
                 {B::RightLowerArm, {-40, 0, 0}},
                 {B::RightHand, {10, 0, 0}},
                 {B::LeftUpperArm, {-20, 20, -8}},
                 {B::LeftLowerArm, {-40, 0, 0}},
                 {B::Chest, {4, 10, 0}}});
  a.Pose(0.45f, {{B::RightUpperArm, {15, 0, 18}},
                 {B::RightLowerArm, {-20, 0, 0}},
                 {B::RightHand, {0, 0, 0}},
                 {B::LeftUpperArm, {0, 0, -8}},
                 {B::LeftLowerArm, {-20, 0, 0}},
                 {B::Chest, {2, 14, 0}}});
  a.Pose(0.7f, {{B::RightUpperArm, {-15, -5, 15}},
                {B::RightLowerArm, {-55, 0, 0}},
                {B::RightHand, {15, 0, 0}},
                {B::LeftUpperArm, {-30, 25, -6}},
                {B::LeftLowerArm, {-50, 0, 0}},
                {B::Chest, {3, 6, 0}}});
  RifleReady(a, 0.92f);
  RifleReady(a, 1.0f);
  a.Event(0.0f, "StartChangingWeapon");
  a.Event(0.45f, "UnequipEvent");
  a.Event(0.95f, "FinishChangingWeapon");
  return a.Done();
}

ClipPtr MakeGrenadeStand() {
  // Left arm cocked behind the head with the grenade, the shoulders turned away; the rifle hangs
  // low in the right hand.
  ClipAuthor a("GrenadeStand", 1.0f, true);
  for (float t : {0.0f, 0.5f, 1.0f}) {
    const float s = t == 0.5f ? 1.0f : 0.0f;
    a.Pose(t, {{B::Spine, {-4, -10, 0}},
               {B::Chest, {-6 - s, -18, 0}},
               {B::Neck, {0, 12, 0}},
               {B::Head, {4, 14, 0}},
               {B::LeftUpperArm, {150 + 2 * s, 0, -20}},
               {B::LeftLowerArm, {-95, 0, 0}},
               {B::LeftHand, {-10, 0, 0}},
               {B::RightUpperArm, {-15, -5, 14}},
               {B::RightLowerArm, {-50, 0, 0}},
               {B::RightHand, {15, 0, 0}}});
  }
  return a.Done();
}

ClipPtr MakeGrenadeThrow() {
  ClipAuthor a("GrenadeThrow", 0.8f, false);
  a.Pose(0.0f, {{B::Spine, {-4, -10, 0}},
                {B::Chest, {-6, -18, 0}},
                {B::Neck, {0, 12, 0}},
                {B::Head, {4, 14, 0}},
                {B::LeftUpperArm, {150, 0, -20}},
                {B::LeftLowerArm, {-95, 0, 0}},
                {B::LeftHand, {-10, 0, 0}},
                {B::RightUpperArm, {-15, -5, 14}},
                {B::RightLowerArm, {-50, 0, 0}},
                {B::RightHand, {15, 0, 0}}});
  // Wind up further, then whip the arm over the shoulder; the grenade leaves the hand as the arm
  // passes in front of the head.
  a.Pose(0.22f,
         {{B::Chest, {-10, -28, 0}}, {B::LeftUpperArm, {160, 0, -25}}, {B::LeftLowerArm, {-110, 0, 0}}});
  a.Pose(0.36f, {{B::Spine, {6, 8, 0}},
                 {B::Chest, {8, 12, 0}},
                 {B::Neck, {0, -4, 0}},
                 {B::Head, {0, -6, 0}},
                 {B::LeftUpperArm, {-150, 0, -5}},
                 {B::LeftLowerArm, {-25, 0, 0}},
                 {B::LeftHand, {20, 0, 0}}});
  a.Pose(0.5f, {{B::Spine, {10, 14, 0}},
                {B::Chest, {12, 20, 0}},
                {B::LeftUpperArm, {-60, 20, 0}},
                {B::LeftLowerArm, {-15, 0, 0}},
                {B::LeftHand, {10, 0, 0}}});
  a.Pose(0.8f, {{B::Spine, {2, 0, 0}},
                {B::Chest, {3, 0, 0}},
                {B::Neck, {-2, 0, 0}},
                {B::Head, {-2, 0, 0}},
                {B::LeftUpperArm, {-10, 5, -6}},
                {B::LeftLowerArm, {-20, 0, 0}},
                {B::LeftHand, {0, 0, 0}},
                {B::RightUpperArm, {-30, -10, 12}},
                {B::RightLowerArm, {-70, 0, 0}},
                {B::RightHand, {25, 0, 0}}});
  a.Event(0.36f, "GrenadeStartFlying");
  a.Event(0.76f, "GrenadeThrown");
  return a.Done();
}

ClipPtr MakeJumpStart() {
  ClipAuthor a("JumpStart", 0.25f, false);
  a.Hips(0, -0.01f).Hips(0.1f, -0.1f).Hips(0.25f, 0.02f);
  a.Pose(0, {{B::LeftUpperLeg, {-5, 0, -2}},
             {B::RightUpperLeg, {-5, 0, 2}},
             {B::LeftLowerLeg, {10, 0, 0}},
             {B::RightLowerLeg, {10, 0, 0}},
             {B::LeftFoot, {-5, 0, 0}},
             {B::RightFoot, {-5, 0, 0}},
             {B::Spine, {5, 0, 0}},
             {B::LeftUpperArm, {0, 0, -6}},
             {B::RightUpperArm, {0, 0, 6}}});
  a.Pose(0.1f, {{B::LeftUpperLeg, {-35, 0, -2}},
                {B::RightUpperLeg, {-35, 0, 2}},
                {B::LeftLowerLeg, {60, 0, 0}},
                {B::RightLowerLeg, {60, 0, 0}},
                {B::LeftFoot, {-25, 0, 0}},
                {B::RightFoot, {-25, 0, 0}},
                {B::Spine, {15, 0, 0}},
                {B::LeftUpperArm, {30, 0, -8}},
                {B::RightUpperArm, {30, 0, 8}}});
  a.Pose(0.25f, {{B::LeftUpperLeg, {-10, 0, -2}},
                 {B::RightUpperLeg, {5, 0, 2}},
                 {B::LeftLowerLeg, {20, 0, 0}},
                 {B::RightLowerLeg, {15, 0, 0}},
                 {B::LeftFoot, {20, 0, 0}},
                 {B::RightFoot, {25, 0, 0}},
                 {B::Spine, {0, 0, 0}},
                 {B::LeftUpperArm, {-45, 0, -20}},
                 {B::RightUpperArm, {-45, 0, 20}}});
  a.Event(0.0f, "StartJumping");
  return a.Done();
}

ClipPtr MakeJumpAir() {
  ClipAuthor a("JumpAir", 0.8f, true);
  for (float t : {0.0f, 0.4f, 0.8f}) {
    const float s = t == 0.4f ? 1.0f : 0.0f;
    a.Hips(t, 0.0f);
    a.Pose(t, {{B::LeftUpperLeg, {-40 - 4 * s, 0, -3}},
               {B::RightUpperLeg, {-15 + 3 * s, 0, 3}},
               {B::LeftLowerLeg, {60, 0, 0}},
               {B::RightLowerLeg, {45, 0, 0}},
               {B::LeftFoot, {-10, 0, 0}},
               {B::RightFoot, {-15, 0, 0}},
               {B::Spine, {4, 0, 0}},
               {B::LeftUpperArm, {-35 - 5 * s, 0, -30}},
               {B::RightUpperArm, {-30 + 5 * s, 0, 30}},
               {B::LeftLowerArm, {-30, 0, 0}},
               {B::RightLowerArm, {-30, 0, 0}}});
  }
  return a.Done();
}

ClipPtr MakeJumpLand() {
  ClipAuthor a("JumpLand", 0.5f, false);
  a.Hips(0, -0.02f).Hips(0.08f, -0.18f).Hips(0.3f, -0.04f).Hips(0.5f, -0.005f);
  a.Pose(0, {{B::LeftUpperLeg, {-30, 0, -3}},
             {B::RightUpperLeg, {-20, 0, 3}},
             {B::LeftLowerLeg, {35, 0, 0}},
             {B::RightLowerLeg, {30, 0, 0}},
             {B::LeftFoot, {-5, 0, 0}},
             {B::RightFoot, {-8, 0, 0}},
             {B::Spine, {4, 0, 0}},
             {B::LeftUpperArm, {-30, 0, -25}},
             {B::RightUpperArm, {-30, 0, 25}}});
  a.Pose(0.08f, {{B::LeftUpperLeg, {-55, 0, -4}},
                 {B::RightUpperLeg, {-50, 0, 4}},
                 {B::LeftLowerLeg, {95, 0, 0}},
                 {B::RightLowerLeg, {90, 0, 0}},
                 {B::LeftFoot, {-40, 0, 0}},
                 {B::RightFoot, {-38, 0, 0}},
                 {B::Spine, {20, 0, 0}},
                 {B::LeftUpperArm, {-15, 0, -15}},
                 {B::RightUpperArm, {-15, 0, 15}}});
  a.Pose(0.5f, {{B::LeftUpperLeg, {-2, 0, -3}},
                {B::RightUpperLeg, {-1, 0, 3}},
                {B::LeftLowerLeg, {4, 0, 0}},
                {B::RightLowerLeg, {3, 0, 0}},
                {B::LeftFoot, {-2, 0, 0}},
                {B::RightFoot, {-2, 0, 0}},
                {B::Spine, {2, 0, 0}},
                {B::LeftUpperArm, {2, 0, -6}},
                {B::RightUpperArm, {2, 0, 6}}});
  a.Event(0.02f, "LandSound");
  a.Event(0.35f, "FinishedJumping");
  return a.Done();
}

ClipPtr MakeDrive() {
  // Seated, thighs level and shins down, hands at ten and two on the wheel, a little steering sway.
  ClipAuthor a("Drive", 2.0f, true);
  for (float t : {0.0f, 0.7f, 1.4f, 2.0f}) {
    const float steer = t == 0.7f ? 6.0f : t == 1.4f ? -6.0f : 0.0f;
    a.Hips(t, -0.45f, -0.05f);
    a.Pose(t, {{B::Hips, {0, 0, 0}},
               {B::Spine, {-8, 0, 0}},
               {B::Chest, {-4, 0, 0}},
               {B::Neck, {8, 0, 0}},
               {B::Head, {4, steer * 0.5f, 0}},
               {B::LeftUpperLeg, {-88, 0, -6}},
               {B::RightUpperLeg, {-85, 0, 6}},
               {B::LeftLowerLeg, {85, 0, 0}},
               {B::RightLowerLeg, {80, 0, 0}},
               {B::LeftFoot, {-5, 0, 0}},
               {B::RightFoot, {-10, 0, 0}},
               {B::LeftUpperArm, {-55, 20, -10 + steer}},
               {B::RightUpperArm, {-55, -20, 10 + steer}},
               {B::LeftLowerArm, {-45, 0, 0}},
               {B::RightLowerArm, {-45, 0, 0}},
               {B::LeftHand, {20, 0, 0}},
               {B::RightHand, {20, 0, 0}}});
  }
  a.Event(0.0f, "FinishedJumping");
  return a.Done();
}

ClipPtr MakeFallDeath(const char* name, bool forwards, bool armsRaised) {
  // Knees give way, the body folds and drops, hits the ground and settles.
  const float dir = forwards ? 1.0f : -1.0f;
  ClipAuthor a(name, 1.6f, false);
  a.Hips(0, 0).Hips(0.3f, -0.22f).Hips(0.7f, -0.5f, 0.15f * dir).Hips(1.05f, -0.8f, 0.35f * dir);
  a.Hips(1.25f, -0.76f, 0.38f * dir).Hips(1.6f, -0.8f, 0.38f * dir);
  const float arm = armsRaised ? -70.0f : 0.0f;
  a.Pose(0, {{B::Hips, {0, 0, 0}},
             {B::Spine, {2, 0, 0}},
             {B::Chest, {2, 0, 0}},
             {B::Head, {0, 0, 0}},
             {B::LeftUpperLeg, {-2, 0, -3}},
             {B::RightUpperLeg, {-2, 0, 3}},
             {B::LeftLowerLeg, {4, 0, 0}},
             {B::RightLowerLeg, {4, 0, 0}},
             {B::LeftFoot, {0, 0, 0}},
             {B::RightFoot, {0, 0, 0}},
             {B::LeftUpperArm, {arm, 0, -6}},
             {B::RightUpperArm, {arm, 0, 6}},
             {B::LeftLowerArm, {-15, 0, 0}},
             {B::RightLowerArm, {-15, 0, 0}}});
  a.Pose(0.3f, {{B::Hips, {8 * dir, 0, 4}},
                {B::Spine, {12 * dir, 0, 0}},
                {B::Chest, {10 * dir, 0, 0}},
                {B::Head, {-20 * dir, 0, 8}},
                {B::LeftUpperLeg, {-35, 0, -6}},
                {B::RightUpperLeg, {-25, 0, 6}},
                {B::LeftLowerLeg, {70, 0, 0}},
                {B::RightLowerLeg, {55, 0, 0}},
                {B::LeftFoot, {-20, 0, 0}},
                {B::RightFoot, {-20, 0, 0}},
                {B::LeftUpperArm, {-30, 0, -40}},
                {B::RightUpperArm, {-20, 0, 45}},
                {B::LeftLowerArm, {-30, 0, 0}},
                {B::RightLowerArm, {-35, 0, 0}}});
  a.Pose(0.7f, {{B::Hips, {40 * dir, 0, 6}},
                {B::Spine, {10 * dir, 0, 0}},
                {B::Head, {-25 * dir, 10, 0}},
                {B::LeftUpperLeg, {-50, 0, -8}},
                {B::RightUpperLeg, {-40, 0, 8}},
                {B::LeftLowerLeg, {60, 0, 0}},
                {B::RightLowerLeg, {50, 0, 0}},
                {B::LeftUpperArm, {-60, 0, -70}},
                {B::RightUpperArm, {-50, 0, 75}}});
  a.Pose(1.05f, {{B::Hips, {86 * dir, 0, 5}},
                 {B::Spine, {-4 * dir, 0, 0}},
                 {B::Chest, {-4 * dir, 0, 0}},
                 {B::Head, {-10 * dir, 25, 0}},
                 {B::LeftUpperLeg, {-15, 0, -10}},
                 {B::RightUpperLeg, {-25, 0, 8}},
                 {B::LeftLowerLeg, {20, 0, 0}},
                 {B::RightLowerLeg, {35, 0, 0}},
                 {B::LeftFoot, {20, 0, 0}},
                 {B::RightFoot, {15, 0, 0}},
                 {B::LeftUpperArm, {-80, 0, -85}},
                 {B::RightUpperArm, {-70, 0, 90}},
                 {B::LeftLowerArm, {-10, 0, 0}},
                 {B::RightLowerArm, {-20, 0, 0}}});
  a.Pose(1.25f, {{B::Hips, {82 * dir, 0, 5}}, {B::Head, {-14 * dir, 28, 0}}});
  a.Pose(1.6f, {{B::Hips, {88 * dir, 0, 5}},
                {B::Spine, {-2 * dir, 0, 0}},
                {B::Chest, {-2 * dir, 0, 0}},
                {B::Head, {-8 * dir, 30, 0}},
                {B::LeftUpperLeg, {-8, 0, -12}},
                {B::RightUpperLeg, {-20, 0, 10}},
                {B::LeftLowerLeg, {10, 0, 0}},
                {B::RightLowerLeg, {30, 0, 0}},
                {B::LeftFoot, {20, 0, 0}},
                {B::RightFoot, {15, 0, 0}},
                {B::LeftUpperArm, {-85, 0, -88}},
                {B::RightUpperArm, {-75, 0, 92}},
                {B::LeftLowerArm, {-5, 0, 0}},
                {B::RightLowerArm, {-15, 0, 0}}});
  return a.Done();
}

ClipPtr MakeZombieAttack() {
  // Both arms rear up and rake down across the body; the strike lands as the claws pass the chest.
  ClipAuthor a("ZombieAttack", 1.2f, true);
  auto pose = [&](float t, float armPitch, float armIn, float elbow, float chest, float drop) {
    a.Hips(t, drop);
    a.Pose(t, {{B::Spine, {18 + chest * 0.5f, 0, 0}},
               {B::Chest, {12 + chest, 0, 0}},
               {B::Neck, {-12, 0, 0}},
               {B::Head, {-14, 0, 10}},
               {B::LeftUpperLeg, {-20, 0, -5}},
               {B::RightUpperLeg, {10, 0, 5}},
               {B::LeftLowerLeg, {25, 0, 0}},
               {B::RightLowerLeg, {15, 0, 0}},
               {B::LeftFoot, {-5, 0, 0}},
               {B::RightFoot, {-20, 0, 0}},
               {B::LeftUpperArm, {armPitch, armIn, -10}},
               {B::RightUpperArm, {armPitch, -armIn, 10}},
               {B::LeftLowerArm, {elbow, 0, 0}},
               {B::RightLowerArm, {elbow, 0, 0}}});
  };
  pose(0.0f, -70, 10, -20, 0, -0.04f);
  pose(0.4f, -160, 15, -50, -12, -0.02f);
  pose(0.55f, -80, 35, -15, 10, -0.08f);
  pose(0.7f, -30, 40, -10, 18, -0.1f);
  pose(1.2f, -70, 10, -20, 0, -0.04f);
  a.Event(0.55f, "OnAttack");
  return a.Done();
}

}  // namespace Content
