// ShotPools: counts the scene's weapons and reserves their bullets, marks and bursts.
#include "content/play/shot_pools.h"

#include "content/sounds/sounds.h"
#include "core/object_pools.h"
#include "enemies/enemy_weapon.h"
#include "platform/audio/audio.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/store.h"
#include "player/bullets.h"
#include "player/player_behaviour.h"
#include "player/player_weapon.h"
#include "progress/my_audio_manager.h"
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

// A hit mark waits under what it struck (so it moves with a soldier or a car): every surface that
// can be struck gets room for its marks ahead of play. What stands still may gather many at once
// (the ground behind the player), what moves only the few that land on it within their life.
void ReserveMarkRoom(Engine::Scene& scene, int markCopies) {
  std::vector<Engine::Collider*> colliders;
  for (Engine::GameObject* root : scene.Roots()) {
    colliders.clear();
    root->GetComponentsInChildren(colliders, true);
    for (Engine::Collider* c : colliders) {
      if (c->IsTrigger()) continue;
      Engine::Rigidbody* body = c->AttachedRigidbody();
      Engine::Transform& surface = body ? body->GetTransform() : c->GetTransform();
      surface.ReserveChildren(body ? ShotPools::MarksOnMovingSurface
                                   : std::min(markCopies, ShotPools::MostMarksOnStillSurface));
    }
  }
}

}  // namespace

void ShotPools::Awake() {
  StartPlaySounds();
}

void ShotPools::LateUpdate() {
  if (!reserved_) {
    reserved_ = true;
    StartPlaySounds();
    ReserveForPlay();
  }
  if (FinishPlaySounds(++framesWaited_ >= MostFramesForSounds)) SetEnabled(false);
}

void ShotPools::ReserveForPlay() {
  ReserveForScene();
  // With the pools' copies made, the engine's working lists get room for the play ahead.
  if (Engine::Runtime::Exists()) Engine::Runtime::Get().ReserveForPlay();
  Engine::Store::ReserveForPlay();
}

void ShotPools::StartPlaySounds() {
  MyAudioManager* audio = MyAudioManager::Instance.Get();
  if (!audio) return;
  for (const MyAudioManager::PlaySound& sound : audio->PlaySounds())
    if (!*sound.clip) Engine::Sounds::Prefetch(sound.libraryName);
}

bool ShotPools::FinishPlaySounds(bool wait) {
  MyAudioManager* audio = MyAudioManager::Instance.Get();
  if (!audio) return true;
  bool all = true;
  for (const MyAudioManager::PlaySound& sound : audio->PlaySounds()) {
    if (*sound.clip) continue;
    if (!wait && !Engine::Sounds::Ready(sound.libraryName)) {
      all = false;
      continue;
    }
    *sound.clip = Engine::Sounds::Get(sound.libraryName);
    Engine::Audio::Preload(*sound.clip);
  }
  return all;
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
  std::vector<Gunward::UI::PlayerHitMarker*> markers, allMarkers;
  std::vector<Gunward::PlayerBehaviour*> players;
  for (Engine::GameObject* root : scene->Roots()) {
    enemy.clear();
    player.clear();
    markers.clear();
    root->GetComponentsInChildren(enemy, true);
    root->GetComponentsInChildren(player, true);
    root->GetComponentsInChildren(markers, true);
    root->GetComponentsInChildren(players, true);
    // The player's grenades: one in hand or in flight while the last one's blast plays out.
    for (auto* p : players)
      if (!p->grenadeSettings.GrenadeTemplate.empty())
        Norvik::Pool::ObjectPools::Reserve(p->grenadeSettings.GrenadeTemplate, GrenadesPerPlayer);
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
        allMarkers.push_back(m);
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
  int markCopies = 0;
  for (const auto& [name, count] : marks) {
    Norvik::Pool::ObjectPools::Reserve(name, count);
    markCopies += count;
  }
  ReserveMarkRoom(*scene, markCopies);
  // An arrow lasts about as long as the soldiers' bullets are reserved for: one per bullet, twice
  // over for the hits of the bullets that come after.
  if (hasArrows) {
    const int arrows = std::max(MinHitArrows, 2 * enemyBullets);
    Norvik::Pool::ObjectPools::Reserve(arrowTemplate, arrows);
    for (auto* m : allMarkers) m->GetTransform().ReserveChildren(arrows);
  }
}

}  // namespace Content
