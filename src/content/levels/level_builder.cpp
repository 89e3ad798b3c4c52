// Builds a story level's enemy group: soldiers, waves, zombies, pick-ups, cars and its checker.
#include "content/levels/level_builder.h"

#include "content/soldier/soldier_template.h"
#include "content/vehicles/car_templates.h"
#include "content/weapons/weapon_catalogue.h"
#include "content/zombie/zombie_template.h"
#include "enemies/enemy_behaviour.h"
#include "enemies/enemy_generator.h"
#include "enemies/enemy_weapon.h"
#include "levels/enemy_check.h"
#include "platform/core/templates.h"

#include <fmt/format.h>
#include "platform/navigation/navigation.h"
#include "player/weapon_pick_up.h"

namespace Content::Story {

using Engine::GameObject;
using Engine::Vec3;

// The name built here is the only link between a registered bullet and the weapon that fires it:
// RegisterStoryTemplates registers under it and ApplyPreset stores it, so both must go through
// this function. The preset "r1" gives "EnemyBullet_r1".
std::string PresetBulletTemplate(const WeaponPreset& preset) {
  return std::string("EnemyBullet_") + preset.name;
}

namespace {

constexpr float BulletLifeTime = 1.5f;

// Fits a built soldier with a weapon preset: cadence, bullet, aim pause and attack radii.
void ApplyPreset(GameObject& soldier, const WeaponPreset& preset) {
  auto* enemy = soldier.GetComponent<Gunward::EnemyBehaviour>();
  if (!enemy) return;
  enemy->InnerAttackRadius = preset.inner;
  enemy->OuterAttackRadius = preset.outer;
  enemy->MaxPlayerDetectionRadius = preset.max;
  enemy->WeaponSettings.TimeBeforeShot = preset.timeBeforeShot;
  // The radii and aim pause above are set even when the behaviour holds no weapon; only cadence
  // and bullet depend on one.
  if (Gunward::EnemyWeapon* weapon = enemy->WeaponSettings.Weapon.Get()) {
    weapon->ShootFrequency = preset.shootFrequency;
    weapon->BulletTemplate = PresetBulletTemplate(preset);
  }
}

// The position is set after parenting and in world space, so the parent's own place does not shift
// the point.
GameObject* Point(const std::string& name, Vec3 position, Engine::Transform* parent) {
  GameObject* g = GameObject::Create(name);
  g->GetTransform().SetParent(parent, false);
  g->GetTransform().SetPosition(position);
  return g;
}

}  // namespace

void RegisterStoryTemplates() {
  RegisterSoldierTemplates();
  RegisterWeaponTemplates();
  RegisterZombieTemplate();
  RegisterCarTemplates();
  // This one name stands for every template registered below, so a second call stops here and
  // registers nothing twice.
  if (Engine::Templates::Has("guard rifleman")) return;
  for (const char* name : {"r1", "r", "m", "l", "s"}) {
    // The result is dereferenced unchecked, so each name in the list must be known to
    // FindWeaponPreset.
    const WeaponPreset* preset = FindWeaponPreset(name);
    const std::string bullet = PresetBulletTemplate(*preset);
    // The name is captured by copy but the preset by pointer, so the preset must live as long as
    // the template.
    Engine::Templates::Register(bullet, [bullet, preset] {
      return MakeEnemyBullet(bullet.c_str(), preset->bulletSpeed, preset->damage, BulletLifeTime);
    });
  }
  // Both wave soldiers stand where they appear and search for the player when they hear or see
  // the fight; the guard riflemen of the first wave are there from the start.
  for (const char* name : {"guard rifleman", "assault rifleman"}) {
    Engine::Templates::Register(name, [] {
      GameObject* g = BuildSoldier({});
      ApplyPreset(*g, *FindWeaponPreset("r"));
      return g;
    });
  }
}

GameObject* BuildStorySoldier(const Soldier& s) {
  SoldierSetup setup;
  // Search and motion are chosen separately: a Strafer both searches and strafes, while a
  // HoldGuard or Marksman does neither.
  setup.search = (s.kind == SoldierKind::HoldGuard || s.kind == SoldierKind::Marksman)
                     ? Gunward::SearchSettings::None
                     : Gunward::SearchSettings::Search;
  setup.attackMotion =
      s.kind == SoldierKind::Strafer ? Gunward::AttackMotion::Strafe : Gunward::AttackMotion::None;
  // Every stop of the route gets the same wait, and an empty route leaves the patrol empty.
  for (const Vec3& p : s.route) setup.patrol.push_back({p, s.wait});
  GameObject* g = BuildSoldier(setup, s.at, s.yaw);
  // An unknown weapon name leaves the soldier with the values BuildSoldier gave it.
  if (const WeaponPreset* preset = FindWeaponPreset(s.weapon)) ApplyPreset(*g, *preset);
  return g;
}

GameObject* BuildEnemyGroup(const LevelData& level, bool withContents, Engine::Transform* hand) {
  RegisterStoryTemplates();
  // Names count from zero, so level 1 becomes "EnemyBundle0".
  GameObject* group = GameObject::Create(fmt::format("EnemyBundle{}", level.number - 1));
  group->SetActive(false);
  Engine::Transform* t = &group->GetTransform();
  GameObject* checker = GameObject::Create(CheckerName);
  checker->GetTransform().SetParent(t, false);
  checker->AddComponent<Gunward::EnemyCheck>();
  // The checker is attached before this return, so a group without contents still has one.
  if (!withContents) return group;

  int n = 0;
  for (const Soldier& s : level.soldiers) {
    GameObject* g = BuildStorySoldier(s);
    g->SetName(fmt::format("Soldier{}", n++));
    // The soldier was already placed in the world, so parenting keeps its world pose.
    g->GetTransform().SetParent(t, true);
  }
  if (!level.waves.empty()) {
    GameObject* gen = GameObject::Create("EnemyGenerator");
    // The generator stays off until all its waves are filled in, so it is never switched on with a
    // partial list.
    gen->SetActive(false);
    gen->GetTransform().SetParent(t, false);
    auto* generator = gen->AddComponent<Gunward::EnemyGenerator>();
    int p = 0;
    for (const Wave& w : level.waves) {
      Gunward::GenerationWave wave;
      wave.enemyTemplate = w.soldierTemplate;
      for (const WavePoint& wp : w.points) {
        // The counter runs on across waves to keep names unique: after a first wave of three
        // points, the second starts at SpawnPoint3.
        GameObject* point = Point(fmt::format("SpawnPoint{}", p++), wp.at, &gen->GetTransform());
        point->GetTransform().SetEulerAngles({0, wp.yaw, 0});
        wave.spawnPoints.push_back(point);
      }
      generator->generationWaves.push_back(std::move(wave));
    }
    gen->SetActive(true);
  }
  n = 0;
  for (const Zombie& z : level.zombies) {
    std::vector<Gunward::Waypoint> route;
    int i = 0;
    for (const Vec3& p : z.route) {
      Vec3 at = p;
      Engine::NavMeshHit hit;
      // Route points snap to the navigation surface within 3 m; without navigation or a hit, the
      // point from the data stands.
      if (Engine::Navigation::Get() && Engine::Navigation::SamplePosition(at, hit, 3.0f)) at = hit.position;
      // Points hang on the group and not on the zombie, so they stay put while it walks. n is
      // raised only after the route, so Zombie2 owns Zombie2_Point0 onwards.
      route.push_back({Point(fmt::format("Zombie{}_Point{}", n, i++), at, t), z.wait});
    }
    GameObject* g = BuildZombie(z.at, z.yaw, std::move(route));
    g->SetName(fmt::format("Zombie{}", n++));
    g->GetTransform().SetParent(t, true);
  }
  const Engine::Quat flat = Engine::Math::Euler(0, 90, 90);
  for (const PickUp& u : level.pickUps) {
    const int index = WeaponIndex(u.weapon);
    // A weapon missing from the catalogue is skipped, which also keeps a negative index out of the
    // lookup below.
    if (index < 0) continue;
    GameObject* g =
        Engine::Templates::Instantiate(LyingWeaponTemplateName(WeaponCatalogue()[static_cast<size_t>(index)]),
                                       u.at + Vec3{0, 0.15f, 0}, flat, t);
    auto* pickUp = g ? g->GetComponent<Gunward::WeaponPickUp>() : nullptr;
    // Without a hand the pick-up is still placed and its parentBone is left untouched.
    if (pickUp && hand) pickUp->parentBone = &hand->GetGameObject();
  }
  for (const Car& c : level.cars) {
    // Each car stands on its wheels at its own ride height above the point.
    if (GameObject* car = PlaceCar(c.carTemplate.c_str(), c.at, c.yaw))
      car->GetTransform().SetParent(t, true);
  }
  return group;
}

}  // namespace Content::Story
