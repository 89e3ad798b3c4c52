// The third-person camera rig: creation, the state changes, the on-foot, aiming and driving states,
// crouch and fire feedback.
#include "camera/tps_camera.h"

#include "core/events.h"
#include "input/input_controller.h"
#include "platform/animation/animation_system.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/tween/tween.h"
#include "player/custom_extensions.h"
#include "player/player_behaviour.h"
#include "player/player_weapon.h"

#include <cmath>

namespace Gunward {

namespace {
// The drawn weapon of the scene's player, or null.
PlayerWeapon* DrawnWeapon() {
  PlayerBehaviour* player = PlayerBehaviour::instance.Get();
  return player ? player->CurrentWeaponBehaviour() : nullptr;
}
// The scope's camera placement of the drawn weapon, or null.
Engine::GameObject* ScopeCameraPosition() {
  PlayerWeapon* weapon = DrawnWeapon();
  return weapon ? weapon->ScopeSettings.CameraPosition.Get() : nullptr;
}
// False without a player or a drawn weapon, so callers need no null check.
bool IsFirstPersonScope() {
  PlayerWeapon* weapon = DrawnWeapon();
  return weapon && weapon->ScopeSettings.IsFPS;
}
}  // namespace

using Engine::Vec3;
using Engine::Math::Clamp;
using Norvik::Events;

// Each maximum is clamped before its minimum because it is the minimum's upper limit: a maximum of
// 60 with a minimum of 75 ends as 60 and 60. RotatePivot relies on this order when it clamps the
// pitch.
void PlayerCameraSettings::Validate() {
  normalFieldOfView = Clamp(normalFieldOfView, 1.0f, 179.0f);
  standMaxAngle = Clamp(standMaxAngle, -90.0f, 90.0f);
  standMinAngle = Clamp(standMinAngle, -90.0f, standMaxAngle);
  crouchMaxAngle = Clamp(crouchMaxAngle, -90.0f, 90.0f);
  crouchMinAngle = Clamp(crouchMinAngle, -90.0f, crouchMaxAngle);
}

// The upper pitch limit is settled first, then the lower one against it, then the resting pitch
// against both. With limits of -10 and 40, a normalVehiclePitch of 55 becomes 40, so the view
// never returns to a pitch that the manual look couldn't reach.
void VehicleCameraSettings::Validate() {
  distanceToVehicle = std::max(distanceToVehicle, 0.0f);
  minTouchTime = std::max(minTouchTime, 0.0f);
  vehiclePitchMinMax.y = Clamp(vehiclePitchMinMax.y, -90.0f, 90.0f);
  vehiclePitchMinMax.x = Clamp(vehiclePitchMinMax.x, -90.0f, vehiclePitchMinMax.y);
  normalVehiclePitch = Clamp(normalVehiclePitch, vehiclePitchMinMax.x, vehiclePitchMinMax.y);
}

// --- The rig ---------------------------------------------------------------------------------

void TPSCamera::Awake() {
  // The settings are put in range before any state can read them.
  playerCameraSettings.Validate();
  vehicleCameraSettings.Validate();
  // Every subscription here needs its match in OnDestroy, or the event would call into a destroyed
  // camera.
  Events::PlayerAimActivated.Subscribe(this, &TPSCamera::OnPlayerAimActivated);
  Events::PlayerAimDeactivated.Subscribe(this, &TPSCamera::OnPlayerAimDeactivated);
  Events::PlayerGetInVehicle.Subscribe(this, &TPSCamera::OnPlayerGetInVehicle);
  Events::PlayerGetOutVehicle.Subscribe(this, &TPSCamera::OnPlayerGetOutVehicle);
  Events::PlayerCrouch.Subscribe(this, &TPSCamera::OnPlayerCrouch);
  Events::PlayerStand.Subscribe(this, &TPSCamera::OnPlayerStand);
  Events::PlayerFire.Subscribe(this, &TPSCamera::OnPlayerFire);
  Events::PlayerDied.Subscribe(this, &TPSCamera::OnPlayerDied);

  if (Engine::GameObject* cam = cameraTransform.Get()) _camera = cam->GetComponent<Engine::Camera>();
  // The pivot's standing place. Crouching and standing both work out their goal from it.
  if (Engine::GameObject* p = pivot.Get()) cachedPivotLocalPos = p->GetTransform().LocalPosition();
  const Vec3 containerLocal =
      cameraContainer ? cameraContainer->GetTransform().LocalPosition() : Vec3(0, 0, 0);
  // The container's rest position is read before any state has moved it. It is where the camera
  // returns when no wall is in the way, and the aiming state falls back on it too.
  playerState = std::make_unique<CameraPlayerState>(this, containerLocal);
  playerAimingState = std::make_unique<CameraPlayerAimingState>(this);
  vehicleState = std::make_unique<CameraVehicleState>(this);
  noMovementState = std::make_unique<NoMovementState>(this);
  // All four states must exist by now, since ChangeState compares against noMovementState and the
  // event handlers hand out the others. No state is current yet, so only OnEnter runs.
  ChangeState(playerState.get());
  // Until this camera's first frame there is no view to measure from (not the last scene's).
  Engine::Animation::ClearViewpoint();
  Engine::Animation::SetHalfRateDistance(HalfRateDistance);
}

void TPSCamera::OnDestroy() {
  Engine::Animation::ClearViewpoint();
  Events::PlayerAimActivated.Unsubscribe(this, &TPSCamera::OnPlayerAimActivated);
  Events::PlayerAimDeactivated.Unsubscribe(this, &TPSCamera::OnPlayerAimDeactivated);
  Events::PlayerGetInVehicle.Unsubscribe(this, &TPSCamera::OnPlayerGetInVehicle);
  Events::PlayerGetOutVehicle.Unsubscribe(this, &TPSCamera::OnPlayerGetOutVehicle);
  Events::PlayerCrouch.Unsubscribe(this, &TPSCamera::OnPlayerCrouch);
  Events::PlayerStand.Unsubscribe(this, &TPSCamera::OnPlayerStand);
  Events::PlayerFire.Unsubscribe(this, &TPSCamera::OnPlayerFire);
  Events::PlayerDied.Unsubscribe(this, &TPSCamera::OnPlayerDied);
}

// The state places the rig first; the fade and the animation viewpoint then measure from where the
// camera ended up this frame. Without a pivot or a container nothing runs, which is why the
// states' update steps use both unchecked.
void TPSCamera::LateUpdate() {
  if (!pivot || !cameraContainer) return;
  if (currentState) currentState->OnUpdate();
  UpdateCharacterFade();
  // Characters far from the view are posed at half rate; a scope's zoom brings them nearer.
  if (Engine::GameObject* cam = cameraTransform.Get()) {
    const Engine::Camera* lens = _camera.Get();
    // The narrower the lens, the larger the zoom: with an UnzoomedFieldOfView of 60, a lens at 20
    // gives 3. A field of view of 1 or less counts as no zoom, which avoids dividing by zero.
    const float zoom = lens && lens->fieldOfView > 1.0f ? UnzoomedFieldOfView / lens->fieldOfView : 1.0f;
    Engine::Animation::SetViewpoint(cam->GetTransform().Position(), zoom);
  }
}

// Thins out the player's body as the camera is pushed close to the pivot, so that it doesn't fill
// the picture.
void TPSCamera::UpdateCharacterFade() {
  // Solid unless the test below says otherwise, so driving, dying or looking through a
  // first-person scope brings a faded body back.
  float fade = 1.0f;
  const bool onFoot = currentState == playerState.get() || currentState == playerAimingState.get();
  // A first-person scope puts the eye in the head on purpose: no fading there.
  const bool firstPerson = currentState == playerAimingState.get() && IsFirstPersonScope();
  if (onFoot && !firstPerson && cameraTransform) {
    const float d =
        Engine::Math::Distance(cameraTransform->GetTransform().Position(), pivot->GetTransform().Position());
    // Distance maps linearly to 0..1 and then to FadeFaintest..1. For example, a near of 0.5, a
    // far of 1.5 and a faintest of 0.2 would turn a distance of 1.0 into 0.5 and then 0.6.
    fade = Clamp((d - FadeNear) / (FadeFar - FadeNear), 0.0f, 1.0f);
    fade = FadeFaintest + (1.0f - FadeFaintest) * fade;
  }
  // Spares the walk over the target's renderers while the fade holds still. The comparison is with
  // the last value applied, not last frame's, so a slow drift still gets through once it adds up
  // to 0.005.
  if (std::abs(fade - characterFade_) < 0.005f) return;
  characterFade_ = fade;
  Engine::GameObject* t = Target();
  if (!t) return;
  // The lists are members so that their storage is reused, and they are filled again each time
  // because the target's parts can change.
  fadedParts_.clear();
  t->GetComponentsInChildren(fadedParts_, true);
  for (Engine::MeshRenderer* r : fadedParts_) r->fade = fade;
  fadedBodies_.clear();
  t->GetComponentsInChildren(fadedBodies_, true);
  for (Engine::SkinnedMeshRenderer* r : fadedBodies_) r->fade = fade;
}

// Runs the old state's OnExit before the new one's OnEnter, so what the old state borrowed is
// given back first: the driving state returns the pivot's position and the aiming state stops its
// tweens.
void TPSCamera::ChangeState(CameraState* state) {
  // Death is final for this camera: once noMovementState is current, a late aim or vehicle event
  // can't start the view moving again.
  if (currentState && currentState == noMovementState.get()) return;
  if (currentState) currentState->OnExit();
  currentState = state;
  if (currentState) currentState->OnEnter();
}

// A target that was set wins over the scene's player. The result can be null, so callers check it.
Engine::GameObject* TPSCamera::Target() const {
  if (Engine::GameObject* t = target.Get()) return t;
  PlayerBehaviour* player = PlayerBehaviour::instance.Get();
  return player ? &player->GetGameObject() : nullptr;
}

void TPSCamera::OnPlayerAimActivated() {
  ChangeState(playerAimingState.get());
}
void TPSCamera::OnPlayerAimDeactivated() {
  ChangeState(playerState.get());
}
void TPSCamera::OnPlayerGetInVehicle() {
  ChangeState(vehicleState.get());
}
void TPSCamera::OnPlayerGetOutVehicle() {
  ChangeState(playerState.get());
}
void TPSCamera::OnPlayerDied() {
  ChangeState(noMovementState.get());
}

// Moves the pivot to its standing place plus the crouch offset. The goal comes from the cached
// position and not the current one, so a second crouch can't lower it further.
void TPSCamera::OnPlayerCrouch() {
  if (!pivot) return;
  // Crouch and stand share one id, so each stops the other before it starts and two tweens never
  // pull at the pivot together.
  KillSequence(CrouchSequenceID, false);
  Sequence(Engine::Tweens::MoveLocal(pivot->GetTransform(),
                                     cachedPivotLocalPos + playerCameraSettings.crouchPivotPositionOffset,
                                     0.6f)
               .SetEase(Engine::Ease::InSine))
      .SetId(CrouchSequenceID);
}

// Starts from wherever the pivot is, so standing up halfway through a crouch rises from there
// without a jump.
void TPSCamera::OnPlayerStand() {
  if (!pivot) return;
  KillSequence(CrouchSequenceID, false);
  Sequence(Engine::Tweens::MoveLocal(pivot->GetTransform(), cachedPivotLocalPos, 0.6f)
               .SetEase(Engine::Ease::InSine))
      .SetId(CrouchSequenceID);
}

// The shake rolls the camera's own transform, while the deviation turns the rig and the pivot. The
// shake springs back; the deviation moves the aim and stays until the player corrects it.
void TPSCamera::OnPlayerFire() {
  PlayerBehaviour* player = PlayerBehaviour::instance.Get();
  PlayerWeapon* weapon = player ? player->CurrentWeaponBehaviour() : nullptr;
  if (!weapon) return;
  FireCameraShake(*weapon);
  FireCameraDeviation(*weapon);
}

void TPSCamera::FireCameraShake(const PlayerWeapon& weapon) {
  // A shot during a running shake adds no second one, so rolls don't pile up in quick fire. Its
  // deviation still applies.
  if (ContainsSequence(FireShakeSequenceID) || !cameraTransform) return;
  const int draw = Engine::Random::Range(0, 100);
  const float roll = draw > 50 ? weapon.CameraShakeForce : -weapon.CameraShakeForce;
  // Half the time goes into the roll and half into the way back, so a ShootFrequency of 0.2 gives
  // two moves of 0.1 s.
  const float half = weapon.ShootFrequency * 0.5f;
  Engine::Transform& cam = cameraTransform->GetTransform();
  Sequence(Engine::Tweens::RotateLocal(cam, Vec3(0, 0, roll), half).SetEase(Engine::Ease::OutSine),
           Engine::Tweens::RotateLocal(cam, Vec3(0, 0, 0), half).SetEase(Engine::Ease::InSine))
      .SetId(FireShakeSequenceID);
}

// Kicks the view through the current state's own methods, because each state keeps the pitch it is
// heading for. Turning the pivot's transform directly would be undone as the next RotatePivot
// eased back to the stored angle. Driving and dead states take no kick.
void TPSCamera::FireCameraDeviation(const PlayerWeapon& weapon) {
  const float pitchKick = Engine::Random::Range(weapon.MinDeviationAlongY, weapon.MaxDeviationAlongY);
  const float yawKick = Engine::Random::Range(-weapon.DeviationAlongX, weapon.DeviationAlongX);
  if (currentState == playerState.get()) {
    playerState->RotateCameraRig(yawKick);
    playerState->RotatePlayerPivot(pitchKick);
    // Turns the body along with the kick now, not at the next LateUpdate.
    UpdatePlayerRotation();
  } else if (currentState == playerAimingState.get()) {
    playerAimingState->RotateCameraRig(yawKick);
    playerAimingState->RotatePlayerPivot(pitchKick);
    UpdatePlayerRotation();
  }
}

// --- Steps shared on foot and aiming ---------------------------------------------------------------

void TPSCamera::UpdateCameraRigPosition() {
  if (Engine::GameObject* t = Target()) GetTransform().SetPosition(t->GetTransform().Position());
}

// Applies the yaw directly, with no smoothing and no limit, unlike the pitch in RotatePivot.
void TPSCamera::RotateRig(float delta) {
  GetTransform().Rotate(Engine::Vec3s::Up, delta, Engine::Space::Self);
}

// The caller's pivotRotation holds the pitch wanted, and the pivot's transform follows it
// smoothly. The angle must therefore live in the state between frames and can't be read back from
// the transform.
void TPSCamera::RotatePivot(Vec3& pivotRotation, float delta) {
  const PlayerBehaviour* player = PlayerBehaviour::instance.Get();
  const bool crouching = player && player->IsCrouching();
  const float minAngle = crouching ? playerCameraSettings.crouchMinAngle : playerCameraSettings.standMinAngle;
  const float maxAngle = crouching ? playerCameraSettings.crouchMaxAngle : playerCameraSettings.standMaxAngle;
  // A positive delta looks up, since pitch falls as the view rises: 10 with a delta of 4 becomes
  // 6. The clamp runs even when delta is 0, so going into a crouch with tighter limits brings the
  // view back into range without input.
  pivotRotation.x = Clamp(pivotRotation.x - delta, minAngle, maxAngle);
  pivotRotation.z = 0;
  Engine::Transform& p = pivot->GetTransform();
  // Covers a share of the remaining angle each frame: at 60 frames a second, 14/60 or about 23
  // percent.
  p.SetLocalRotation(Engine::Math::Slerp(p.LocalRotation(), Engine::Math::Euler(pivotRotation),
                                         Engine::Time::DeltaTime() * 14));
}

// Gives the body the pivot's world yaw and keeps its own pitch and roll. The rig takes only the
// target's position on foot and aiming, so this turn isn't copied back into the view.
void TPSCamera::UpdatePlayerRotation() {
  Engine::GameObject* t = Target();
  if (!t) return;
  Engine::Transform& player = t->GetTransform();
  const Vec3 euler = player.EulerAngles();
  player.SetEulerAngles(Vec3(euler.x, pivot->GetTransform().EulerAngles().y, euler.z));
}

// Keeps the camera on the near side of walls. restPosition is in the container's local space, and
// castLength is how far from the pivot to look. A wall pulls the container in at once, while the
// way back out is eased.
void TPSCamera::CheckWallLayers(Vec3 restPosition, float castLength) {
  Engine::Transform& container = cameraContainer->GetTransform();
  const Vec3 origin = pivot->GetTransform().Position();
  // Casts towards where the container is now, not towards its rest position.
  const Vec3 direction = container.Position() - origin;
  Engine::RaycastHit hit;
  // With the container right on the pivot there is no direction to cast in, so it goes straight to
  // easing back.
  if (Engine::Math::SqrMagnitude(direction) > 0 &&
      Engine::Physics::SphereCast(origin, 0.1f, direction, hit, castLength,
                                  playerCameraSettings.wallLayers)) {
    // A hit at 1.2 on a cast of 3 puts the camera 1.2 from the pivot. The cast uses a sphere and
    // not a thin ray, which leaves some room between lens and wall.
    container.SetPosition(origin + Engine::Math::Normalized(direction) * hit.distance);
  } else {
    container.SetLocalPosition(
        Engine::Math::Lerp(container.LocalPosition(), restPosition, Engine::Time::DeltaTime() * 100));
  }
}

// Closes dt * speed of the gap each frame: at speed 12 and 60 frames a second that is 0.2, so a
// view of 40 heading for 60 goes to 44 first.
void TPSCamera::UpdateFOV(float fieldOfView, float speed) {
  if (Engine::Camera* cam = _camera.Get())
    cam->fieldOfView = Engine::Math::Lerp(cam->fieldOfView, fieldOfView, Engine::Time::DeltaTime() * speed);
}

// --- On foot ---------------------------------------------------------------------------------

namespace {
// Only the pitch is wrapped to a signed angle, because it is the one that gets clamped. A slight
// look upwards read as 350 would otherwise be clamped to the lowest view.
Vec3 WrappedLocalEuler(const Engine::Transform& t) {
  Vec3 e = t.LocalEulerAngles();
  e.x = CustomExtensions::WrapAngle(e.x);
  return e;
}
}  // namespace

void TPSCamera::CameraPlayerState::OnEnter() {
  CustomExtensions::AnulateRotationExceptY(tpsCamera->GetTransform());
  // Takes over the pitch the last state left, so the view carries on from there and doesn't swing
  // back to an older angle.
  if (tpsCamera->pivot) pivotCurrentLocalRotation = WrappedLocalEuler(tpsCamera->pivot->GetTransform());
}

// The order matters: the rig moves and turns first, the body then copies the resulting yaw, and
// the wall check comes after that because it casts from the pivot's new place.
void TPSCamera::CameraPlayerState::OnUpdate() {
  tpsCamera->UpdateCameraRigPosition();
  RotateCameraRig(InputController::HorizontalRotation);
  RotatePlayerPivot(InputController::VerticalRotation);
  tpsCamera->UpdatePlayerRotation();
  // Only the depth of the rest position sets the length of the cast: a rest of (0.5, 0.2, -3)
  // looks 3 behind.
  tpsCamera->CheckWallLayers(cachedContainerLocalPos, std::abs(cachedContainerLocalPos.z));
  // Also brings the lens back from a scope's or a vehicle's field of view, since this state has no
  // tween for it.
  tpsCamera->UpdateFOV(tpsCamera->playerCameraSettings.normalFieldOfView, 12);
}

void TPSCamera::CameraPlayerState::RotateCameraRig(float delta) {
  tpsCamera->RotateRig(delta);
}
void TPSCamera::CameraPlayerState::RotatePlayerPivot(float delta) {
  tpsCamera->RotatePivot(pivotCurrentLocalRotation, delta);
}

// --- Aiming ----------------------------------------------------------------------------------

void TPSCamera::CameraPlayerAimingState::OnEnter() {
  if (tpsCamera->pivot) pivotCurrentLocalRotation = WrappedLocalEuler(tpsCamera->pivot->GetTransform());
  PlayerBehaviour* player = PlayerBehaviour::instance.Get();
  PlayerWeapon* weapon = player ? player->CurrentWeaponBehaviour() : nullptr;
  // Without a weapon there is nothing to move or zoom to, but aiming still works: OnUpdate then
  // uses the on-foot rest position.
  if (!weapon) return;
  if (Engine::GameObject* scope = weapon->ScopeSettings.CameraPosition.Get();
      scope && tpsCamera->cameraContainer) {
    // The scope's local position is used as the container's local position, with no conversion
    // between their parents.
    tpsCamera
        ->Sequence(Engine::Tweens::MoveLocal(tpsCamera->cameraContainer->GetTransform(),
                                             scope->GetTransform().LocalPosition(), 0.1f)
                       .SetEase(Engine::Ease::OutSine))
        .SetId(StartMovementSequence);
  }
  if (Engine::Camera* cam = tpsCamera->_camera.Get()) {
    // The tween can outlive the camera, so it holds a handle and checks it on each read and write.
    Engine::Handle<Engine::Camera> handle(cam);
    tpsCamera
        ->Sequence(Engine::Tweens::To([handle] { return handle ? handle->fieldOfView : 60.0f; },
                                      [handle](float v) {
                                        if (Engine::Camera* c = handle.Get()) c->fieldOfView = v;
                                      },
                                      weapon->ScopeSettings.FieldOfView, 0.1f)
                       .SetTarget(cam)
                       .SetEase(Engine::Ease::OutSine))
        .SetId(StartMovementSequence);
  }
}

// Left running, the field of view tween would pull against UpdateFOV in the state that follows.
void TPSCamera::CameraPlayerAimingState::OnExit() {
  // Kills both (position and field of view) where they stand.
  tpsCamera->KillSequence(StartMovementSequence, false);
}

// The same order as on foot, but with no UpdateFOV: the tween started in OnEnter has set the
// scope's field of view, and easing here would fight it.
void TPSCamera::CameraPlayerAimingState::OnUpdate() {
  tpsCamera->UpdateCameraRigPosition();
  RotateCameraRig(InputController::HorizontalRotation);
  RotatePlayerPivot(InputController::VerticalRotation);
  tpsCamera->UpdatePlayerRotation();
  // Looked up every frame, so changing weapons while aiming moves the rest position to the new
  // scope.
  Engine::GameObject* scope = ScopeCameraPosition();
  const Vec3 rest =
      scope ? scope->GetTransform().LocalPosition() : tpsCamera->playerState->cachedContainerLocalPos;
  tpsCamera->CheckWallLayers(rest, std::abs(rest.z));
}

void TPSCamera::CameraPlayerAimingState::RotateCameraRig(float delta) {
  tpsCamera->RotateRig(delta);
}
void TPSCamera::CameraPlayerAimingState::RotatePlayerPivot(float delta) {
  tpsCamera->RotatePivot(pivotCurrentLocalRotation, delta);
}

// --- Driving ---------------------------------------------------------------------------------

void TPSCamera::CameraVehicleState::OnEnter() {
  PlayerBehaviour* player = PlayerBehaviour::instance.Get();
  // Can be empty. The rig then stays where it is, while the pivot and the wall check still run.
  vehicle = player ? player->DrivingVehicle() : nullptr;
  Engine::Transform& pivotT = tpsCamera->pivot->GetTransform();
  Engine::Transform& container = tpsCamera->cameraContainer->GetTransform();
  // Must be read before the pivot is centred below. OnExit puts it back.
  cachedPivotLocalPos = pivotT.LocalPosition();
  nonTouchTime = tpsCamera->vehicleCameraSettings.minTouchTime;  // start returning behind the car at once

  // Move the rig onto the car without moving the picture.
  const Vec3 containerWorld = container.Position();
  // Both world poses are saved before the rig moves, since moving the rig carries the pivot and
  // the container along.
  const Engine::Quat pivotWorld = pivotT.Rotation();
  if (Engine::GameObject* car = vehicle.Get())
    tpsCamera->GetTransform().SetPositionAndRotation(car->GetTransform().Position(),
                                                     car->GetTransform().Rotation());
  // The pivot now turns about the car's origin. Its world rotation is restored next and the
  // container last, because each change to the pivot moves the container again.
  pivotT.SetLocalPosition(Vec3(0, 0, 0));
  pivotT.SetRotation(pivotWorld);
  container.SetPosition(containerWorld);

  const Vec3 local = WrappedLocalEuler(pivotT);
  // From here the angles are relative to the car, which the rig now matches. Roll is dropped.
  currentPivotRotation = Vec3(local.x, local.y, 0);
}

// Only the position is restored. The rotation stays for the next state's OnEnter to pick up.
void TPSCamera::CameraVehicleState::OnExit() {
  if (tpsCamera->pivot) tpsCamera->pivot->GetTransform().SetLocalPosition(cachedPivotLocalPos);
}

// The idle time is updated first because it decides how the pivot turns, and the wall check needs
// the pivot's new direction. The field of view eases at 2 against 12 on foot, so getting in widens
// or narrows the view gently.
void TPSCamera::CameraVehicleState::OnUpdate() {
  UpdateTouchTime();
  RotateVehiclePivot();
  CheckWallVehicle();
  tpsCamera->UpdateFOV(tpsCamera->vehicleCameraSettings.fieldOfView, 2);
}

// Counts the seconds since the player last turned the view. Any input on either axis starts the
// count again.
void TPSCamera::CameraVehicleState::UpdateTouchTime() {
  if (InputController::HorizontalRotation != 0 || InputController::VerticalRotation != 0)
    nonTouchTime = 0;
  else
    nonTouchTime += Engine::Time::DeltaTime();
}

void TPSCamera::CameraVehicleState::RotateVehiclePivot() {
  const VehicleCameraSettings& s = tpsCamera->vehicleCameraSettings;
  // The rig copies the car's rotation as well as its position, so a pivot held still turns with
  // the car.
  if (Engine::GameObject* car = vehicle.Get())
    tpsCamera->GetTransform().SetPositionAndRotation(car->GetTransform().Position(),
                                                     car->GetTransform().Rotation());
  Engine::Transform& pivotT = tpsCamera->pivot->GetTransform();
  const float dt = Engine::Time::DeltaTime();
  // With a minTouchTime of 0 this holds on every frame, so the view always returns and the manual
  // look below is never used.
  if (nonTouchTime >= s.minTouchTime) {
    pivotT.SetLocalRotation(
        Engine::Math::Lerp(pivotT.LocalRotation(), Engine::Math::Euler(s.normalVehiclePitch, 0, 0), dt * 8));
    // Read back in 0..360; kept signed so the clamp below sees a look upwards as negative, not as
    // a pitch near 360 that it would clamp to the lowest view.
    currentPivotRotation = WrappedLocalEuler(pivotT);
  } else {
    // Yaw has no limit, so the player can look all the way round the car. Only the pitch is
    // clamped.
    currentPivotRotation.y += InputController::HorizontalRotation;
    currentPivotRotation.x = Clamp(currentPivotRotation.x - InputController::VerticalRotation,
                                   s.vehiclePitchMinMax.x, s.vehiclePitchMinMax.y);
    currentPivotRotation.z = 0;
    // The factor of 800 against 8 above makes the manual look follow the input far faster than the
    // view drifts back.
    pivotT.SetLocalRotation(
        Engine::Math::Lerp(pivotT.LocalRotation(), Engine::Math::Euler(currentPivotRotation), dt * 800));
  }
}

// Places the container straight behind the pivot's view at distanceToVehicle, or nearer when a
// wall is in between. The direction comes from the pivot itself, so where the container was last
// frame doesn't affect the cast.
void TPSCamera::CameraVehicleState::CheckWallVehicle() {
  const VehicleCameraSettings& s = tpsCamera->vehicleCameraSettings;
  Engine::Transform& pivotT = tpsCamera->pivot->GetTransform();
  Engine::Transform& container = tpsCamera->cameraContainer->GetTransform();
  const Vec3 origin = pivotT.Position();
  const Vec3 offset = -pivotT.Forward() * s.distanceToVehicle;
  const float length = Engine::Math::Magnitude(offset);
  Engine::RaycastHit hit;
  // A distance of 0 skips the cast, and the container then eases onto the pivot itself.
  if (length > 0 && Engine::Physics::SphereCast(origin, 0.1f, offset, hit, length, s.wallLayers)) {
    container.SetPosition(origin + Engine::Math::Normalized(offset) * hit.distance);
  } else {
    // Eased at 14, so the camera glides back out once the wall is gone, while a hit above moves it
    // in at once.
    container.SetPosition(
        Engine::Math::Lerp(container.Position(), origin + offset, Engine::Time::DeltaTime() * 14));
  }
}

}  // namespace Gunward
