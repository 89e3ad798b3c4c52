// PlayerBehaviour: the level's one player character. It reads the shared input state, answers the
// request events, moves the capsule, drives the animator, aims the spine and the left hand, keeps
// the state flags other parts ask about, and runs the weapons (slots, swap, fire, reload, aim,
// drop, pick-up), the grenade throw and the hit points.
//
// Sections of the implementation: player_behaviour.cpp (creation, movement, jump, crouch, aiming
// of the spine and hand, vehicles, noise), player_weapons.cpp (weapon operations),
// player_grenades.cpp (taking and throwing grenades), player_health.cpp (hit points, death,
// stars).
#pragma once

#include "core/base.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "player/player_settings.h"
#include "player/player_weapon.h"

namespace Engine {
class Animator;
class CharacterController;
}  // namespace Engine

namespace Gunward {

class AbstractGrenade;
class EnemyBullet;
class ZombieBehaviour;

class PlayerBehaviour : public Norvik::Core::Base {
 public:
  // The last created player; empty once it is destroyed.
  static inline Engine::Handle<PlayerBehaviour> instance;
  static PlayerBehaviour* GetInstance() { return instance.Get(); }

  static constexpr float MaxHP = 100;
  static constexpr int MaxWeaponCount = 9;

  PlayerMovementSettings movementSettings;
  PlayerCrouchSettings crouchSettings;
  PlayerSettingsIK IkSettings;
  PlayerSounds sounds;
  PlayerAnimationParameters animationsParameters;
  PlayerWeaponSettings weaponSettings;
  PlayerGrenadeSettings grenadeSettings;

  // Read-only state.
  bool IsAlive() const { return isAlive_; }
  bool IsRunning() const { return isRunning_; }
  bool IsCrouching() const { return isCrouching_; }
  bool IsJumping() const { return isJumping_; }
  bool IsGrounded() const { return isGrounded_; }
  bool IsAiming() const { return isAiming_; }
  // Aiming through the drawn weapon's first-person scope (its model hidden, the view at the eye).
  bool IsLookingThroughScope() const;
  bool IsThrowingGrenade() const { return isThrowingGrenade_; }
  bool IsFire() const { return isFire_; }
  bool IsReloading() const { return isReloading_; }
  bool IsSwapingWeapon() const { return isSwapingWeapon_; }
  bool IsUnarmedMode() const { return isUnarmedMode_; }
  // A weapon change was asked for and its animation has not finished yet.
  bool IsWeaponChangePending() const { return changePending_; }
  // World point under the screen centre, refreshed every frame.
  Engine::Vec3 FirePoint() const { return firePoint_; }
  // Object of the collider under the screen centre; null when nothing is hit.
  Engine::GameObject* FireHitObject() const { return fireHitObject_.Get(); }
  int CurrentWeaponIndex() const { return currentWeaponIndex_; }
  // The drawn weapon, or null when unarmed.
  PlayerWeapon* CurrentWeaponBehaviour() const { return weaponSettings.CurrentWeapon.Get(); }
  // How loud the player is for enemies listening (0, 3, 5, 7 or 30).
  float Noise() const;
  // Written by the vehicle ability.
  bool IsDrivingVehicle() const { return isDrivingVehicle_; }
  void SetIsDrivingVehicle(bool driving) { isDrivingVehicle_ = driving; }
  Engine::GameObject* DrivingVehicle() const { return drivingVehicle_.Get(); }
  void SetDrivingVehicle(Engine::GameObject* vehicle) { drivingVehicle_ = vehicle; }
  // Whether a sight line that met this node has met the player: the player's own body, or, while
  // driving, any part of the car being driven.
  bool IsSightOfPlayer(const Engine::GameObject& node) const;
  // Smoothed movement input, -1..1, and the current downward speed (metres per second).
  float SmoothedForward() const { return _forward; }
  float SmoothedStrafe() const { return _strafe; }
  float Gravity() const { return _gravity; }

  // Engine hooks.
  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void OnAnimatorIK(int layerIndex) override;
  void OnDestroy() override;

  // Request handlers.
  void OnJumpRequested();
  void OnCrouchRequested();
  void OnFireRequested();
  void OnReloadRequested();
  void OnAimActivateRequested();
  void OnSwapWeaponRequested(int weaponIndex);
  void OnDropWeaponRequested(int weaponIndex);
  void OnPlayerGetInVehicle();
  void OnPlayerGetOutVehicle();
  // Take a grenade in hand (refused when dead, reloading, driving, without a template, with a
  // grenade already in hand or without a stored grenade), and let it go.
  void OnGrenadeStartThrowRequest();
  void OnGrenadeFinishThrowRequest();

  // Animation events of the character's clips.
  void StartJumping();
  void FinishedJumping();
  void LandSound();
  void StartChangingWeapon();
  void UnequipEvent();
  void FinishChangingWeapon();
  void FinishedReloading();
  // The throw clip's release moment and its end.
  void GrenadeStartFlying();
  void GrenadeThrown();

