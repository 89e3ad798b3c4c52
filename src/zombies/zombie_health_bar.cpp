// The zombie's health bar.
#include "zombies/zombie_health_bar.h"

#include "player/custom_extensions.h"
#include "player/player_behaviour.h"
#include "zombies/zombie_behaviour.h"

#include <algorithm>

namespace Gunward {

// Shows a zombie's remaining hit points on a bar that turns toward the player. Start subscribes to
// the zombie's hit-point and death notices, which then drive Refresh and OnZombieDied, while
// Update only handles the turning. OnDestroy ends the subscriptions.
void ZombieHealthBar::Start() {
  if (PlayerBehaviour* p = PlayerBehaviour::GetInstance()) player = &p->GetGameObject();
  zombie = GetComponent<ZombieBehaviour>();
  if (ZombieBehaviour* z = zombie.Get()) {
    z->onHpChanged.Subscribe(Norvik::Handler<>(this, &ZombieHealthBar::Refresh));
    z->onDied.Subscribe(Norvik::Handler<>(this, &ZombieHealthBar::OnZombieDied));
    subscribed_ = true;
    // A zombie that died before the bar started shows no bar.
    if (!z->IsAlive()) OnZombieDied();
  }
  // Draws the current value at once, since the next notice comes only with the next change.
  Refresh();
}

void ZombieHealthBar::Update() {
  Engine::GameObject* h = holder.Get();
  if (!h) return;
  // Retried each frame while the handle is empty, so a player created after the bar is still
  // found.
  if (!player)
    if (PlayerBehaviour* p = PlayerBehaviour::GetInstance()) player = &p->GetGameObject();
  const Engine::GameObject* target = player.Get();
  if (!target) return;
  Engine::Transform& t = h->GetTransform();
  t.LookAt(target->GetTransform().Position());
  CustomExtensions::AnulateRotationExceptY(t);
}

void ZombieHealthBar::Refresh() {
  const ZombieBehaviour* z = zombie.Get();
  Engine::WorldBar* bar = fillImage.Get();
  if (!z || !bar) return;
  // Hit points can drop below zero on the last hit: 40 of 100 gives 0.4, while -20 gives -0.2 and
  // is clamped to 0.
  bar->fill = std::clamp(z->GetHP() / ZombieBehaviour::StartHP, 0.0f, 1.0f);
}

void ZombieHealthBar::OnZombieDied() {
  if (Engine::GameObject* h = holder.Get()) h->SetActive(false);
}

void ZombieHealthBar::Unsubscribe() {
  // Makes a repeated call, or one before Start subscribed, do nothing.
  if (!subscribed_) return;
  subscribed_ = false;
  if (ZombieBehaviour* z = zombie.Get()) {
    z->onHpChanged.Unsubscribe(Norvik::Handler<>(this, &ZombieHealthBar::Refresh));
    z->onDied.Unsubscribe(Norvik::Handler<>(this, &ZombieHealthBar::OnZombieDied));
  }
}

void ZombieHealthBar::OnDestroy() {
  Unsubscribe();
}

}  // namespace Gunward
