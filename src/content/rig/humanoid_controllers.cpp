// The animator controllers of the player, the enemy soldier and the zombie.
//
// The player's upper body runs on its own layer so that reloading, changing weapons and throwing
// grenades play through jumps, crouching and getting into a car: the events at the end of those
// clips end the player's reload, swap and throw states, and must never be skipped. Those clips
// therefore leave only through their exit time; the player's death is the one exception.
#include "content/rig/humanoid_clips.h"
#include "content/rig/humanoid_rig.h"

namespace Content {

using Engine::AnimatorController;
using Engine::BlendTree;
using Engine::BlendTreeType;
using Engine::ConditionMode;
using Engine::Motion;

namespace {

BlendTree Directional(ClipPtr centre, ClipPtr forward, ClipPtr back, ClipPtr left, ClipPtr right) {
  BlendTree t;
  t.type = BlendTreeType::FreeformDirectional2D;
  t.parameterX = Engine::Animator::StringToHash("Strafe");
  t.parameterY = Engine::Animator::StringToHash("Forward");
  t.children = {{std::move(centre), 0, {0, 0}},
                {std::move(forward), 0, {0, 1}},
                {std::move(back), 0, {0, -1}},
                {std::move(left), 0, {-1, 0}},
                {std::move(right), 0, {1, 0}}};
  return t;
}

std::shared_ptr<const AnimatorController> BuildPlayer() {
  const HumanoidClips& c = Clips();
  auto ctl = std::make_shared<AnimatorController>("Player");
  ctl->AddFloat("Forward");
  ctl->AddFloat("Strafe");
  ctl->AddBool("IsRun");
  ctl->AddInt("WeaponMode", -1);
  ctl->AddTrigger("ChangeWeapon");
  ctl->AddBool("IsAiming");
  ctl->AddTrigger("Reload");
  ctl->AddBool("IsJumping");
  ctl->AddBool("IsGrounded", true);  // a character starts on its feet, not in a fall
  ctl->AddBool("IsCrouch");
  ctl->AddTrigger("StandGrenade");
  ctl->AddTrigger("ThrowGrenade");
  ctl->AddBool("InVehicle");
  ctl->AddTrigger("Died");
  // Set with Died and never cleared: the upper body reaches its dead state even from an action
  // that was playing when the trigger came and went (a throw, a weapon change), so a dead body
  // never ends up holding its weapon out as if standing.
  ctl->AddBool("IsDead");

  // Base layer: the whole body.
  const int move = ctl->AddState(
      0, "Locomotion", Motion::Tree(Directional(c.Idle, c.WalkForward, c.WalkBack, c.WalkLeft, c.WalkRight)));
  const int run = ctl->AddState(
      0, "Run", Motion::Tree(Directional(c.Idle, c.RunForward, c.RunBack, c.RunLeft, c.RunRight)));
  const int crouch =
      ctl->AddState(0, "Crouch",
                    Motion::Tree(Directional(c.CrouchIdle, c.CrouchWalkForward, c.CrouchWalkBack,
                                             c.CrouchWalkLeft, c.CrouchWalkRight)));
  const int jumpStart = ctl->AddState(0, "JumpStart", Motion::Clip(c.JumpStart));
  const int jumpAir = ctl->AddState(0, "JumpAir", Motion::Clip(c.JumpAir));
  const int jumpLand = ctl->AddState(0, "JumpLand", Motion::Clip(c.JumpLand));
  const int drive = ctl->AddState(0, "Drive", Motion::Clip(c.Drive));
  const int die = ctl->AddState(0, "Die", Motion::Clip(c.Death));

  ctl->AddAnyStateTransition(0, die).When(ConditionMode::If, "Died").Duration(0.15f);
  ctl->AddAnyStateTransition(0, drive).When(ConditionMode::If, "InVehicle").Duration(0.2f);
  ctl->AddTransition(0, drive, move).When(ConditionMode::IfNot, "InVehicle").Duration(0.2f);
  for (int ground : {move, run, crouch})
    ctl->AddTransition(0, ground, jumpStart).When(ConditionMode::IfNot, "IsGrounded").Duration(0.1f);
  ctl->AddTransition(0, move, crouch).When(ConditionMode::If, "IsCrouch").Duration(0.2f);
  ctl->AddTransition(0, crouch, move).When(ConditionMode::IfNot, "IsCrouch").Duration(0.2f);
  ctl->AddTransition(0, move, run).When(ConditionMode::If, "IsRun").Duration(0.2f);
  ctl->AddTransition(0, run, crouch).When(ConditionMode::If, "IsCrouch").Duration(0.2f);
  ctl->AddTransition(0, run, move).When(ConditionMode::IfNot, "IsRun").Duration(0.2f);
  ctl->AddTransition(0, jumpStart, jumpLand)
      .When(ConditionMode::If, "IsGrounded")
      .ExitTime(0.6f)
      .Duration(0.08f);
  ctl->AddTransition(0, jumpStart, jumpAir).ExitTime(1.0f).Duration(0.1f);
  ctl->AddTransition(0, jumpAir, jumpLand).When(ConditionMode::If, "IsGrounded").Duration(0.05f);
  ctl->AddTransition(0, jumpLand, crouch).When(ConditionMode::If, "IsCrouch").ExitTime(0.8f).Duration(0.15f);
  ctl->AddTransition(0, jumpLand, move).ExitTime(0.8f).Duration(0.15f);

  // Upper body: how the weapon is held, and the actions the game waits on.
  const int up = ctl->AddLayer("UpperBody", 1, {RigPath(Engine::HumanBodyBones::Spine)});
  const int empty = ctl->AddState(up, "Unarmed", Motion::None());
  const int armed = ctl->AddState(up, "Armed", Motion::Clip(c.RifleHold));
  const int aim = ctl->AddState(up, "Aim", Motion::Clip(c.Aim));
  const int reload = ctl->AddState(up, "Reload", Motion::Clip(c.Reload));
  const int change = ctl->AddState(up, "ChangeWeapon", Motion::Clip(c.ChangeWeapon));
  const int grenade = ctl->AddState(up, "GrenadeStand", Motion::Clip(c.GrenadeStand));
  const int toss = ctl->AddState(up, "GrenadeThrow", Motion::Clip(c.GrenadeThrow));
  const int dead = ctl->AddState(up, "Dead", Motion::None());

  // Actions start from the three holding states only, so that none cuts another short; a trigger
  // that arrives mid-action waits for it to end.
  for (int hold : {empty, armed, aim}) {
    ctl->AddTransition(up, hold, dead).When(ConditionMode::If, "IsDead").Duration(0.15f);
    ctl->AddTransition(up, hold, change).When(ConditionMode::If, "ChangeWeapon").Duration(0.1f);
    ctl->AddTransition(up, hold, grenade).When(ConditionMode::If, "StandGrenade").Duration(0.15f);
    if (hold != empty) ctl->AddTransition(up, hold, reload).When(ConditionMode::If, "Reload").Duration(0.1f);
  }
  // A reload asked for with no weapon drawn would otherwise wait for the next weapon.
  ctl->AddTransition(up, empty, reload)
      .When(ConditionMode::If, "Reload")
      .When(ConditionMode::Equals, "WeaponMode", 0)
      .Duration(0.1f);
  ctl->AddTransition(up, empty, armed)
      .When(ConditionMode::Equals, "WeaponMode", 0)
      .When(ConditionMode::IfNot, "InVehicle")
      .Duration(0.2f);
  ctl->AddTransition(up, armed, empty).When(ConditionMode::Equals, "WeaponMode", -1).Duration(0.2f);
  ctl->AddTransition(up, armed, empty).When(ConditionMode::If, "InVehicle").Duration(0.2f);
  ctl->AddTransition(up, armed, aim).When(ConditionMode::If, "IsAiming").Duration(0.15f);
  ctl->AddTransition(up, aim, armed).When(ConditionMode::IfNot, "IsAiming").Duration(0.15f);
  ctl->AddTransition(up, aim, empty).When(ConditionMode::Equals, "WeaponMode", -1).Duration(0.2f);
  ctl->AddTransition(up, aim, empty).When(ConditionMode::If, "InVehicle").Duration(0.2f);
  // The throw leaves the hold on its own trigger even when death comes in the same frame, so a
  // grenade released by dying still flies.
  ctl->AddTransition(up, grenade, toss).When(ConditionMode::If, "ThrowGrenade").Duration(0.05f);
  // A death mid-action: a reload, a change or a grenade held ends at once, a throw once the
  // grenade is away.
  for (int action : {reload, change, grenade})
    ctl->AddTransition(up, action, dead).When(ConditionMode::If, "IsDead").Duration(0.15f);
  ctl->AddTransition(up, toss, dead).When(ConditionMode::If, "IsDead").ExitTime(1.0f).Duration(0.15f);
  for (int action : {reload, change, toss}) {
    ctl->AddTransition(up, action, armed)
        .When(ConditionMode::Equals, "WeaponMode", 0)
        .ExitTime(1.0f)
        .Duration(0.15f);
    ctl->AddTransition(up, action, empty).ExitTime(1.0f).Duration(0.15f);
  }
  return ctl;
}

std::shared_ptr<const AnimatorController> BuildSoldier() {
  const HumanoidClips& c = Clips();
  auto ctl = std::make_shared<AnimatorController>("Soldier");
  ctl->AddFloat("Forward");
  ctl->AddFloat("Strafe");
  ctl->AddTrigger("Die");
  const int move = ctl->AddState(0, "Locomotion",
                                 Motion::Tree(Directional(c.SoldierIdle, c.SoldierRunForward,
                                                          c.SoldierRunBack, c.StrafeLeft, c.StrafeRight)));
  const int die = ctl->AddState(0, "Die", Motion::Clip(c.SoldierDeath));
  (void)move;
  ctl->AddAnyStateTransition(0, die).When(ConditionMode::If, "Die").Duration(0.15f);
  const int up = ctl->AddLayer("UpperBody", 1, {RigPath(Engine::HumanBodyBones::Spine)});
  const int armed = ctl->AddState(up, "Armed", Motion::Clip(c.RifleHold));
  const int dead = ctl->AddState(up, "Dead", Motion::None());
  ctl->AddTransition(up, armed, dead).When(ConditionMode::If, "Die").Duration(0.15f);
  return ctl;
}

std::shared_ptr<const AnimatorController> BuildZombie() {
  const HumanoidClips& c = Clips();
  auto ctl = std::make_shared<AnimatorController>("Zombie");
  ctl->AddBool("Walk");
  ctl->AddBool("Run");
  ctl->AddBool("Attack");
  ctl->AddTrigger("Death");
  const int idle = ctl->AddState(0, "Idle", Motion::Clip(c.ZombieIdle));
  const int walk = ctl->AddState(0, "Walk", Motion::Clip(c.ZombieWalk));
  const int run = ctl->AddState(0, "Run", Motion::Clip(c.ZombieRun));
  const int attack = ctl->AddState(0, "Attack", Motion::Clip(c.ZombieAttack));
  const int death = ctl->AddState(0, "Death", Motion::Clip(c.ZombieDeath));
  ctl->AddAnyStateTransition(0, death).When(ConditionMode::If, "Death").Duration(0.15f);
  for (int from : {idle, walk, run})
    ctl->AddTransition(0, from, attack).When(ConditionMode::If, "Attack").Duration(0.15f);
  ctl->AddTransition(0, attack, idle).When(ConditionMode::IfNot, "Attack").Duration(0.2f);
  for (int from : {idle, walk})
    ctl->AddTransition(0, from, run).When(ConditionMode::If, "Run").Duration(0.2f);
  for (int from : {idle, run})
    ctl->AddTransition(0, from, walk)
        .When(ConditionMode::If, "Walk")
        .When(ConditionMode::IfNot, "Run")
        .Duration(0.25f);
  for (int from : {walk, run})
    ctl->AddTransition(0, from, idle)
        .When(ConditionMode::IfNot, "Walk")
        .When(ConditionMode::IfNot, "Run")
        .Duration(0.25f);
  return ctl;
}

}  // namespace

std::shared_ptr<const AnimatorController> MakePlayerController() {
  static const auto controller = BuildPlayer();
  return controller;
}

std::shared_ptr<const AnimatorController> MakeSoldierController() {
  static const auto controller = BuildSoldier();
  return controller;
}

std::shared_ptr<const AnimatorController> MakeZombieController() {
  static const auto controller = BuildZombie();
  return controller;
}

}  // namespace Content
