// The combat HUD: five small panels of the level's interface that show the player's combat state.
// PlayerHP (health bar and the health-kit button), PlayerBulletsCount (reserve/magazine and the
// drawn weapon's silhouette), PlayerCrosshair (peaceful and enemy crosshairs, opening with movement
// and fire), PlayerHitMarker (arrows toward whoever just hit the player) and EnemyHeadshot (the
// five-piece headshot banner, which also counts "totalheads").
#pragma once

#include "core/base.h"
#include "core/ui/canvas_element.h"
#include "platform/core/object.h"

#include <array>
#include <memory>
#include <string>

namespace Engine {
class Image;
class Text;
}  // namespace Engine

namespace Gunward {
class EnemyBullet;
class PlayerBehaviour;
class PlayerWeapon;
class ZombieBehaviour;
}  // namespace Gunward

namespace Gunward::UI {

class WeaponIcons;

class PlayerHP : public Norvik::UI::CanvasElement {
 public:
  Engine::Handle<Engine::Image> healthBar;  // filled 0..1 with current / maximum hit points

  void Subscribe() override;
  void Unsubscribe() override;
  void OnStartShowing() override;

  void OnPlayerChangedHP();
  // The health-kit button: with a kit owned, full health, one kit fewer and the low-health warning
  // gone; without one, the error sound only.
  void OnPlayerBuyHP();

 private:
  void RefreshBar();
};

class PlayerBulletsCount : public Norvik::UI::CanvasElement {
 public:
  Engine::Handle<Engine::Text> bulletsCountText;  // "{reserve}/{magazine}"
  Engine::Handle<Engine::Image> weaponIcon;       // the drawn weapon's silhouette (optional)
  std::shared_ptr<const WeaponIcons> weaponIcons;

  void Subscribe() override;
  void Unsubscribe() override;
  void OnStartShowing() override;

  // Rebuilds the text only when the counts or the weapon changed since it was last written.
  void UpdateWeaponCountText();
  // Hidden without a player, while driving or without a weapon in hand; shown otherwise.
  void TryShow();
  void OnPlayerDropWeapon(PlayerWeapon* weapon);

 private:
  int shownReserve_ = -1, shownMagazine_ = -1;
  const void* shownWeapon_ = nullptr;
};

class PlayerCrosshair : public Norvik::UI::CanvasElement {
 public:
  Engine::Handle<Engine::Image> peacefulCrosshair;  // nothing hostile under the aim
  Engine::Handle<Engine::Image> enemyCrosshair;     // a soldier or a zombie under the aim
  bool showCrosshairWhileRunning = true;
  // How far the crosshair opens (scale added) while moving, running and per shot, the most it
  // opens, and how fast it settles (per second).
  float moveSpread = 0.3f;
  float runSpread = 0.25f;
  float fireSpread = 0.2f;
  float maxSpread = 0.9f;
  float settleRate = 8;

  void Start() override;
  void Update() override;
  void Subscribe() override;
  void Unsubscribe() override;

  void UpdateAim();
  void OnPlayerFire();
  float Spread() const { return spread_; }

 private:
  Engine::Handle<PlayerBehaviour> _player;
  float spread_ = 0;
  float kick_ = 0;
  float appliedScale_ = -1;
};

class PlayerHitMarker : public Norvik::UI::CanvasElement {
 public:
  std::string hitMarkerTemplate;  // object template of one arrow (pointing up in its own frame)
  Engine::Handle<PlayerBehaviour> player;
  static constexpr float MarkerLifetime = 1;  // seconds

  void Start() override;
  void Subscribe() override;
  void Unsubscribe() override;

  void OnPlayerBulletHit(EnemyBullet* bullet);
  void OnPlayerZombieHit(ZombieBehaviour* zombie);
  // Adds an arrow turned toward a world position, removed MarkerLifetime later; returns it.
  Engine::GameObject* CreateHitMarkerObject(Engine::Vec3 enemyPos);
};

// Fades a hit arrow out over its life.
class HitMarkerFade : public Engine::Component {
 public:
  float lifetime = PlayerHitMarker::MarkerLifetime;
  void OnEnable() override { age_ = 0; }  // each use of a pooled marker fades from the start
  void Update() override;

 private:
  float age_ = 0;
};

class EnemyHeadshot : public Norvik::UI::CanvasElement {
 public:
  static constexpr float FadeTime = 0.3f;  // seconds in and out
  static constexpr float HoldTime = 1.5f;  // seconds fully shown

  std::array<Engine::Handle<Norvik::Core::Base>, 5> info;  // info1 … info5

  void Subscribe() override;
  void Unsubscribe() override;
  void OnStartShowing() override;
  void OnHeadshot();
};

}  // namespace Gunward::UI
