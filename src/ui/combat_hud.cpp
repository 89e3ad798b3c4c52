// The combat HUD's panels: health bar and kit, ammunition, crosshair, hit arrows, headshot banner.
#include "ui/combat_hud.h"

#include "core/events.h"
#include "core/object_pools.h"
#include "enemies/enemy_behaviour.h"
#include "input/input_controller.h"
#include "levels/spawn_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/rect_transform.h"
#include "platform/core/templates.h"
#include "platform/core/time.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"
#include "player/bullets.h"
#include "player/player_behaviour.h"
#include "progress/my_audio_manager.h"
#include "progress/stored_keys.h"
#include "ui/weapon_choose.h"
#include "zombies/zombie_behaviour.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Gunward::UI {

using Norvik::Events;

namespace {

// May yield null, so callers in this file test the pointer before asking it to play a sound.
MyAudioManager* Audio(const char* clip) {
  return MyAudioManager::For(clip);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// PlayerHP

void PlayerHP::Subscribe() {
  // Each subscription here has a twin in Unsubscribe with the same event and handler; add or
  // remove them in pairs.
  Events::SceneLoaded.Subscribe(this, &PlayerHP::Show);
  Events::GamePaused.Subscribe(this, &PlayerHP::Hide);
  Events::GameResumed.Subscribe(this, &PlayerHP::Show);
  Events::PlayerDied.Subscribe(this, &PlayerHP::Hide);
  Events::GameCompletd.Subscribe(this, &PlayerHP::Hide);
  Events::PlayerChangedHP.Subscribe(this, &PlayerHP::OnPlayerChangedHP);
  Events::PlayerBuyHP.Subscribe(this, &PlayerHP::OnPlayerBuyHP);
}

void PlayerHP::Unsubscribe() {
  Events::SceneLoaded.Unsubscribe(this, &PlayerHP::Show);
  Events::GamePaused.Unsubscribe(this, &PlayerHP::Hide);
  Events::GameResumed.Unsubscribe(this, &PlayerHP::Show);
  Events::PlayerDied.Unsubscribe(this, &PlayerHP::Hide);
  Events::GameCompletd.Unsubscribe(this, &PlayerHP::Hide);
  Events::PlayerChangedHP.Unsubscribe(this, &PlayerHP::OnPlayerChangedHP);
  Events::PlayerBuyHP.Unsubscribe(this, &PlayerHP::OnPlayerBuyHP);
}

void PlayerHP::OnStartShowing() {
  // Draws the current health as the panel appears, without waiting for the next PlayerChangedHP.
  RefreshBar();
}

void PlayerHP::RefreshBar() {
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  Engine::Image* bar = healthBar.Get();
  // A missing player or image leaves the bar at its last fill, and a maximum of zero or less stops
  // here before it can become the divisor below.
  if (!p || !bar || p->GetMaxHP() <= 0) return;
  bar->SetFillAmount(p->GetCurrentHP() / p->GetMaxHP());
}

void PlayerHP::OnPlayerChangedHP() {
  RefreshBar();
}

void PlayerHP::OnPlayerBuyHP() {
  // A key never written reads 0, so on a fresh store the button gives just the error sound.
  if (StoredKeys::healthkits.Get() <= 0) {
    if (auto* a = Audio("Error")) a->ErrorSound();
    return;
  }
  if (auto* a = Audio("UI_Next")) a->NextSound();
  if (PlayerBehaviour* p = PlayerBehaviour::GetInstance()) p->FullHP();
  // Redrawn directly, so the bar does not depend on FullHP raising PlayerChangedHP.
  RefreshBar();
  // The check at the top guarantees at least one kit here, so the count goes from 1 to 0 at the
  // lowest and never below.
  StoredKeys::healthkits.Add(-1);
  if (SpawnController* spawn = SpawnController::instance1.Get()) spawn->CriticalDamageHide();
}

// ---------------------------------------------------------------------------------------------
// PlayerBulletsCount

void PlayerBulletsCount::Subscribe() {
  Events::GamePaused.Subscribe(this, &PlayerBulletsCount::Hide);
  // Resuming and leaving a vehicle go through TryShow, because the player may have no weapon in
  // hand at that moment. PlayerShowWeapon binds Show directly. Unlike the other panels here, this
  // one does not subscribe to SceneLoaded.
  Events::GameResumed.Subscribe(this, &PlayerBulletsCount::TryShow);
  Events::PlayerDied.Subscribe(this, &PlayerBulletsCount::Hide);
  Events::GameCompletd.Subscribe(this, &PlayerBulletsCount::Hide);
  Events::PlayerGetInVehicle.Subscribe(this, &PlayerBulletsCount::Hide);
  Events::PlayerGetOutVehicle.Subscribe(this, &PlayerBulletsCount::TryShow);
  Events::PlayerHideWeapon.Subscribe(this, &PlayerBulletsCount::Hide);
  Events::PlayerShowWeapon.Subscribe(this, &PlayerBulletsCount::Show);
  Events::PlayerDropWeapon.Subscribe(this, &PlayerBulletsCount::OnPlayerDropWeapon);
  Events::PlayerReloaded.Subscribe(this, &PlayerBulletsCount::UpdateWeaponCountText);
  Events::PlayerFire.Subscribe(this, &PlayerBulletsCount::UpdateWeaponCountText);
}

void PlayerBulletsCount::Unsubscribe() {
  Events::GamePaused.Unsubscribe(this, &PlayerBulletsCount::Hide);
  Events::GameResumed.Unsubscribe(this, &PlayerBulletsCount::TryShow);
  Events::PlayerDied.Unsubscribe(this, &PlayerBulletsCount::Hide);
  Events::GameCompletd.Unsubscribe(this, &PlayerBulletsCount::Hide);
  Events::PlayerGetInVehicle.Unsubscribe(this, &PlayerBulletsCount::Hide);
  Events::PlayerGetOutVehicle.Unsubscribe(this, &PlayerBulletsCount::TryShow);
  Events::PlayerHideWeapon.Unsubscribe(this, &PlayerBulletsCount::Hide);
  Events::PlayerShowWeapon.Unsubscribe(this, &PlayerBulletsCount::Show);
  Events::PlayerDropWeapon.Unsubscribe(this, &PlayerBulletsCount::OnPlayerDropWeapon);
  Events::PlayerReloaded.Unsubscribe(this, &PlayerBulletsCount::UpdateWeaponCountText);
  Events::PlayerFire.Unsubscribe(this, &PlayerBulletsCount::UpdateWeaponCountText);
}

void PlayerBulletsCount::OnStartShowing() {
  UpdateWeaponCountText();
}

// The event passes the dropped weapon, which is not needed here; this wrapper exists to fit that
// signature around Hide.
void PlayerBulletsCount::OnPlayerDropWeapon(PlayerWeapon*) {
  Hide();
}

void PlayerBulletsCount::TryShow() {
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  // The null test must stay first, since the other two conditions call through the pointer.
  if (!p || p->IsDrivingVehicle() || !p->CurrentWeaponBehaviour()) {
    Hide();
  } else {
    Show();
  }
}

// Runs on every shot and reload as well as on showing, so it compares weapon and counts with what
// was last written before touching the text. Without a weapon the old text and icon stay as they
// are.
void PlayerBulletsCount::UpdateWeaponCountText() {
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  PlayerWeapon* weapon = p ? p->CurrentWeaponBehaviour() : nullptr;
  if (!weapon) return;
  // A new weapon skips the count comparison, so the text is rebuilt even if both weapons hold the
  // same numbers. The remembered pointer starts null, which sends the first call with a weapon
  // down this branch too. It is kept for comparing addresses and is not dereferenced.
  if (weapon != shownWeapon_) {
    shownWeapon_ = weapon;
    if (Engine::Image* icon = weaponIcon.Get()) {
      const Engine::Sprite* sprite =
          weaponIcons ? weaponIcons->GetIconByObjectTag(weapon->GetGameObject().Tag()) : nullptr;
      icon->sprite = sprite;
      // With no icon table or no icon for the weapon's tag, the image turns fully transparent
      // instead of being disabled; the next weapon that has an icon restores it.
      icon->color.a = sprite ? 1.0f : 0.0f;
    }
  } else if (weapon->BulletsAmount == shownReserve_ && weapon->BulletsInMag == shownMagazine_) {
    return;  // nothing changed: the text is not rebuilt
  }
  shownReserve_ = weapon->BulletsAmount;
  shownMagazine_ = weapon->BulletsInMag;
  if (Engine::Text* text = bulletsCountText.Get()) {
    // Two 32-bit numbers take at most 11 characters each, so with the slash and terminator 24
    // bytes are enough. A reserve of 90 and a magazine of 30 give "90/30".
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d/%d", shownReserve_, shownMagazine_);
    text->SetText(buffer);
  }
}

// ---------------------------------------------------------------------------------------------
// PlayerCrosshair

void PlayerCrosshair::Start() {
  _player = PlayerBehaviour::GetInstance();
}

void PlayerCrosshair::Subscribe() {
  Events::SceneLoaded.Subscribe(this, &PlayerCrosshair::Show);
  Events::GamePaused.Subscribe(this, &PlayerCrosshair::Hide);
  Events::GameResumed.Subscribe(this, &PlayerCrosshair::Show);
  Events::PlayerDied.Subscribe(this, &PlayerCrosshair::Hide);
  Events::GameCompletd.Subscribe(this, &PlayerCrosshair::Hide);
  Events::PlayerFire.Subscribe(this, &PlayerCrosshair::OnPlayerFire);
}

void PlayerCrosshair::Unsubscribe() {
  Events::SceneLoaded.Unsubscribe(this, &PlayerCrosshair::Show);
  Events::GamePaused.Unsubscribe(this, &PlayerCrosshair::Hide);
  Events::GameResumed.Unsubscribe(this, &PlayerCrosshair::Show);
  Events::PlayerDied.Unsubscribe(this, &PlayerCrosshair::Hide);
  Events::GameCompletd.Unsubscribe(this, &PlayerCrosshair::Hide);
  Events::PlayerFire.Unsubscribe(this, &PlayerCrosshair::OnPlayerFire);
}

void PlayerCrosshair::OnPlayerFire() {
  // Shots add up until the cap: with the default values and no settling in between, the kick goes
  // 0.2, 0.4, 0.6, 0.8, then stays at 0.9.
  kick_ = std::min(kick_ + fireSpread, maxSpread);
}

void PlayerCrosshair::Update() {
  // The player may not exist yet when Start runs, so the lookup is repeated until the handle
  // resolves.
  if (!_player.Get()) _player = PlayerBehaviour::GetInstance();
  PlayerBehaviour* p = _player.Get();
  if (p && p->IsAlive()) UpdateAim();
}

void PlayerCrosshair::UpdateAim() {
  PlayerBehaviour* p = _player.Get();
  if (!p) return;
  PlayerWeapon* weapon = p->CurrentWeaponBehaviour();
  // A first-person scope replaces the crosshair while aiming; other weapons keep it on screen.
  const bool fpsScope = p->IsAiming() && weapon && weapon->ScopeSettings.IsFPS;
  const bool visible = (showCrosshairWhileRunning || !p->IsRunning()) && !p->IsUnarmedMode() &&
                       !p->IsThrowingGrenade() && !p->IsDrivingVehicle() && !fpsScope;
  Engine::Image* peaceful = peacefulCrosshair.Get();
  Engine::Image* hostile = enemyCrosshair.Get();
  // Leaving early also skips the settling below, so kick and spread hold their values while hidden
  // and resume from there.
  if (!visible) {
    if (peaceful) peaceful->SetEnabled(false);
    if (hostile) hostile->SetEnabled(false);
    return;
  }
  bool onEnemy = false;
  // The object hit may be a child part of a character, so the search climbs to its parents for
  // either enemy type.
  if (Engine::GameObject* hit = p->FireHitObject())
    onEnemy = hit->GetComponentInParent<EnemyBehaviour>() || hit->GetComponentInParent<ZombieBehaviour>();
  if (hostile) hostile->SetEnabled(onEnemy);
  if (peaceful) peaceful->SetEnabled(!onEnemy);

  // The crosshair opens while the player moves (more when running) and with every shot, and closes
  // again over a fraction of a second; aiming keeps it tight.
  const float dt = Engine::Time::DeltaTime();
  // Diagonal input of (1, 1) has length 1.41 and is capped at 1, so moving diagonally opens the
  // crosshair no wider than moving straight.
  const float move =
      std::min(1.0f, std::hypot(InputController::VerticalMovement, InputController::HorizontalMovement));
  // With the defaults, full input while running gives 0.3 + 0.25 = 0.55; aiming reduces that to
  // 0.22.
  float target = move * moveSpread + (p->IsRunning() ? runSpread : 0);
  if (p->IsAiming()) target *= 0.4f;
  // Removes a share of the kick each frame: at 60 frames per second 8/60 = 0.133 of it, so 0.2
  // falls to about 0.173. Capping the share at 1 keeps a frame longer than 0.125 s from
  // overshooting.
  kick_ = std::max(0.0f, kick_ - kick_ * std::min(1.0f, settleRate * dt));
  // Eases toward the capped target by the same share, so the crosshair never jumps: from 0 toward
  // 0.55 the first such frame reaches about 0.073.
  spread_ += (std::min(maxSpread, target + kick_) - spread_) * std::min(1.0f, settleRate * dt);
  const float scale = 1 + spread_;
  // Compared with the scale last applied, not with the previous frame's, so slow drift adds up
  // until it is written. The initial -1 is far from any real scale, which forces the first write.
  if (std::fabs(scale - appliedScale_) < 0.002f) return;
  appliedScale_ = scale;
  // Both images are scaled although one is disabled, so switching between them does not change the
  // size.
  for (Engine::Image* image : {peaceful, hostile})
    if (image) image->GetTransform().SetLocalScale({scale, scale, 1});
}

// ---------------------------------------------------------------------------------------------
// PlayerHitMarker

void PlayerHitMarker::Start() {
  player = PlayerBehaviour::GetInstance();
}

void PlayerHitMarker::Subscribe() {
  Events::SceneLoaded.Subscribe(this, &PlayerHitMarker::Show);
  Events::GamePaused.Subscribe(this, &PlayerHitMarker::Hide);
  Events::GameResumed.Subscribe(this, &PlayerHitMarker::Show);
  Events::PlayerDied.Subscribe(this, &PlayerHitMarker::Hide);
  Events::GameCompletd.Subscribe(this, &PlayerHitMarker::Hide);
  Events::PlayerBulletHit.Subscribe(this, &PlayerHitMarker::OnPlayerBulletHit);
  Events::PlayerZombieHit.Subscribe(this, &PlayerHitMarker::OnPlayerZombieHit);
}

void PlayerHitMarker::Unsubscribe() {
  Events::SceneLoaded.Unsubscribe(this, &PlayerHitMarker::Show);
  Events::GamePaused.Unsubscribe(this, &PlayerHitMarker::Hide);
  Events::GameResumed.Unsubscribe(this, &PlayerHitMarker::Show);
  Events::PlayerDied.Unsubscribe(this, &PlayerHitMarker::Hide);
  Events::GameCompletd.Unsubscribe(this, &PlayerHitMarker::Hide);
  Events::PlayerBulletHit.Unsubscribe(this, &PlayerHitMarker::OnPlayerBulletHit);
  Events::PlayerZombieHit.Unsubscribe(this, &PlayerHitMarker::OnPlayerZombieHit);
}

void PlayerHitMarker::OnPlayerBulletHit(EnemyBullet* bullet) {
  if (!bullet) return;
  // A bullet without a known shooter gives no direction to point in, so no arrow appears.
  if (Engine::GameObject* shooter = bullet->MasterOfBullet())
    CreateHitMarkerObject(shooter->GetTransform().Position());
}

void PlayerHitMarker::OnPlayerZombieHit(ZombieBehaviour* zombie) {
  if (zombie) CreateHitMarkerObject(zombie->GetTransform().Position());
}

Engine::GameObject* PlayerHitMarker::CreateHitMarkerObject(Engine::Vec3 enemyPos) {
  if (!player.Get()) player = PlayerBehaviour::GetInstance();
  PlayerBehaviour* p = player.Get();
  if (!p || hitMarkerTemplate.empty()) return nullptr;
  // In the player's own frame x is right and z is ahead, so the result already accounts for which
  // way the player faces.
  const Engine::Vec3 local = p->GetTransform().InverseTransformPoint(enemyPos);
  // Angle from straight ahead, positive to the right; height is ignored. An attacker at local (5,
  // 0, 0) gives a quarter turn, applied below as -90 degrees. The direction is fixed at creation
  // and does not follow later turns.
  const float angle = std::atan2(local.x, local.z);
  Engine::GameObject* marker =
      Norvik::Pool::ObjectPools::Spawn(hitMarkerTemplate, {}, Engine::Quat{1, 0, 0, 0}, &GetTransform());
  if (!marker) return nullptr;
  marker->GetTransform().SetLocalPosition({0, 0, 0});
  if (Engine::RectTransform* rect = marker->GetRectTransform()) rect->SetAnchoredPosition({0, 0});
  // Screen rotation about the view axis: its up points toward the attacker (ahead up, right right).
  marker->GetTransform().SetRotation(Engine::Math::Euler(0, 0, -angle * 57.29578f));
  // The marker goes back to the pool after this delay, so a caller must not hold on to the
  // returned pointer beyond it.
  Norvik::Pool::ObjectPools::Release(marker, MarkerLifetime);
  return marker;
}

void HitMarkerFade::Update() {
  age_ += Engine::Time::DeltaTime();
  // The lower bound on lifetime prevents a division by zero, and the clamp keeps alpha from going
  // negative if the marker outlives it. With a lifetime of 1 s, an age of 0.75 s gives alpha 0.5.
  const float t = std::clamp(age_ / std::max(lifetime, 0.01f), 0.0f, 1.0f);
  // Full strength for the first half, then fading out.
  const float alpha = t < 0.5f ? 1.0f : 1.0f - (t - 0.5f) * 2;
  if (auto* image = GetGameObject().GetComponentInChildren<Engine::Image>()) image->color.a = alpha;
}

// ---------------------------------------------------------------------------------------------
// EnemyHeadshot

void EnemyHeadshot::Subscribe() {
  // The panel is shown from scene load and stays so; the banner's visibility comes from the fade
  // of its pieces. Soldier and zombie headshots share one handler.
  Events::SceneLoaded.Subscribe(this, &EnemyHeadshot::Show);
  Events::EnemyHeadshot.Subscribe(this, &EnemyHeadshot::OnHeadshot);
  Events::ZombieHeadshot.Subscribe(this, &EnemyHeadshot::OnHeadshot);
}

void EnemyHeadshot::Unsubscribe() {
  Events::SceneLoaded.Unsubscribe(this, &EnemyHeadshot::Show);
  Events::EnemyHeadshot.Unsubscribe(this, &EnemyHeadshot::OnHeadshot);
  Events::ZombieHeadshot.Unsubscribe(this, &EnemyHeadshot::OnHeadshot);
}

// Pieces start transparent, otherwise the banner would be visible before the first headshot.
void EnemyHeadshot::OnStartShowing() {
  for (auto& part : info)
    if (Norvik::Core::Base* b = part.Get()) b->SetFade(0);
}

void EnemyHeadshot::OnHeadshot() {
  // Counted before any display work, so the statistic does not depend on the sound or the banner
  // pieces being present.
  StoredKeys::totalheads.Add(1);
  if (auto* a = Audio("Headshot")) a->HeadShotSound();
  // A headshot may arrive while the previous banner is still running. Stopping the old sequences
  // before resetting the fade keeps them from fighting the new ones, and the banner restarts from
  // transparent.
  for (auto& part : info) {
    if (Norvik::Core::Base* b = part.Get()) {
      b->KillSequences(false);
      b->SetFade(0);
    }
  }
  for (auto& part : info) {
    // All pieces get the same timing and so move together: 0.3 s in, 1.5 s held and 0.3 s out, 2.1
    // s in total.
    if (Norvik::Core::Base* b = part.Get())
      b->Sequence(b->Fade(1, FadeTime).SetEase(Engine::Ease::InSine), b->Delay(HoldTime),
                  b->Fade(0, FadeTime).SetEase(Engine::Ease::InSine));
  }
}

}  // namespace Gunward::UI
