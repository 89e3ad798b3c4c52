// Auto-fire: one fire request per frame while a living enemy soldier is under the aim.
#include "player/player_autoshoot.h"

#include "core/events.h"
#include "enemies/enemy_behaviour.h"
#include "platform/core/game_object.h"
#include "player/player_behaviour.h"
#include "progress/save_load.h"
#include "zombies/zombie_behaviour.h"

namespace Gunward {

void PlayerAutoshoot::Awake() {
  player = GetComponent<PlayerBehaviour>();
  if (useSavedData) isEnabled = SaveLoad::IsAutoShoot();
}

bool PlayerAutoshoot::IsLivingTarget(const Engine::GameObject* hit) {
  if (!hit) return false;
  // Whichever character is nearest above the hit object owns it. Zombies are left to the
  // player's own trigger finger, and a zombie kept under a soldier's group is not taken for one of
  // the soldiers.
  for (const Engine::Transform* t = &hit->GetTransform(); t; t = t->Parent()) {
    const Engine::GameObject& node = t->GetGameObject();
    if (const auto* enemy = node.GetComponent<EnemyBehaviour>()) return enemy->IsAlive();
    if (node.GetComponent<ZombieBehaviour>()) return false;
  }
  return false;
}

void PlayerAutoshoot::Update() {
  PlayerBehaviour* p = player.Get();
  if (!isEnabled || !p) return;
  if (IsLivingTarget(p->FireHitObject())) Norvik::Events::FireRequested.Call();
}

}  // namespace Gunward
