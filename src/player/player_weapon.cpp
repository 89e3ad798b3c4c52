// A carried weapon: shots and their cadence, the magazine, the scope placement and its kick.
#include "player/player_weapon.h"

#include "core/object_pools.h"
#include "platform/audio/audio_source.h"
#include "platform/core/templates.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "player/player_behaviour.h"

#include <algorithm>
#include <cmath>

namespace Gunward {

using Engine::Vec3;

void PlayerWeapon::Start() {
  _canShoot = BulletsInMag > 0;
  // A placement already recorded through UpdateParent is kept.
  if (ScopeSettings.IsAimingAvailable && !_placementRecorded) UpdateParent();
}

void PlayerWeapon::OnEnable() {
  // A shot timer is a routine of this object and dies when the weapon is put away; any swap lasts
  // longer than a shot interval, so a weapon drawn again (and not mid-reload) is ready.
  if (_canReload && !_isReloading) _canShoot = true;
}

void PlayerWeapon::OnDisable() {
  Base::OnDisable();
}

// Upper bounds are settled first because the clamps below rely on them: a capacity of -5 becomes
// 0, and the magazine is then cut to 0 as well.
void PlayerWeapon::ValidateSettings() {
  MagCapacity = std::max(MagCapacity, 0);
  BulletsInMag = std::clamp(BulletsInMag, 0, MagCapacity);
  BulletsAmount = std::max(BulletsAmount, 0);
  ShootFrequency = std::max(ShootFrequency, 0.0f);
  MaxDeviationAlongY = std::max(MaxDeviationAlongY, 0.0f);
  MinDeviationAlongY = std::clamp(MinDeviationAlongY, 0.0f, MaxDeviationAlongY);
}

// The placement is stored relative to the parent, with an empty handle for a weapon at the scene
// root; ScopeDisactivate needs both parts to put it back.
void PlayerWeapon::UpdateParent() {
  Engine::Transform& t = GetTransform();
  _startParent = t.Parent() ? &t.Parent()->GetGameObject() : nullptr;
  _startLocalPosition = t.LocalPosition();
  _startLocalRotation = t.LocalEulerAngles();
  _placementRecorded = true;
}

// Without a player this gives the zero vector, which Fire treats as having no target.
Vec3 PlayerWeapon::GetCollisionPoint() const {
  PlayerBehaviour* player = PlayerBehaviour::GetInstance();
  return player ? player->FirePoint() : Vec3(0, 0, 0);
}

void PlayerWeapon::CanShootNow() {
  if (_canReload) _canShoot = true;
}

namespace {
// Frame times add up in single precision; a timer that ends within this of the frame's time is due.
constexpr double TimerSlack = 1e-4;
}  // namespace

// Stopping the old routine keeps one timer at a time. The end time is stored beside it so that
// ShotTimerDue can answer before the routine has run.
void PlayerWeapon::StartShotTimer(float delay) {
  shotTimer_.Stop();
  shotReadyAt_ = Engine::Time::GameTimeAsDouble() + delay;
  shotTimer_ = DelayAction(delay, [this] { CanShootNow(); });
}

bool PlayerWeapon::ShotTimerDue() const {
  // With the timer due at 10.14, a frame at 10.13995 already counts. The running check matters
  // because shotReadyAt_ keeps its old value after the timer ends.
  return _canReload && shotTimer_.IsRunning() &&
         Engine::Time::GameTimeAsDouble() + TimerSlack >= shotReadyAt_;
}

void PlayerWeapon::CatchUpShotTimer() {
  if (!ShotTimerDue()) return;
  shotTimer_.Stop();
  CanShootNow();
}

void PlayerWeapon::Fire(Vec3 positionWhereToFire) {
  // CanShoot may already have said yes on the strength of a due timer; without this, _canShoot
  // would still be false and the shot would end as an empty click.
  CatchUpShotTimer();
  // A call made too early also lands here, and its retry delay replaces whatever was left of the
  // shot timer.
  if (!_canShoot || BulletsInMag < 1) {
    _canShoot = false;
    StartShotTimer(EmptyRetryDelay);
    if (auto* idle = IdleSound.Get()) {
      idle->Stop();
      idle->Play();
    }
    return;
  }
  if (_isScoping) {
    if (auto* rest = ScopeSettings.WeaponLocalPositionRotation.Get()) {
      // The kick is added to the resting rotation, not the current one, so rapid shots don't
      // climb: each starts again from the same offset.
      GetTransform().SetLocalEulerAngles(rest->GetTransform().LocalEulerAngles() +
                                         ScopeSettings.WeaponRotationShooting);
      kickRoutine_.Stop();
      kickRoutine_ = StartCoroutine(KickReturn());
    }
  }
  _canShoot = false;
  StartShotTimer(ShootFrequency);
  // PlayerBehaviour::Fire reads this count right after the call and requests a reload at zero.
  BulletsInMag -= 1;
  if (auto* sound = FireSound.Get()) {
    sound->Stop();
    sound->Play();
  }
  if (auto* flash = FireParticleSystem.Get()) {
    flash->Stop(true);
    flash->Play();
  }
  Engine::GameObject* muzzle = BulletPosition.Get();
  // Without a muzzle object the weapon itself is turned and serves as the spawn point.
  Engine::Transform& spawn = muzzle ? muzzle->GetTransform() : GetTransform();
  if (positionWhereToFire != Vec3(0, 0, 0))
    spawn.LookAt(positionWhereToFire);
  else
    spawn.SetEulerAngles(_emptyFireVector);
  if (!BulletTemplate.empty())
    Norvik::Pool::ObjectPools::Spawn(BulletTemplate, spawn.Position(), spawn.Rotation());
}

// Each frame takes back a tenth of the remaining kick, so 3 degrees become 2.7, then 2.43, and
// about 61 frames bring it within the 0.005 limit. The pace follows frames, not seconds. Leaving
// the scope ends the loop, so it doesn't disturb the placement ScopeDisactivate restores.
Engine::Routine PlayerWeapon::KickReturn() {
  while (_isScoping) {
    Engine::GameObject* restObject = ScopeSettings.WeaponLocalPositionRotation.Get();
    if (!restObject) co_return;
    Engine::Transform& rest = restObject->GetTransform();
    Engine::Transform& t = GetTransform();
    // DeltaAngle takes the short way round, so 359 to 1 counts as 2 degrees, not 358.
    const float dx = Engine::Math::DeltaAngle(t.LocalEulerAngles().x, rest.LocalEulerAngles().x);
    if (std::fabs(dx) <= 0.005f) {
      t.SetLocalEulerAngles(rest.LocalEulerAngles());
      co_return;
    }
    t.SetLocalRotation(Engine::Math::Slerp(t.LocalRotation(), rest.LocalRotation(), BackSpeed));
    co_await Engine::NextFrame{};
  }
}

void PlayerWeapon::Reload() {
  _isReloading = true;
  _canShoot = false;
  // While this is false, neither a shot timer running out nor OnEnable can make the weapon ready;
  // ReloadFinished lifts it.
  _canReload = false;
}

void PlayerWeapon::ReloadFinished() {
  // With 12 of 30 in the magazine and 10 in reserve, 18 would fit but 10 move, leaving 22 and 0.
  // The outer max stops an overfull magazine from handing rounds back.
  const int n = std::max(0, std::min(MagCapacity - BulletsInMag, BulletsAmount));
  _canShoot = true;
  _canReload = true;
  _isReloading = false;
  BulletsInMag += n;
  BulletsAmount -= n;
}

void PlayerWeapon::ScopeActive() {
  // Weapons that aim without a first-person scope stop here, so IsScoping stays false for them
  // even while the player aims.
  if (!ScopeSettings.IsAimingAvailable || !ScopeSettings.IsFPS) return;
  Engine::Transform& t = GetTransform();
  // The parent is set first because the placement below is relative to it.
  if (auto* parent = ScopeSettings.WeaponParent.Get()) t.SetParent(&parent->GetTransform(), false);
  if (auto* rest = ScopeSettings.WeaponLocalPositionRotation.Get()) {
    t.SetLocalPosition(rest->GetTransform().LocalPosition());
    t.SetLocalRotation(rest->GetTransform().LocalRotation());
  }
  if (auto* hands = ScopeSettings.Hands.Get()) hands->SetActive(true);
  // Only the parts drawn now are hidden, so unscoping never shows a part the weapon keeps hidden.
  std::vector<Engine::MeshRenderer*> parts;
  GetGameObject().GetComponentsInChildren(parts);
  for (Engine::MeshRenderer* part : parts) {
    if (!part->Enabled() || !part->GetGameObject().ActiveInHierarchy()) continue;
    part->SetEnabled(false);
    _hiddenWhileScoped.emplace_back(part);
  }
  _isScoping = true;
}

void PlayerWeapon::ScopeDisactivate() {
  if (!ScopeSettings.IsAimingAvailable || !ScopeSettings.IsFPS) return;
  Engine::Transform& t = GetTransform();
  Engine::GameObject* parent = _startParent.Get();
  t.SetParent(parent ? &parent->GetTransform() : nullptr, false);
  t.SetLocalPosition(_startLocalPosition);
  t.SetLocalEulerAngles(_startLocalRotation);
  if (auto* hands = ScopeSettings.Hands.Get()) hands->SetActive(false);
  for (const auto& part : _hiddenWhileScoped)
    if (Engine::MeshRenderer* renderer = part.Get()) renderer->SetEnabled(true);
  // Emptied so that the next unscoping shows only the parts hidden by its own scoping.
  _hiddenWhileScoped.clear();
  _isScoping = false;
}

}  // namespace Gunward
