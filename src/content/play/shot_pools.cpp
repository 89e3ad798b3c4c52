// ShotPools: counts the scene's weapons and reserves their bullets, marks and bursts.
#include "content/play/shot_pools.h"

#include "core/object_pools.h"
#include "enemies/enemy_weapon.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/store/store.h"
#include "player/bullets.h"
#include "player/player_weapon.h"
#include "ui/combat_hud.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace Content {

namespace {

int BulletsPerWeapon(float shootFrequency) {
  const float interval = std::max(shootFrequency, 0.01f);
  return std::clamp(static_cast<int>(std::ceil(ShotPools::BulletsInFlightSeconds / interval)), 1,
                    ShotPools::MostBulletsPerWeapon);
}

}  // namespace

void ShotPools::LateUpdate() {
  ReserveForScene();
  // With the pools' copies made, the engine's working lists get room for the play ahead.
  Engine::Runtime::Get().ReserveForPlay();
  Engine::Store::ReserveForPlay();
  SetEnabled(false);
}

void ShotPools::ReserveForScene() {
  Engine::Scene* scene = Engine::SceneManager::GetActiveScene();
  if (!scene) return;
  std::map<std::string, int> bullets;
  int weapons = 0, enemyBullets = 0;
  bool hasArrows = false;
  std::string arrowTemplate;
  std::vector<Gunward::EnemyWeapon*> enemy;
  std::vector<Gunward::PlayerWeapon*> player;
  std::vector<Gunward::UI::PlayerHitMarker*> markers;
  for (Engine::GameObject* root : scene->Roots()) {
    enemy.clear();
    player.clear();
    markers.clear();
    root->GetComponentsInChildren(enemy, true);
    root->GetComponentsInChildren(player, true);
    root->GetComponentsInChildren(markers, true);
    for (auto* w : enemy) {
      // Only the level being played: the groups of the other levels wait inactive.
      if (w->BulletTemplate.empty() || !w->GetGameObject().ActiveInHierarchy()) continue;
      bullets[w->BulletTemplate] += BulletsPerWeapon(w->ShootFrequency);
      enemyBullets += BulletsPerWeapon(w->ShootFrequency);
      ++weapons;
    }
    // The player carries one weapon at a time: each of its bullets needs only its own share.
    for (auto* w : player)
      if (!w->BulletTemplate.empty())
        bullets[w->BulletTemplate] =
            std::max(bullets[w->BulletTemplate], BulletsPerWeapon(w->ShootFrequency));
    for (auto* m : markers)
      if (!m->hitMarkerTemplate.empty()) {
        arrowTemplate = m->hitMarkerTemplate;
        hasArrows = true;
      }
  }
  if (!player.empty() || weapons == 0) ++weapons;
  std::map<std::string, int> marks;
  for (const auto& [name, count] : bullets) {
    Norvik::Pool::ObjectPools::Reserve(name, count);
    // The marks a bullet leaves come from its decal table, read from one of the reserved copies.
    Engine::GameObject* copy =
        Norvik::Pool::ObjectPools::Spawn(name, {0, -10000, 0}, Engine::Quat{1, 0, 0, 0});
    if (!copy) continue;
    if (auto* bullet = copy->GetComponentInChildren<Gunward::AbstractBullet>(true); bullet && bullet->decals)
      for (const auto& property : bullet->decals->decalProperties)
        for (const std::string& t : property.decalTemplates) marks[t] = weapons * MarksPerWeapon;
    Norvik::Pool::ObjectPools::Release(copy);
  }
  for (const auto& [name, count] : marks) Norvik::Pool::ObjectPools::Reserve(name, count);
  // An arrow lasts about as long as the soldiers' bullets are reserved for: one per bullet, twice
  // over for the hits of the bullets that come after.
  if (hasArrows) Norvik::Pool::ObjectPools::Reserve(arrowTemplate, std::max(MinHitArrows, 2 * enemyBullets));
}

}  // namespace Content
