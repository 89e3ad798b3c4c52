// Lying weapons: collecting one by walking into it, dropping it back into the level, and its look.
#include "player/weapon_pick_up.h"

#include "platform/animation/animator.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "player/player_behaviour.h"
#include "player/player_weapon.h"

#include <cmath>

namespace Gunward {

// A trigger contact leads to PickUpWeapon, which either completes the pick-up or keeps the player
// in waitingPlayer_ for Update to retry. Awake has to run first, because it caches the collider
// and weapon that the later steps use. The collider's enabled state separates a lying weapon from
// a carried one: picking up turns it off and DropWeapon turns it on again. Both end by invoking an
// event, and WeaponPickUpAdditional listens to those events to switch the animator and the scale.
void WeaponPickUp::Awake() {
  if (auto* collider = GetComponent<Engine::Collider>()) {
    collider->SetIsTrigger(true);
    _collider = collider;
  }
  _playerWeapon = GetComponent<PlayerWeapon>();
}

void WeaponPickUp::OnTriggerEnter(Engine::Collider& other) {
  if (auto* player = other.GetGameObject().GetComponent<PlayerBehaviour>()) PickUpWeapon(player);
}

void WeaponPickUp::PickUpWeapon(PlayerBehaviour* playerBehaviour) {
  // Leaves waitingPlayer_ as it was, so a player who is already waiting is asked again next frame
  // while still touching the weapon.
  if (!playerBehaviour || !playerBehaviour->CanPickUpWeapon()) return;
  // A change started mid-reload would cut the reload's end event and leave the weapon in hand
  // unable to shoot or reload; mid-change the change would be restarted. The pick-up waits.
  if (playerBehaviour->IsReloading() || playerBehaviour->IsWeaponChangePending() ||
      playerBehaviour->IsSwapingWeapon()) {
    waitingPlayer_ = playerBehaviour;
    return;
  }
  // Cleared before the hand-over so that Update does not pick the same weapon up a second time.
  waitingPlayer_.Reset();
  PlayerWeapon* weapon = _playerWeapon.Get();
  if (!weapon) return;
  playerBehaviour->PickUpWeapon(weapon);
  // A carried weapon must not trigger again; Touches also answers false while the collider is off.
  if (Engine::Collider* collider = _collider.Get()) collider->SetEnabled(false);
  if (Engine::GameObject* bone = parentBone.Get()) {
    Engine::Transform& t = GetTransform();
    t.SetParent(&bone->GetTransform(), false);
    t.SetLocalPosition(localPosition);
    t.SetLocalEulerAngles(localEulerAngles);
  }
  weapon->UpdateParent();
  OnWeaponPickedUpEvent.Invoke();
}

void WeaponPickUp::Update() {
  PlayerBehaviour* player = waitingPlayer_.Get();
  if (!player) return;
  if (player->IsReloading() || player->IsWeaponChangePending() || player->IsSwapingWeapon()) return;
  if (!Touches(*player)) {
    waitingPlayer_.Reset();  // walked away: walking in again picks it up
    return;
  }
  PickUpWeapon(player);
}

// Compares two axis-aligned boxes given as centre and half-size. They are apart as soon as the
// centres lie further apart on one axis than the half-sizes add up to: 1.0 m between centres with
// half-sizes 0.5 and 0.4 is a miss, since 1.0 > 0.9. Boxes that just meet count as touching.
bool WeaponPickUp::Touches(const PlayerBehaviour& player) const {
  const Engine::Collider* trigger = _collider.Get();
  const auto* body = player.GetComponent<Engine::CharacterController>();
  if (!trigger || !trigger->Enabled() || !body) return false;
  Engine::Vec3 a, ea, b, eb;
  trigger->GetBounds(a, ea);
  body->GetBounds(b, eb);
  for (int axis = 0; axis < 3; ++axis)
    if (std::abs(a[axis] - b[axis]) > ea[axis] + eb[axis]) return false;
  return true;
}

void WeaponPickUp::DropWeapon() {
  Engine::Transform& t = GetTransform();
  // The carrier and the bone are both found through the parent chain, so these two moves must come
  // before the weapon is detached.
  if (PlayerBehaviour* carrier = GetGameObject().GetComponentInParent<PlayerBehaviour>())
    t.SetPosition(t.Position() + carrier->GetTransform().Forward() * DropDistance);
  if (Engine::Transform* parent = t.Parent()) {
    Engine::Vec3 p = t.Position();
    // Replaces whatever height the forward step gave, so a tilted carrier does not change how high
    // the weapon lands.
    p.y = parent->Position().y;
    t.SetPosition(p);
  }
  t.SetParent(nullptr, true);
  if (Engine::Collider* collider = _collider.Get()) {
    collider->SetIsTrigger(true);
    collider->SetEnabled(true);
  }
  OnWeaponDroppedEvent.Invoke();
}

void WeaponPickUpAdditional::Awake() {
  _animator = GetComponent<Engine::Animator>();
  if (WeaponPickUp* pickUp = GetComponent<WeaponPickUp>()) {
    pickUp_ = pickUp;
    // The lambdas capture this, so the returned numbers are kept for OnDestroy to remove exactly
    // these two listeners.
    pickedUpListener_ = pickUp->OnWeaponPickedUpEvent.AddListener([this] { OnWeaponPickedUp(); });
    droppedListener_ = pickUp->OnWeaponDroppedEvent.AddListener([this] { OnWeaponDropped(); });
  }
}

void WeaponPickUpAdditional::OnDestroy() {
  if (WeaponPickUp* pickUp = pickUp_.Get()) {
    pickUp->OnWeaponPickedUpEvent.RemoveListener(pickedUpListener_);
    pickUp->OnWeaponDroppedEvent.RemoveListener(droppedListener_);
  }
}

void WeaponPickUpAdditional::OnWeaponPickedUp() {
  if (Engine::Animator* animator = _animator.Get()) animator->SetEnabled(false);
  SetScale(1.0f);
}

void WeaponPickUpAdditional::OnWeaponDropped() {
  if (Engine::Animator* animator = _animator.Get()) animator->SetEnabled(true);
  SetScale(2.0f);
}

}  // namespace Gunward
