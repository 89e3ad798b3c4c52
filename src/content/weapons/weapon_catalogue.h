// The nine player weapons in catalogue order, their figures, and the builders of their objects,
// bullets and impact marks.
#pragma once

#include "platform/core/game_object.h"
#include "player/bullets.h"
#include "player/player_weapon.h"

#include <array>
#include <memory>
#include <string>

namespace Content {

enum class WeaponClass { SubmachineGun, Rifle, Sniper };

struct WeaponStats {
  const char* tag;  // the object tag that names the weapon ("AK47")
  WeaponClass kind;
  int magCapacity;
  int reserve;             // rounds carried outside the magazine at start
  float shootFrequency;    // seconds between shots
  float damage;            // per bullet
  float bulletSpeed;       // metres per second
  float minKick, maxKick;  // camera pitch kick per shot, degrees
  float sideKick;          // camera yaw kick half-range, degrees
  float shake;             // camera roll shake, degrees
  float aimFieldOfView;    // degrees
  const char* shotSound;
};

inline constexpr int WeaponCount = 9;
// MP5, AK47, ScarL, M416, CS805, AS50, MSR, M24, AWM.
const std::array<WeaponStats, WeaponCount>& WeaponCatalogue();
// Catalogue index of a tag, -1 when unknown.
int WeaponIndex(std::string_view tag);

// Name of a weapon's bullet template ("Bullet_AK47") and of the soldiers' bullet.
std::string BulletTemplateName(const WeaponStats& stats);
inline constexpr const char* EnemyBulletTemplate = "EnemyBullet";
// A soldiers' bullet of other figures (for templates of weapon presets): speed in metres per second,
// damage per hit, seconds before it is removed.
Engine::GameObject* MakeEnemyBullet(const char* name, float speed, float damage, float lifeTime);
// Name of the template of a weapon lying in the world, ready to be picked up ("Weapon_AK47").
std::string LyingWeaponTemplateName(const WeaponStats& stats);

// Layers bullets and the aim ray hit: the level, hit boxes and vehicles (never the player's body).
uint32_t ShotLayers();

// The impact marks per surface material (Concrete, Dirt, Grass, Metal, Wood), shared by all
// bullets.
std::shared_ptr<const Gunward::BulletDecals> ImpactDecals();

// The optics on a weapon: iron sights, a red dot, a holographic sight or a magnifying scope.
enum class WeaponScope { Default, Iron, RedDot, Holo, Scope4x, Scope8x };
// The optics a weapon comes with (the rifles' sights; the snipers' scopes).
WeaponScope DefaultScope(int catalogueIndex);

// How one weapon looks: its optics and the colour of its skin (alpha 0 keeps the factory finish).
// The skin colours the furniture (stock, handguard, receiver shell) and leaves the steel alone.
struct WeaponLook {
  WeaponScope scope = WeaponScope::Default;
  Engine::Color skin{0, 0, 0, 0};
};

// The model of a catalogue weapon alone (no behaviour, sounds or pick-up), barrel along +z with the
// grip at the origin: for stands, the shop and the look scene. Null for an unknown index.
Engine::GameObject* BuildWeaponModel(int catalogueIndex, Engine::Transform* parent,
                                     const WeaponLook& look = {});

// A weapon object of the catalogue under parent (or at the root), its barrel along +z, with its
// pick-up. A carried weapon has its pick-up trigger switched off and hangs on parent; a lying one
// has it on, and the scene names the bone it will hang on (WeaponPickUp::parentBone).
Gunward::PlayerWeapon* BuildWeapon(int catalogueIndex, Engine::Transform* parent, bool carried);

// Registers the bullet, impact and lying-weapon templates (once per process; later calls do
// nothing).
void RegisterWeaponTemplates();

}  // namespace Content