  // Grenades.
  void GrenadeStartThrow();
  void GrenadeFinishThrow();
  // The velocity a grenade is thrown with: the main camera's forward × 10, plus 7 upwards.
  Engine::Vec3 GetGreandeVelocity() const;
  // The grenade in hand or last thrown; empty once it has exploded.
  AbstractGrenade* CurrentGrenade() const;

  // Movement.
  void Crouch();
  // Stands up unless a ceiling is too low for the standing capsule; returns whether it stood.
  bool Stand();

  // Weapons.
  bool CanPickUpWeapon() const;
  void PickUpWeapon(PlayerWeapon* newWeapon);
  void SetCurrentWeapon(int weaponIndex);
  void HideCurrentWeapon();
  void DropWeapon(int dropWeaponIndex);
  void ActivateAiming();
  void DeactivateAiming();
  void Fire();
  void Reload();
  // Draws the weapon whose tag is stored under "Weapon" (the menu's choice), if the player has it.
  class SelectMenuWeaponUtil {
   public:
    explicit SelectMenuWeaponUtil(PlayerBehaviour* p) : player(p) {}
    void SelectMenuWeapon();
    Engine::Handle<PlayerBehaviour> player;
  };
  // The weapon in a slot, or null for an empty or invalid slot.
  PlayerWeapon* WeaponAt(int index) const;

  // Hit points, always within 0..MaxHP. At CriticalHP or less the level controller shows its
  // low-health effect.
  static constexpr float CriticalHP = 30;
  // Metres from the player's own exploding grenade within which the player dies.
  static constexpr float GrenadeLethalRadius = 2;
  // Cash given with two and with three stars.
  static constexpr int TwoStarCash = 100;
  static constexpr int ThreeStarCash = 150;
  // Seconds of game time before the first star's effect and between the effects.
  static constexpr float StarEffectInterval = 0.5f;
  float GetMaxHP() const { return MaxHP; }
  float GetCurrentHP() const { return hp_; }
  void AddDeltaHP(float deltaHP);
  void DecreaseHP(float amount) { AddDeltaHP(-amount); }
  void IncreaseHP(float deltaHP) { AddDeltaHP(deltaHP); }
  // Back to full health without any event (the health-kit button redraws the bar itself); does
  // not bring a dead player back.
  void FullHP();
  void OnBulletHit(EnemyBullet* bullet);
  // A zombie's strike reached the player: its damage, the hit sound and PlayerZombieHit.
  void OnZombieHit(ZombieBehaviour* zombie);
  // The player's own grenade exploded: death when it is closer than GrenadeLethalRadius.
  void OnGrenadeHit(AbstractGrenade* grenade);
  void Die();

  // Level stars from the remaining health, called by the completion panel: three at 70 or more
  // (150 cash), two above 40 (100 cash), one otherwise (no cash). The cash is stored at once; the
  // star effects follow StarEffectInterval apart.
  void CheckingStar();
  void ShowStar1();
  void ShowStar2();
  void ShowStar3();

  // Applies the settings invariants (speeds not negative, crouch shape within the standing one,
  // MaxWeaponCount slots).
  void ValidateSettings();

 private:
  void GroundCheck();
  void SmoothInput();
  void UpdateRun();
  void ApplyGravity();
  void MoveHorizontally();
  void UpdateAimPoint();
  void InitializeWeapons();
  void ChangeWeaponUtility(bool hideWeapon);
  bool CanStandUp() const;
  Engine::Routine JumpImpulse();
  Engine::Routine FireFlag();
  // Plays the level controller's star effect `stars` times, StarEffectInterval apart.
  Engine::Routine StarEffects(int stars);

  Engine::Handle<Engine::CharacterController> controller_;
  Engine::Handle<Engine::Animator> animator_;

  bool isAlive_ = true;
  bool isRunning_ = false;
  bool isCrouching_ = false;
  bool isJumping_ = false;
  bool isGrounded_ = false;
  bool isAiming_ = false;
  bool isThrowingGrenade_ = false;
  bool isDrivingVehicle_ = false;
  bool isFire_ = false;
  bool isReloading_ = false;
  bool isSwapingWeapon_ = false;
  bool isUnarmedMode_ = false;
  // A weapon change was asked for and its animation has not finished yet.
  bool changePending_ = false;
  Engine::Handle<Engine::GameObject> drivingVehicle_;
  Engine::Handle<AbstractGrenade> _currentGrenade;
  Engine::Vec3 firePoint_{0, 0, 0};
  Engine::Handle<Engine::GameObject> fireHitObject_;
  int currentWeaponIndex_ = -1;
  float hp_ = MaxHP;

  float _forward = 0;
  float _strafe = 0;
  float _movementLerpSpeed = 15;
  float _gravity = 0;
  float _baseGravity = 50;
  float _resetGravityValue = 1.2f;
  float _gravityModifier = 9.81f;
  bool _resetGravity = false;
  bool _jumpingTriggered = false;
  float standingHeight_ = 1.8f;
  Engine::Vec3 standingCenter_{0, 0.9f, 0};
  Engine::RoutineHandle fireRoutine;
  Engine::RoutineHandle jumpRoutine_;
};

}  // namespace Gunward
