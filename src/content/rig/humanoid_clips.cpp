// The shared clip library of the humanoid rig.
#include "content/rig/humanoid_clips.h"

#include "content/rig/action_clips.h"
#include "content/rig/locomotion_clips.h"

namespace Content {

namespace {

// The gait comes in by value, so the caller's copy keeps its setting and RunGait can feed both the
// player's clip and a soldier's silent one.
Gait Quiet(Gait g) {
  g.footsteps = false;
  return g;
}

// Reshapes a finished human gait into a shamble; fields not set here keep the values from WalkGait
// or RunGait. The arm's base angle and swing trade off: walking holds it at -75 with a swing of 6,
// running at -55 with a swing of 25.
Gait Zombie(Gait g, bool running) {
  g.footsteps = false;
  g.lean = running ? 28 : 22;
  g.armBase = running ? -55 : -75;
  g.arm = running ? 25 : 6;
  g.armInward = 8;
  g.elbow = running ? 25 : 8;
  g.headRoll = 12;
  g.limp = running ? 0.45f : 0.85f;
  g.headNod = running ? 4 : 6;
  g.twist = running ? 12 : 9;
  // Only the walk replaces stride timing and leg motion; a run keeps RunGait's length, thigh, knee
  // and bob.
  if (!running) {
    g.length = 1.5f;
    g.thigh = 18;
    g.knee = 30;
    g.bob = 0.035f;
  }
  return g;
}

// A field not assigned here stays a null pointer, which All() would pass on to its callers.
HumanoidClips Build() {
  using D = GaitDirection;
  HumanoidClips c;
  c.Idle = MakeIdle("Idle", 2, 6, 0);
  c.WalkForward = MakeGait("WalkForward", WalkGait(D::Forward));
  c.WalkBack = MakeGait("WalkBack", WalkGait(D::Back));
  c.WalkLeft = MakeGait("WalkLeft", WalkGait(D::Left));
  c.WalkRight = MakeGait("WalkRight", WalkGait(D::Right));
  c.RunForward = MakeGait("RunForward", RunGait(D::Forward));
  c.RunBack = MakeGait("RunBack", RunGait(D::Back));
  c.RunLeft = MakeGait("RunLeft", RunGait(D::Left));
  c.RunRight = MakeGait("RunRight", RunGait(D::Right));
  c.CrouchIdle = MakeCrouchIdle();
  c.CrouchWalkForward = MakeGait("CrouchWalkForward", CrouchGait(D::Forward));
  c.CrouchWalkBack = MakeGait("CrouchWalkBack", CrouchGait(D::Back));
  c.CrouchWalkLeft = MakeGait("CrouchWalkLeft", CrouchGait(D::Left));
  c.CrouchWalkRight = MakeGait("CrouchWalkRight", CrouchGait(D::Right));
  c.JumpStart = MakeJumpStart();
  c.JumpAir = MakeJumpAir();
  c.JumpLand = MakeJumpLand();
  c.Drive = MakeDrive();
  c.Death = MakeFallDeath("Death", false, false);
  c.RifleHold = MakeRifleHold();
  c.Aim = MakeAim();
  c.Reload = MakeReload();
  c.ChangeWeapon = MakeChangeWeapon();
  c.GrenadeStand = MakeGrenadeStand();
  c.GrenadeThrow = MakeGrenadeThrow();
  c.SoldierIdle = MakeIdle("SoldierIdle", 3, 6, 0);
  // Same motion as the player's RunForward, but a clip of its own because footstep events belong
  // to the clip.
  c.SoldierRunForward = MakeGait("SoldierRunForward", Quiet(RunGait(D::Forward)));
  c.SoldierRunBack = MakeGait("SoldierRunBack", Quiet(RunGait(D::Back)));
  c.StrafeLeft = MakeGait("StrafeLeft", Quiet(RunGait(D::Left)));
  c.StrafeRight = MakeGait("StrafeRight", Quiet(RunGait(D::Right)));
  c.SoldierDeath = MakeFallDeath("SoldierDeath", false, false);
  c.ZombieIdle = MakeIdle("ZombieIdle", 20, 14, 14);
  c.ZombieWalk = MakeGait("ZombieWalk", Zombie(WalkGait(D::Forward), false));
  c.ZombieRun = MakeGait("ZombieRun", Zombie(RunGait(D::Forward), true));
  c.ZombieAttack = MakeZombieAttack();
  // The two flags pitch the zombie onto its face with arms raised, where the player and the
  // soldier fall on their backs.
  c.ZombieDeath = MakeFallDeath("ZombieDeath", true, true);
  return c;
}

}  // namespace

// Listed by hand in declaration order, so a new clip has to be added here as well as in Build.
std::vector<ClipPtr> HumanoidClips::All() const {
  return {Idle,           WalkForward,       WalkBack,
          WalkLeft,       WalkRight,         RunForward,
          RunBack,        RunLeft,           RunRight,
          CrouchIdle,     CrouchWalkForward, CrouchWalkBack,
          CrouchWalkLeft, CrouchWalkRight,   JumpStart,
          JumpAir,        JumpLand,          Drive,
          Death,          RifleHold,         Aim,
          Reload,         ChangeWeapon,      GrenadeStand,
          GrenadeThrow,   SoldierIdle,       SoldierRunForward,
          SoldierRunBack, StrafeLeft,        StrafeRight,
          SoldierDeath,   ZombieIdle,        ZombieWalk,
          ZombieRun,      ZombieAttack,      ZombieDeath};
}

// The static is initialised once even when several threads call first, and the reference stays
// valid until the program exits. Build must not call Clips() itself, since re-entering the
// initialisation is undefined.
const HumanoidClips& Clips() {
  static const HumanoidClips clips = Build();
  return clips;
}

}  // namespace Content
