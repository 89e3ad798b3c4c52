// TPSCamera: the player's third-person camera rig. It follows the player, turns with the rotation
// input, keeps the player's body facing where it looks, zooms through the weapon's scope, orbits
// the car while driving, pulls in front of walls, lowers with a crouch and kicks on every shot. Its
// behaviour is a small state machine switched only by game events.
//
// The rig is a chain: the rig object (yaw, placed on the player or the car) → pivot (pitch; its
// local position is the look-at point above the player) → camera container (its local position is
// the camera offset; negative z is the follow distance) → camera (rolled by the fire shake).
#pragma once

#include "core/base.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

#include <memory>
#include <vector>

namespace Engine {
class Camera;
class MeshRenderer;
class SkinnedMeshRenderer;
}  // namespace Engine

namespace Gunward {

class PlayerWeapon;

struct PlayerCameraSettings {
  uint32_t wallLayers = 1;       // what counts as a wall on foot (the default layer)
  float normalFieldOfView = 60;  // degrees, on foot when not aiming
  float standMinAngle = -30;     // lowest pitch standing, degrees (negative looks up)
  float standMaxAngle = 70;      // highest pitch standing (positive looks down)
  float crouchMinAngle = -30;
  float crouchMaxAngle = 55;
  Engine::Vec3 crouchPivotPositionOffset{0, -0.4f, 0};  // added to the standing pivot while crouched

  // Clamps the values into their ranges (field of view 1..179, angles -90..90, min <= max).
  void Validate();
};

struct VehicleCameraSettings {
  float fieldOfView = 60;                    // degrees, while driving
  float distanceToVehicle = 8;               // metres behind the pivot
  float normalVehiclePitch = 15;             // degrees; where the camera returns when left alone
  Engine::Vec2 vehiclePitchMinMax{-15, 45};  // pitch range under the player's control, degrees
  float minTouchTime = 1.5f;                 // seconds without rotation input before returning
  uint32_t wallLayers = 1;

  // Clamps: distance and time not negative, max in -90..90, min in -90..max, normal in min..max.
  void Validate();
};

class TPSCamera : public Norvik::Core::Base {
 public:
  // Per-object settings.
  Engine::Handle<Engine::GameObject> target;  // the player's object (the live player when empty)
  Engine::Handle<Engine::GameObject> pivot;
  Engine::Handle<Engine::GameObject> cameraContainer;
  Engine::Handle<Engine::GameObject> cameraTransform;
  PlayerCameraSettings playerCameraSettings;
  VehicleCameraSettings vehicleCameraSettings;

  static constexpr const char* CrouchSequenceID = "crouch";
  static constexpr const char* FireShakeSequenceID = "fireSh";

  class CameraState {
   public:
    explicit CameraState(TPSCamera* owner) : tpsCamera(owner) {}
    virtual ~CameraState() = default;
    virtual void OnEnter() {}
    virtual void OnExit() {}
    virtual void OnUpdate() {}

   protected:
    TPSCamera* tpsCamera;  // the owning rig, which owns this state
  };

  class CameraPlayerState : public CameraState {
   public:
    CameraPlayerState(TPSCamera* owner, Engine::Vec3 containerLocalPos)
        : CameraState(owner), cachedContainerLocalPos(containerLocalPos) {}
    void OnEnter() override;
    void OnUpdate() override;
    void RotateCameraRig(float delta);
    void RotatePlayerPivot(float delta);

    Engine::Vec3 pivotCurrentLocalRotation{0, 0, 0};  // the pivot's target local Euler angles
    Engine::Vec3 cachedContainerLocalPos;             // the container's rest offset
  };

  class CameraPlayerAimingState : public CameraState {
   public:
    using CameraState::CameraState;
    static constexpr const char* StartMovementSequence = "aimS";
    void OnEnter() override;
    void OnExit() override;
    void OnUpdate() override;
    void RotateCameraRig(float delta);
    void RotatePlayerPivot(float delta);

    Engine::Vec3 pivotCurrentLocalRotation{0, 0, 0};
  };

