// The player's creation, movement, jump, crouch, spine and hand aiming, vehicle hand-over and noise.
#include "player/player_behaviour.h"

#include "core/events.h"
#include "input/input_controller.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/window/screen.h"
#include "player/layers.h"

#include <algorithm>

namespace Gunward {

using Engine::Vec3;
using Norvik::Events;

// A missing clip is a setup mistake and is logged; a missing audio source just means silence. The
// source holds one clip at a time, so playing a sound replaces the clip set before it.
void PlayerSounds::PlaySound(const Engine::AudioClipRef& clip) const {
  if (!clip) {
    Engine::Log::Error("PlayerBehaviour: AudioClip is not settuped.");
    return;
  }
  Engine::AudioSource* source = AudioSource.Get();
  if (!source) return;
  source->SetClip(clip);
  source->Play();
}

// --- Creation ---

void PlayerBehaviour::Awake() {
  // With several players created, the last one to wake takes over the shared instance.
  instance = this;
  // The layer check below looks up the name of this object's layer, so the names must be in the
  // engine's table first.
  Layers::Install();
  controller_ = GetComponent<Engine::CharacterController>();
  animator_ = GetComponent<Engine::Animator>();
  if (auto* a = animator_.Get()) a->applyRootMotion = movementSettings.ApplyRootMotion;
  if (Engine::LayerMask::LayerToName(GetGameObject().Layer()) != Layers::Player)
    Engine::Log::Error("PlayerBehaviour: Player has to be layered as Player.");
  // Sizes the weapon list to MaxWeaponCount slots, so it has to come before InitializeWeapons.
  ValidateSettings();
  InitializeWeapons();
  if (auto* cc = controller_.Get()) {
    // Stand and CanStandUp rely on this shape, so it is taken here, before Crouch can have changed
    // the capsule.
    standingHeight_ = cc->Height();
    standingCenter_ = cc->Center();
  }
  // Each subscription made here needs its counterpart in OnDestroy, or the event would go on
  // calling a player that no longer exists.
  Events::JumpRequested.Subscribe(this, &PlayerBehaviour::OnJumpRequested);
  Events::CrouchRequested.Subscribe(this, &PlayerBehaviour::OnCrouchRequested);
  Events::FireRequested.Subscribe(this, &PlayerBehaviour::OnFireRequested);
  Events::ReloadRequested.Subscribe(this, &PlayerBehaviour::OnReloadRequested);
  Events::SwapWeaponRequested.Subscribe(this, &PlayerBehaviour::OnSwapWeaponRequested);
  Events::DropWeaponRequested.Subscribe(this, &PlayerBehaviour::OnDropWeaponRequested);
  Events::GrenadeStartThrowRequest.Subscribe(this, &PlayerBehaviour::OnGrenadeStartThrowRequest);
  Events::GrenadeFinishThrowRequest.Subscribe(this, &PlayerBehaviour::OnGrenadeFinishThrowRequest);
  Events::AimActivateRequested.Subscribe(this, &PlayerBehaviour::OnAimActivateRequested);
  Events::PlayerGetInVehicle.Subscribe(this, &PlayerBehaviour::OnPlayerGetInVehicle);
  Events::PlayerGetOutVehicle.Subscribe(this, &PlayerBehaviour::OnPlayerGetOutVehicle);
}

void PlayerBehaviour::OnDestroy() {
  Events::JumpRequested.Unsubscribe(this, &PlayerBehaviour::OnJumpRequested);
  Events::CrouchRequested.Unsubscribe(this, &PlayerBehaviour::OnCrouchRequested);
  Events::FireRequested.Unsubscribe(this, &PlayerBehaviour::OnFireRequested);
  Events::ReloadRequested.Unsubscribe(this, &PlayerBehaviour::OnReloadRequested);
  Events::SwapWeaponRequested.Unsubscribe(this, &PlayerBehaviour::OnSwapWeaponRequested);
  Events::DropWeaponRequested.Unsubscribe(this, &PlayerBehaviour::OnDropWeaponRequested);
  Events::GrenadeStartThrowRequest.Unsubscribe(this, &PlayerBehaviour::OnGrenadeStartThrowRequest);
  Events::GrenadeFinishThrowRequest.Unsubscribe(this, &PlayerBehaviour::OnGrenadeFinishThrowRequest);
  Events::AimActivateRequested.Unsubscribe(this, &PlayerBehaviour::OnAimActivateRequested);
  Events::PlayerGetInVehicle.Unsubscribe(this, &PlayerBehaviour::OnPlayerGetInVehicle);
  Events::PlayerGetOutVehicle.Unsubscribe(this, &PlayerBehaviour::OnPlayerGetOutVehicle);
}

// Corrects bad settings in place instead of rejecting them: a speed of -3 becomes 0, and a crouch
// height of 2.5 on a 1.8 capsule becomes 1.8. Without a controller the default standing height is
// the limit.
void PlayerBehaviour::ValidateSettings() {
  PlayerMovementSettings& m = movementSettings;
  for (float* v : {&m.AirSpeed, &m.JumpSpeed, &m.JumpTime, &m.ForwardSpeed, &m.StrafeSpeed, &m.SprintSpeed,
                   &m.CrouchForwardSpeed, &m.CrouchStrafeSpeed})
    *v = std::max(*v, 0.0f);
  const auto* cc = GetComponent<Engine::CharacterController>();
  const float height = cc ? cc->Height() : standingHeight_;
  crouchSettings.CharacterHeightCrouching = std::clamp(crouchSettings.CharacterHeightCrouching, 0.0f, height);
  crouchSettings.CharacterCenterCrouching.y = std::max(crouchSettings.CharacterCenterCrouching.y, 0.0f);
  // Missing slots are added empty and those beyond the ninth are cut off, so slot indexes run from
  // 0 to 8.
  weaponSettings.AllWeapons.resize(MaxWeaponCount);
}

// --- Every frame ---

void PlayerBehaviour::Update() {
  // The order matters: the run, gravity and movement steps use the ground state found first, and
  // UpdateRun and MoveHorizontally use the input smoothed in this same frame.
  if (isAlive_ && !isDrivingVehicle_) {
    GroundCheck();
    SmoothInput();
    UpdateRun();
    ApplyGravity();
    MoveHorizontally();
  }
  // Also runs for a dead or driving player, so FirePoint and FireHitObject stay current for
  // whoever asks.
  UpdateAimPoint();
}

void PlayerBehaviour::GroundCheck() {
  Engine::CharacterController* cc = controller_.Get();
  if (!cc) return;
  Engine::Transform& t = GetTransform();
  Engine::RaycastHit hit;
  // The sphere starts one unit above the root and travels down 0.6 of the current capsule height.
  // At a height of 1.8 that is 1.08, so its centre can end 0.08 below the root. Crouching shortens
  // the capsule and with it the reach. Triggers do not count as ground.
  isGrounded_ = Engine::Physics::SphereCast(t.Position() + t.Up(), cc->Radius(), -t.Up(), hit,
                                            cc->Height() * 0.6f, Engine::Physics::DefaultRaycastLayers,
                                            Engine::QueryTriggerInteraction::Ignore);
  if (auto* a = animator_.Get()) {
    a->SetBool(animationsParameters.groundedBool, isGrounded_);
    a->SetBool(animationsParameters.jumpBool, isJumping_);
  }
}

void PlayerBehaviour::SmoothInput() {
  // The largest change per frame. At 15 per second a full deflection from rest takes 1/15 s, about
  // 0.07 s. MoveTowards stops exactly on the target, so released input comes back to a true 0,
  // which Noise depends on.
  const float step = _movementLerpSpeed * Engine::Time::DeltaTime();
  _forward = Engine::Math::MoveTowards(_forward, InputController::VerticalMovement, step);
  _strafe = Engine::Math::MoveTowards(_strafe, InputController::HorizontalMovement, step);
  if (auto* a = animator_.Get()) {
    a->SetFloat(animationsParameters.verticalMovementFloat, _forward);
    a->SetFloat(animationsParameters.horizontalMovementFloat, _strafe);
  }
}

void PlayerBehaviour::UpdateRun() {
  // An armed player sprints only when moving forward by more than 0.3, while an unarmed one may
  // sprint in any direction. Reloading, throwing, firing, jumping, crouching and aiming all rule
  // it out.
  isRunning_ = InputController::IsRun && (isUnarmedMode_ || _forward > 0.3f) && !isReloading_ &&
               !isThrowingGrenade_ && !isFire_ && !isJumping_ && !isCrouching_ && !isAiming_;
  if (auto* a = animator_.Get()) a->SetBool(animationsParameters.runBool, isRunning_);
}

// _gravity is a downward speed, not an acceleration. On the ground it is held at _baseGravity,
// which presses the capsule down. In the air it restarts low and grows.
void PlayerBehaviour::ApplyGravity() {
  const float dt = Engine::Time::DeltaTime();
  if (isGrounded_) {
    _gravity = _baseGravity;
    _resetGravity = false;
  } else {
    // Runs once per fall, in the first frame off the ground; without it the fall would begin at
    // the ground value of 50. With a 0.02 s frame the first speed is 1.2 + 0.02 * 9.81, about 1.4.
    if (!_resetGravity) {
      _gravity = _resetGravityValue;
      _resetGravity = true;
    }
    _gravity += dt * _gravityModifier;
  }
  // During the jump impulse the upward speed is constant and replaces gravity. _gravity still
  // builds up in the air meanwhile, so the player is already falling at that speed when the
  // impulse ends.
  const float vertical = _jumpingTriggered ? movementSettings.JumpSpeed : -_gravity;
  if (auto* cc = controller_.Get()) cc->Move(Vec3(0, vertical * dt, 0));
}

void PlayerBehaviour::MoveHorizontally() {
  // A unit direction: any stick deflection walks at full speed (the animator shows the deflection).
  const Vec3 direction = Engine::Math::Normalized(Vec3(_strafe, 0, _forward));
  const PlayerMovementSettings& m = movementSettings;
  Vec3 velocity(0, 0, 0);
  // Forward and sideways speeds are applied separately. A diagonal of (0.71, 0.71) with strafe
  // speed 2 and forward speed 4 gives about (1.41, 2.83). Sprinting changes the forward part
  // alone, and in the air one speed serves both directions.
  if (isGrounded_) {
    if (m.ApplyRootMotion) {
      // With root motion the animation moves the character on the ground, so adding a velocity
      // here would move it twice.
      velocity = Vec3(0, 0, 0);
    } else if (isCrouching_) {
      velocity = Vec3(direction.x * m.CrouchStrafeSpeed, 0, direction.z * m.CrouchForwardSpeed);
    } else {
      velocity =
          Vec3(direction.x * m.StrafeSpeed, 0, direction.z * (isRunning_ ? m.SprintSpeed : m.ForwardSpeed));
    }
  } else {
    velocity = direction * m.AirSpeed;
  }
  if (Engine::Math::SqrMagnitude(velocity) == 0) return;
  const Vec3 world = GetTransform().TransformDirection(velocity);
  if (auto* cc = controller_.Get()) cc->Move(world * Engine::Time::DeltaTime());
}

void PlayerBehaviour::UpdateAimPoint() {
  Engine::Camera* camera = Engine::Camera::Main();
  Engine::RaycastHit hit;
  bool hitSomething = false;
  if (camera) {
    // The halves are taken before the conversion to float, so the aim ray starts from a whole
    // pixel.
    const Engine::Vec2 centre(static_cast<float>(Engine::Screen::Width() / 2),
                              static_cast<float>(Engine::Screen::Height() / 2));
    const Engine::Ray ray = camera->ScreenPointToRay(centre);
    // The player's own body is never the aim point, even when the shooting layers include it.
    hitSomething = Engine::Physics::RaycastIgnoring(&GetGameObject(), ray.origin, ray.direction, hit,
                                                    Engine::Physics::Infinity, weaponSettings.shootingLayers,
                                                    Engine::QueryTriggerInteraction::Ignore);
  }
  if (hitSomething) {
    firePoint_ = hit.point;
    fireHitObject_ = hit.collider ? &hit.collider->GetGameObject() : nullptr;
  } else {
    // With nothing hit, or no main camera, shots still need a direction: the LookAt object's
    // position, or else a point 10 units ahead of the player. The hit object is cleared so that
    // auto-fire does not act on an old target.
    Engine::GameObject* look = IkSettings.LookAt.Get();
    firePoint_ =
        look ? look->GetTransform().Position() : GetTransform().Position() + GetTransform().Forward() * 10.0f;
    fireHitObject_ = nullptr;
  }
}

void PlayerBehaviour::LateUpdate() {
  const bool spineAiming = isAlive_ && !isRunning_ && !isReloading_ && !isThrowingGrenade_ &&
                           !isUnarmedMode_ && !isDrivingVehicle_;
  // Set before the early return, so the animator also learns when spine aiming ends.
  if (auto* a = animator_.Get()) a->SetBool(animationsParameters.aimingBool, spineAiming);
  if (!spineAiming) return;
  Engine::GameObject* spine = IkSettings.Spine.Get();
  Engine::GameObject* look = IkSettings.LookAt.Get();
  if (!spine || !look) return;
  Engine::Transform& s = spine->GetTransform();
  // LookAt sets the whole rotation anew, so the offset below does not add up from frame to frame.
  // The offset must come second, since LookAt would wipe it out.
  s.LookAt(look->GetTransform().Position(), GetTransform().Up());
  PlayerWeapon* weapon = CurrentWeaponBehaviour();
  // While aiming, the drawn weapon supplies its own offset; otherwise the general one from the IK
  // settings applies.
  s.Rotate(isAiming_ && weapon ? weapon->ScopeSettings.PlayerSpineRotation : IkSettings.SpineRotation,
           Engine::Space::Self);
}

void PlayerBehaviour::OnAnimatorIK(int /*layerIndex*/) {
  Engine::Animator* a = animator_.Get();
  if (!a || !isAlive_) return;
  PlayerWeapon* weapon = CurrentWeaponBehaviour();
  Engine::GameObject* grip = weapon ? weapon->LeftHandIk.Get() : nullptr;
  // The left hand holds the weapon's grip unless an animation needs the hand free or a
  // first-person scope is in use. Testing grip first also guarantees a weapon for the scope check
  // at the end.
  const bool pinned = grip && !isReloading_ && !isThrowingGrenade_ && !isUnarmedMode_ && !isSwapingWeapon_ &&
                      !(isAiming_ && weapon->ScopeSettings.IsFPS);
  // The zero weight has to be written too; otherwise the hand would stay pinned to the last grip
  // position.
  const float weight = pinned ? 1.0f : 0.0f;
  a->SetIKPositionWeight(Engine::AvatarIKGoal::LeftHand, weight);
  a->SetIKRotationWeight(Engine::AvatarIKGoal::LeftHand, weight);
  if (pinned) {
    a->SetIKPosition(Engine::AvatarIKGoal::LeftHand, grip->GetTransform().Position());
    a->SetIKRotation(Engine::AvatarIKGoal::LeftHand, grip->GetTransform().Rotation());
  }
}

// --- Jump and crouch ---

void PlayerBehaviour::OnJumpRequested() {
  if (!isAlive_ || isDrivingVehicle_) return;
  // For a crouching player the jump request only means standing up; under a low ceiling nothing
  // happens.
  if (isCrouching_) {
    Stand();
    return;
  }
  // Aiming ends even if the jump itself is then refused because the player is in the air.
  if (isAiming_) DeactivateAiming();
  if (_jumpingTriggered || !isGrounded_) return;
  sounds.PlaySound(sounds.JumpSound);
  _jumpingTriggered = true;
  jumpRoutine_ = StartCoroutine(JumpImpulse());
}

// Ends the upward push that ApplyGravity gives while the flag is set. The rise is roughly
// JumpSpeed times JumpTime: 5 for 0.4 s lifts the player about 2 before the fall begins.
Engine::Routine PlayerBehaviour::JumpImpulse() {
  co_await Engine::WaitForSeconds{movementSettings.JumpTime};
  _jumpingTriggered = false;
}

void PlayerBehaviour::OnCrouchRequested() {
  if (!isAlive_ || isDrivingVehicle_) return;
  if (isCrouching_)
    Stand();
  else
    Crouch();
}

void PlayerBehaviour::Crouch() {
  isCrouching_ = true;
  if (auto* a = animator_.Get()) a->SetBool(animationsParameters.crouchBool, true);
  if (auto* cc = controller_.Get()) {
    cc->SetCenter(crouchSettings.CharacterCenterCrouching);
    cc->SetHeight(crouchSettings.CharacterHeightCrouching);
  }
  // Called after the capsule and flag have changed, so listeners already see a crouching player.
  Events::PlayerCrouch.Call();
}

bool PlayerBehaviour::CanStandUp() const {
  const Engine::CharacterController* cc = controller_.Get();
  if (!cc) return true;
  // Test only the room the standing capsule adds above the crouched one, so the player's own
  // capsule (on whatever layer it is) is never in the way.
  const Engine::Transform& t = GetTransform();
  // Slightly slimmer than the real capsule, so a wall touching the player's side is not taken for
  // a ceiling.
  const float r = cc->Radius() * 0.95f;
  const float crouchTop =
      crouchSettings.CharacterCenterCrouching.y + crouchSettings.CharacterHeightCrouching * 0.5f;
  const float standTop = standingCenter_.y + standingHeight_ * 0.5f;
  if (standTop <= crouchTop) return true;
  // Centre of the test capsule's lower end. With radius 0.3 (r 0.285), crouched top 1.2 and
  // standing top 1.8, low is 1.505 and high 1.515, so the space from 1.22 to 1.8 is tested. If the
  // added room is smaller than one sphere, the minimum keeps low from rising above high.
  const float low = std::min(crouchTop + 0.02f + r, standTop - r);
  const float high = standTop - r;
  // When the added room is small, the test sphere reaches down into the crouched capsule, so the
  // player's layer is left out.
  const uint32_t mask = Engine::Physics::DefaultRaycastLayers & ~(1u << Layers::PlayerLayer);
  return !Engine::Physics::CheckCapsule(t.TransformPoint(Vec3(0, low, 0)), t.TransformPoint(Vec3(0, high, 0)),
                                        r, mask, Engine::QueryTriggerInteraction::Ignore);
}

bool PlayerBehaviour::Stand() {
  // A refusal leaves flag, animator and capsule untouched, so the player stays fully crouched and
  // can simply ask again.
  if (!CanStandUp()) return false;
  isCrouching_ = false;
  if (auto* a = animator_.Get()) a->SetBool(animationsParameters.crouchBool, false);
  if (auto* cc = controller_.Get()) {
    cc->SetCenter(standingCenter_);
    cc->SetHeight(standingHeight_);
  }
  Events::PlayerStand.Call();
  return true;
}

// isJumping_ follows the jump clip's events, while _jumpingTriggered follows the impulse timer.
// The clip must also call FinishedJumping, because running stays blocked until then.
void PlayerBehaviour::StartJumping() {
  isJumping_ = true;
}

void PlayerBehaviour::FinishedJumping() {
  isJumping_ = false;
}

void PlayerBehaviour::LandSound() {
  sounds.PlaySound(sounds.LandSound);
}

// --- Vehicles ---

bool PlayerBehaviour::IsSightOfPlayer(const Engine::GameObject& node) const {
  if (node.GetTransform().IsChildOf(GetTransform())) return true;
  // The driving flag is checked as well as the handle, so a car the player has left but which is
  // still stored does not count.
  const Engine::GameObject* car = isDrivingVehicle_ ? drivingVehicle_.Get() : nullptr;
  return car && node.GetTransform().IsChildOf(car->GetTransform());
}

// Adjusts the body only; isDrivingVehicle_ and the vehicle itself are set through their setters.
// Aiming is ended while the weapon is still active, before it is hidden.
void PlayerBehaviour::OnPlayerGetInVehicle() {
  if (auto* a = animator_.Get()) a->SetBool(animationsParameters.vehicleBool, true);
  if (isAiming_) DeactivateAiming();
  if (PlayerWeapon* w = CurrentWeaponBehaviour()) w->GetGameObject().SetActive(false);
  if (auto* cc = controller_.Get()) cc->SetDetectCollisions(false);
}

void PlayerBehaviour::OnPlayerGetOutVehicle() {
  if (auto* a = animator_.Get()) a->SetBool(animationsParameters.vehicleBool, false);
  if (PlayerWeapon* w = CurrentWeaponBehaviour()) w->GetGameObject().SetActive(true);
  // Collisions return two physics steps later, 0.04 s at a step of 0.02 s. The controller is
  // looked up again then, as it may be gone by that time.
  DelayAction(2 * Engine::Time::FixedDeltaTime(), [this] {
    if (auto* cc = controller_.Get()) cc->SetDetectCollisions(true);
  });
}

// --- Noise ---

float PlayerBehaviour::Noise() const {
  // The first match wins, from loudest to quietest: firing while crouched is still 30, and
  // reloading on the move counts as movement.
  if (isDrivingVehicle_ || isFire_) return 30;
  if (_jumpingTriggered) return 7;
  const Engine::Animator* a = animator_.Get();
  const float forward = a ? a->GetFloat(animationsParameters.verticalMovementFloat) : _forward;
  const float strafe = a ? a->GetFloat(animationsParameters.horizontalMovementFloat) : _strafe;
  // Walking and sprinting are equally loud at 5; crouching lowers movement to 3, the same as
  // reloading on the spot.
  if (forward != 0 || strafe != 0) return isCrouching_ ? 3.0f : 5.0f;
  return isReloading_ ? 3.0f : 0.0f;
}

}  // namespace Gunward
