// PlayerWeapon: one carried weapon's magazine and reserve, shot cadence, muzzle effects, camera kick
// figures and first-person scope placement; it spawns the bullets.
#pragma once

#include "core/base.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

#include <string>
#include <vector>

namespace Engine {
class AudioSource;
class MeshRenderer;
class ParticleSystem;
}  // namespace Engine

namespace Gunward {

// How a weapon aims.
struct WeaponScopeSettings {
  bool IsAimingAvailable = true;
  float FieldOfView = 50;                             // camera field of view while aiming, degrees
  Engine::Vec3 PlayerSpineRotation{0, 0, 0};          // spine correction while aiming, Euler degrees
  Engine::Handle<Engine::GameObject> CameraPosition;  // camera placement while aiming
  bool IsFPS = true;                                  // first-person scope: the weapon moves to the eye
  Engine::Vec3 WeaponRotationShooting{-3, 0, 0};      // local kick per shot while scoped, degrees
  Engine::Handle<Engine::GameObject> Hands;           // first-person hands shown while scoped
  Engine::Handle<Engine::GameObject> WeaponParent;    // parent of the weapon while scoped
  Engine::Handle<Engine::GameObject> WeaponLocalPositionRotation;  // placement while scoped
};

class PlayerWeapon : public Norvik::Core::Base {
 public:
  std::string BulletTemplate;                         // bullet object template (carries a PlayerBullet)
  Engine::Handle<Engine::GameObject> BulletPosition;  // the muzzle
  int MagCapacity = 30;
  int BulletsInMag = 30;
  int BulletsAmount = 30;           // reserve outside the magazine
  float ShootFrequency = 0.14f;     // seconds of game time between shots
  float MinDeviationAlongY = 0.1f;  // camera pitch kick range per shot, degrees
  float MaxDeviationAlongY = 0.3f;
  float DeviationAlongX = 0.1f;  // camera yaw kick half-range per shot, degrees
  float CameraShakeForce = 3;    // camera roll shake per shot, degrees
  Engine::Handle<Engine::AudioSource> FireSound;
  Engine::Handle<Engine::AudioSource> IdleSound;  // empty-weapon click
  Engine::Handle<Engine::ParticleSystem> FireParticleSystem;
  Engine::Handle<Engine::GameObject> LeftHandIk;  // where the left hand holds the weapon
  WeaponScopeSettings ScopeSettings;
  // A lock marker: while it is active the weapon is carried but not owned, so the weapon choice shows
  // it locked and it is never drawn (the level's loadout switches it from the store at start).
  Engine::Handle<Engine::GameObject> LockMarker;

  // Fraction of the remaining scope kick taken back per frame.
  static constexpr float BackSpeed = 0.1f;
  // Seconds before a weapon that could not shoot may try again.
  static constexpr float EmptyRetryDelay = 0.4f;

  // Ready to shoot; a shot timer that has run out by this frame's game time counts as ended even if
  // its routine (which runs after the frame's requests) has not yet.
  bool CanShoot() const { return (_canShoot || ShotTimerDue()) && BulletsInMag > 0; }
  bool CanReload() const { return _canReload && BulletsInMag != MagCapacity && BulletsAmount > 0; }
  bool IsReloading() const { return _isReloading; }
  bool IsScoping() const { return _isScoping; }
  bool IsLocked() const {
    const Engine::GameObject* marker = LockMarker.Get();
    return marker && marker->ActiveSelf();
  }

  // Shoots towards a world point (the zero vector sends the bullet straight up).
  void Fire(Engine::Vec3 positionWhereToFire);
  void Reload();
  // Moves min(room in the magazine, reserve) rounds from the reserve into the magazine.
  void ReloadFinished();
  // A first-person scope puts the weapon at the eye and hides its model: the view is the scope's own
  // lens (the scope overlay), and the tube right under the camera would only block the bottom of it.
  void ScopeActive();
  // Puts the weapon back where UpdateParent recorded it and shows the model hidden by ScopeActive.
  void ScopeDisactivate();
  // Records the current parent and local placement as where the weapon hangs when not scoped.
  void UpdateParent();
  // The player's aim point.
  Engine::Vec3 GetCollisionPoint() const;
  // End of the shot timer: shooting is allowed again unless a reload runs.
  void CanShootNow();
  // Applies the settings invariants (counts and ranges not negative, magazine within capacity).
  void ValidateSettings();

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Engine::Routine KickReturn();
  // Starts the shot timer: CanShootNow after delay seconds of game time.
  void StartShotTimer(float delay);
  // The running shot timer has reached its end in this frame's game time (and no reload holds it).
  bool ShotTimerDue() const;
  // Ends a due shot timer now.
  void CatchUpShotTimer();

  Engine::Handle<Engine::GameObject> _startParent;
  Engine::Vec3 _startLocalPosition{0, 0, 0};
  Engine::Vec3 _startLocalRotation{0, 0, 0};
  bool _canShoot = true;
  bool _canReload = true;
  bool _isReloading = false;
  bool _isScoping = false;
  bool _placementRecorded = false;
  Engine::Vec3 _emptyFireVector{-90, 0, 0};
  std::vector<Engine::Handle<Engine::MeshRenderer>> _hiddenWhileScoped;  // shown again on unscoping
  Engine::RoutineHandle shotTimer_;
  double shotReadyAt_ = 0;  // game time at which the running shot timer ends
  Engine::RoutineHandle kickRoutine_;
};

}  // namespace Gunward
