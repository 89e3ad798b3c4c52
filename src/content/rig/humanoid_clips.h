// The humanoid clips, keyed in code: locomotion in four directions, crouching, jumping, weapon
// handling, grenades, deaths, driving and the zombie's moves, with the events the game listens to.
#pragma once

#include "platform/animation/animation_clip.h"

#include <memory>
#include <vector>

namespace Content {

using ClipPtr = std::shared_ptr<const Engine::AnimationClip>;

struct HumanoidClips {
  // Player locomotion (footstep events on every foot plant).
  ClipPtr Idle, WalkForward, WalkBack, WalkLeft, WalkRight, RunForward, RunBack, RunLeft, RunRight;
  ClipPtr CrouchIdle, CrouchWalkForward, CrouchWalkBack, CrouchWalkLeft, CrouchWalkRight;
  ClipPtr JumpStart, JumpAir, JumpLand;  // StartJumping; -; LandSound, FinishedJumping
  ClipPtr Drive;                         // seated at a steering wheel
  ClipPtr Death;                         // falls on the back
  // Upper body with a rifle.
  ClipPtr RifleHold, Aim;
  ClipPtr Reload;        // FinishedReloading
  ClipPtr ChangeWeapon;  // StartChangingWeapon, UnequipEvent, FinishChangingWeapon
  ClipPtr GrenadeStand;  // holding a grenade up, ready to throw
  ClipPtr GrenadeThrow;  // GrenadeStartFlying at the release, GrenadeThrown at the end
  // Enemy soldier (no events: soldiers listen to none).
  ClipPtr SoldierIdle, SoldierRunForward, SoldierRunBack, StrafeLeft, StrafeRight, SoldierDeath;
  // Zombie.
  ClipPtr ZombieIdle, ZombieWalk, ZombieRun;
  ClipPtr ZombieAttack;  // looping swipe, OnAttack at the strike
  ClipPtr ZombieDeath;   // falls on the face

  std::vector<ClipPtr> All() const;
};

// Built on first use and shared.
const HumanoidClips& Clips();

}  // namespace Content