  class CameraVehicleState : public CameraState {
   public:
    using CameraState::CameraState;
    void OnEnter() override;
    void OnExit() override;
    void OnUpdate() override;

    Engine::Handle<Engine::GameObject> vehicle;
    Engine::Vec3 currentPivotRotation{0, 0, 0};  // degrees; x kept signed (-180..180)
    Engine::Vec3 cachedPivotLocalPos{0, 0, 0};
    float nonTouchTime = 0;  // seconds since the last rotation input

   private:
    void UpdateTouchTime();
    void RotateVehiclePivot();
    void CheckWallVehicle();
  };

  // After death: the rig stands still.
  class NoMovementState : public CameraState {
   public:
    using CameraState::CameraState;
  };

  void Awake() override;
  void OnDestroy() override;
  // Runs after all other per-frame work, so it sees the player's final position for the frame.
  void LateUpdate() override;

  // Does nothing once in the no-movement state (death is final). Changing to the current state runs
  // its exit and entry again.
  void ChangeState(CameraState* state);

  // Event handlers.
  void OnPlayerAimActivated();
  void OnPlayerAimDeactivated();
  void OnPlayerGetInVehicle();
  void OnPlayerGetOutVehicle();
  void OnPlayerCrouch();
  void OnPlayerStand();
  void OnPlayerFire();
  void OnPlayerDied();

  // Fire feedback with a weapon's figures: a roll shake (one at a time) and a pitch/yaw kick.
  void FireCameraShake(const PlayerWeapon& weapon);
  void FireCameraDeviation(const PlayerWeapon& weapon);

  // How opaque the followed character is drawn: 1 normally, less as a wall pushes the camera in
  // close to the character's back, so it never fills the screen.
  float CharacterFade() const { return characterFade_; }
  // Camera distances from the look-at point over which the character fades (fully opaque beyond
  // fadeFar, at its faintest at fadeNear and closer).
  static constexpr float FadeNear = 0.5f, FadeFar = 1.2f, FadeFaintest = 0.15f;
  // Beyond this many metres from the camera (divided by a scope's zoom, against the unzoomed field
  // of view) characters are posed every other frame.
  static constexpr float HalfRateDistance = 25.0f;
  static constexpr float UnzoomedFieldOfView = 60.0f;

  CameraState* CurrentState() const { return currentState; }
  CameraPlayerState* PlayerState() const { return playerState.get(); }
  CameraPlayerAimingState* PlayerAimingState() const { return playerAimingState.get(); }
  CameraVehicleState* VehicleState() const { return vehicleState.get(); }
  NoMovementState* DeadState() const { return noMovementState.get(); }
  Engine::Camera* GetCamera() const { return _camera.Get(); }

 private:
  // Steps shared by the on-foot and aiming states.
  void UpdateCameraRigPosition();
  void RotateRig(float delta);
  void RotatePivot(Engine::Vec3& pivotRotation, float delta);
  void UpdatePlayerRotation();
  // Pulls the container in front of a wall between it and the pivot, else eases it to restPosition.
  void CheckWallLayers(Engine::Vec3 restPosition, float castLength);
  void UpdateFOV(float fieldOfView, float speed);
  Engine::GameObject* Target() const;

  // Fades the followed character by the camera's distance from the pivot.
  void UpdateCharacterFade();

  Engine::Handle<Engine::Camera> _camera;
  float characterFade_ = 1.0f;
  std::vector<Engine::MeshRenderer*> fadedParts_;
  std::vector<Engine::SkinnedMeshRenderer*> fadedBodies_;
  Engine::Vec3 cachedPivotLocalPos{0, 0, 0};
  std::unique_ptr<CameraPlayerState> playerState;
  std::unique_ptr<CameraPlayerAimingState> playerAimingState;
  std::unique_ptr<CameraVehicleState> vehicleState;
  std::unique_ptr<NoMovementState> noMovementState;
  CameraState* currentState = nullptr;
};

}  // namespace Gunward
