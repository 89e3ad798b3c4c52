// WeaponPickUp: a weapon lying in the level that the player collects by walking into it, and that
// a dropped weapon turns back into. WeaponPickUpAdditional: the lying weapon's look (its spin
// animation and its doubled size).
#pragma once

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/ui_event.h"
#include "player/droppable_weapon.h"

namespace Engine {
class Animator;
class Collider;
}  // namespace Engine

namespace Gunward {

class PlayerBehaviour;
class PlayerWeapon;

class WeaponPickUp : public DroppableWeapon {
 public:
  // Per-object settings: the bone of the player's body the weapon hangs on when carried, and the
  // weapon's placement on it (metres, degrees).
  Engine::Handle<Engine::GameObject> parentBone;
  Engine::Vec3 localPosition{0, 0, 0};
  Engine::Vec3 localEulerAngles{0, 0, 0};

  // Called after a pick-up and after a drop.
  Engine::UIEvent<> OnWeaponPickedUpEvent;
  Engine::UIEvent<> OnWeaponDroppedEvent;

  // Metres in front of the player where a dropped weapon lands.
  static constexpr float DropDistance = 3;

  // Takes the object's collider (made a trigger volume) and its weapon.
  void Awake() override;
  // A body carrying a PlayerBehaviour walked into the lying weapon.
  void OnTriggerEnter(Engine::Collider& other) override;

  // Nothing when all the player's slots are full; otherwise the player takes the weapon into a
  // slot and draws it, and the weapon hangs on parentBone with its trigger off.
  void PickUpWeapon(PlayerBehaviour* playerBehaviour);
  // Puts the weapon 3 m in front of its carrier at the height of the bone it hung from, detached
  // and collectable again.
  void DropWeapon() override;
  // Retries a pick-up that waited for the player's reload or weapon change to end.
  void Update() override;

 private:
  // Whether the player's capsule still overlaps the trigger volume.
  bool Touches(const PlayerBehaviour& player) const;

  Engine::Handle<Engine::Collider> _collider;
  Engine::Handle<PlayerWeapon> _playerWeapon;
  // A player who walked in mid-reload or mid-change: taken once that is over, if still standing here.
  Engine::Handle<PlayerBehaviour> waitingPlayer_;
};

class WeaponPickUpAdditional : public Norvik::Core::Base {
 public:
  void Awake() override;
  void OnDestroy() override;

  // Carried: no animation, scale 1. Lying: the animation plays, scale 2.
  void OnWeaponPickedUp();
  void OnWeaponDropped();

 private:
  Engine::Handle<Engine::Animator> _animator;
  Engine::Handle<WeaponPickUp> pickUp_;
  int pickedUpListener_ = 0;
  int droppedListener_ = 0;
};

}  // namespace Gunward
