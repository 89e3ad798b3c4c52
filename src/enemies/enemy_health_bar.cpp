// EnemyHealthBar: fill from the soldier's hit points, facing the player, hidden on death.
#include "enemies/enemy_health_bar.h"

#include "enemies/enemy_behaviour.h"
#include "platform/core/game_object.h"
#include "platform/render/line_renderer.h"
#include "player/custom_extensions.h"
#include "player/player_behaviour.h"

#include <algorithm>

namespace Gunward {

// Ties a soldier's bar to the EnemyBehaviour that GetComponent finds. Start subscribes to its
// hit-point and death events and draws the first fill; from then on the fill changes only when an
// event calls Refresh, while Update just turns the holder. OnDestroy removes both subscriptions if
// the soldier still exists.
void EnemyHealthBar::Start() {
  if (PlayerBehaviour* p = PlayerBehaviour::instance.Get()) player = &p->GetGameObject();
  enemy = GetComponent<EnemyBehaviour>();
  if (EnemyBehaviour* e = enemy.Get()) {
    e->onHpChanged.Subscribe(this, &EnemyHealthBar::Refresh);
    e->onDied.Subscribe(this, &EnemyHealthBar::OnEnemyDied);
    subscribed_ = true;
  }
  Refresh();
}

void EnemyHealthBar::OnDestroy() {
  EnemyBehaviour* e = enemy.Get();
  if (!subscribed_ || !e) return;
  e->onHpChanged.Unsubscribe(this, &EnemyHealthBar::Refresh);
  e->onDied.Unsubscribe(this, &EnemyHealthBar::OnEnemyDied);
  subscribed_ = false;
}

void EnemyHealthBar::Refresh() {
  EnemyBehaviour* e = enemy.Get();
  Engine::WorldBar* bar = fillImage.Get();
  if (!e || !bar) return;
  // The clamp keeps overkill from producing a negative fill: with a StartHP of 100, 25 points give
  // 0.25 and -10 give 0.
  bar->fill = std::clamp(e->GetHP() / EnemyBehaviour::StartHP, 0.0f, 1.0f);
}

void EnemyHealthBar::OnEnemyDied() {
  if (Engine::GameObject* h = holder.Get()) h->SetActive(false);
}

void EnemyHealthBar::Update() {
  // The player may arrive after the soldier.
  if (!player)
    if (PlayerBehaviour* p = PlayerBehaviour::instance.Get()) player = &p->GetGameObject();
  Engine::GameObject* h = holder.Get();
  Engine::GameObject* target = player.Get();
  if (!h || !target || !h->ActiveInHierarchy()) return;
  Engine::Transform& t = h->GetTransform();
  t.LookAt(target->GetTransform().Position());
  // LookAt also tilts the bar toward a higher or lower player, so everything but the turn about Y
  // is dropped afterwards.
  CustomExtensions::AnulateRotationExceptY(t);
}

}  // namespace Gunward
