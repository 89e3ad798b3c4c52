// The player's weapon operations: slots at start-up, the menu's weapon, swap, fire, reload, aim,
// drop and pick-up, and the animation events that finish a change or a reload.
#include "core/events.h"
#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "player/droppable_weapon.h"
#include "player/player_behaviour.h"
#include "progress/my_audio_manager.h"
#include "progress/stored_keys.h"

namespace Gunward {

using Norvik::Events;

PlayerWeapon* PlayerBehaviour::WeaponAt(int index) const {
  if (index < 0 || index >= static_cast<int>(weaponSettings.AllWeapons.size())) return nullptr;
  return weaponSettings.AllWeapons[static_cast<size_t>(index)].Get();
}

void PlayerBehaviour::InitializeWeapons() {
  for (auto& slot : weaponSettings.AllWeapons)
    if (PlayerWeapon* w = slot.Get()) w->GetGameObject().SetActive(false);
  PlayerWeapon* wanted = weaponSettings.CurrentWeapon.Get();
  weaponSettings.CurrentWeapon.Reset();
  if (wanted) {
    for (int i = 0; i < static_cast<int>(weaponSettings.AllWeapons.size()); ++i) {
      PlayerWeapon* w = WeaponAt(i);
      if (w && w->GetGameObject().Tag() == wanted->GetGameObject().Tag()) {
        SetCurrentWeapon(i);
        return;
      }
    }
  }
  ChangeWeaponUtility(true);
}

void PlayerBehaviour::SelectMenuWeaponUtil::SelectMenuWeapon() {
  PlayerBehaviour* p = player.Get();
  if (!p) return;
  const std::string tag = StoredKeys::Weapon.Get();
  if (tag.empty()) return;
  for (int i = 0; i < static_cast<int>(p->weaponSettings.AllWeapons.size()); ++i) {
    PlayerWeapon* w = p->WeaponAt(i);
    if (!w || w->GetGameObject().Tag() != tag) continue;
    // Compared by slot: at level start the first weapon is still being drawn (no weapon is in hand
    // yet), and choosing its slot again would put it away.
    if (i != p->CurrentWeaponIndex()) p->SetCurrentWeapon(i);
    return;
  }
  Engine::Log::Warningf("PlayerBehaviour: the menu's weapon \"{}\" is not carried; the drawn weapon stays.",
                        tag);
}

// --- Changing weapons ---

void PlayerBehaviour::SetCurrentWeapon(int index) {
  if (!WeaponAt(index)) return;
  if (index == currentWeaponIndex_) {
    ChangeWeaponUtility(true);
    return;
  }
  ChangeWeaponUtility(false);
  currentWeaponIndex_ = index;
}

void PlayerBehaviour::HideCurrentWeapon() {
  ChangeWeaponUtility(true);
}

void PlayerBehaviour::ChangeWeaponUtility(bool hideWeapon) {
  if (isAiming_) DeactivateAiming();
  sounds.PlaySound(sounds.ChangeWeaponSound);
  changePending_ = true;
  isUnarmedMode_ = hideWeapon;
  if (auto* a = animator_.Get()) {
    a->SetTrigger(animationsParameters.changeWeaponTrigger);
    a->SetInteger(animationsParameters.weaponInt, hideWeapon ? -1 : 0);
  }
}

void PlayerBehaviour::StartChangingWeapon() {
  isSwapingWeapon_ = true;
}

void PlayerBehaviour::UnequipEvent() {
  // The scope closes with the weapon it belongs to, however aiming began.
  if (isAiming_) DeactivateAiming();
  if (PlayerWeapon* drawn = CurrentWeaponBehaviour()) drawn->GetGameObject().SetActive(false);
  if (isUnarmedMode_) {
    currentWeaponIndex_ = -1;
    weaponSettings.CurrentWeapon.Reset();
    Events::PlayerHideWeapon.Call();
    return;
  }
  PlayerWeapon* next = WeaponAt(currentWeaponIndex_);
  weaponSettings.CurrentWeapon = next;
  if (next) {
    next->GetGameObject().SetActive(!isDrivingVehicle_);
    Events::PlayerShowWeapon.Call();
  }
}

void PlayerBehaviour::FinishChangingWeapon() {
  isSwapingWeapon_ = false;
  changePending_ = false;
}

void PlayerBehaviour::OnSwapWeaponRequested(int weaponIndex) {
  if (!isAlive_ || isSwapingWeapon_ || isReloading_ || isThrowingGrenade_ || isDrivingVehicle_) return;
  if (const PlayerWeapon* w = WeaponAt(weaponIndex); w && w->IsLocked()) {
    // A weapon not bought in the menu is carried but cannot be drawn.
    if (MyAudioManager* audio = MyAudioManager::For("Error")) audio->ErrorSound();
    return;
  }
  SetCurrentWeapon(weaponIndex);
}

// --- Firing ---

void PlayerBehaviour::OnFireRequested() {
  if (!isAlive_) return;
  fireRoutine.Stop();
  fireRoutine = StartCoroutine(FireFlag());
  PlayerWeapon* weapon = CurrentWeaponBehaviour();
  if (!weapon || isThrowingGrenade_ || !weapon->CanShoot() || isDrivingVehicle_) return;
  Fire();
}

Engine::Routine PlayerBehaviour::FireFlag() {
  isFire_ = true;
  co_await Engine::EndOfFrame{};
  co_await Engine::EndOfFrame{};
  isFire_ = false;
}

void PlayerBehaviour::Fire() {
  PlayerWeapon* weapon = CurrentWeaponBehaviour();
  if (!weapon) return;
  weapon->Fire(firePoint_);
  Events::PlayerFire.Call();
  if (weapon->BulletsInMag == 0) Events::ReloadRequested.Call();
}

// --- Reloading ---

void PlayerBehaviour::OnReloadRequested() {
  PlayerWeapon* weapon = CurrentWeaponBehaviour();
  // A reload during a weapon change would end on the weapon drawn next and leave this one unable to
  // shoot or reload for good, so it waits until the change is over.
  if (!isAlive_ || !weapon || isReloading_ || isThrowingGrenade_ || isDrivingVehicle_ || changePending_ ||
      isSwapingWeapon_ || !weapon->CanReload())
    return;
  Reload();
}

void PlayerBehaviour::Reload() {
  PlayerWeapon* weapon = CurrentWeaponBehaviour();
  if (!weapon) return;
  isReloading_ = true;
  if (auto* audio = MyAudioManager::For("ReloadAll")) audio->ReloadSound();
  if (auto* a = animator_.Get()) a->SetTrigger(animationsParameters.reloadTrigger);
  weapon->Reload();
  if (isAiming_) DeactivateAiming();
}

void PlayerBehaviour::FinishedReloading() {
  if (PlayerWeapon* weapon = CurrentWeaponBehaviour()) weapon->ReloadFinished();
  isReloading_ = false;
  Events::PlayerReloaded.Call();
}

// --- Aiming ---

void PlayerBehaviour::OnAimActivateRequested() {
  PlayerWeapon* weapon = CurrentWeaponBehaviour();
  // Not while a change is under way: the scope would open on the weapon about to be put away.
  if (!isAlive_ || !weapon || !weapon->ScopeSettings.IsAimingAvailable || isReloading_ || isDrivingVehicle_ ||
      isSwapingWeapon_ || changePending_)
    return;
  if (isAiming_)
    DeactivateAiming();
  else
    ActivateAiming();
}

bool PlayerBehaviour::IsLookingThroughScope() const {
  const PlayerWeapon* weapon = CurrentWeaponBehaviour();
  return isAiming_ && weapon && weapon->IsScoping();
}

void PlayerBehaviour::ActivateAiming() {
  isAiming_ = true;
  if (PlayerWeapon* weapon = CurrentWeaponBehaviour()) weapon->ScopeActive();
  sounds.PlaySound(sounds.ZoomInSound);
  Events::PlayerAimActivated.Call();
}

void PlayerBehaviour::DeactivateAiming() {
  isAiming_ = false;
  if (PlayerWeapon* weapon = CurrentWeaponBehaviour()) weapon->ScopeDisactivate();
  sounds.PlaySound(sounds.ZoomOutSound);
  Events::PlayerAimDeactivated.Call();
}

// --- Dropping and picking up ---

void PlayerBehaviour::OnDropWeaponRequested(int weaponIndex) {
  if (!isAlive_ || isUnarmedMode_ || isDrivingVehicle_) return;
  DropWeapon(weaponIndex);
}

void PlayerBehaviour::DropWeapon(int index) {
  PlayerWeapon* weapon = WeaponAt(index);
  if (!weapon) return;
  auto* pickUp = weapon->GetGameObject().GetComponent<DroppableWeapon>();
  if (!pickUp) return;
  // Mid-reload the reload's end event would find no weapon (or the wrong one); mid-change the weapon
  // still in hand would stay there after the slot was emptied. Both wait until they are over.
  if (isReloading_ || changePending_ || isSwapingWeapon_) return;
  if (isAiming_) DeactivateAiming();
  sounds.PlaySound(sounds.ChangeWeaponSound);
  if (index == currentWeaponIndex_) {
    isUnarmedMode_ = true;
    if (auto* a = animator_.Get()) a->SetInteger(animationsParameters.weaponInt, -1);
    weaponSettings.CurrentWeapon.Reset();
    currentWeaponIndex_ = -1;
  }
  pickUp->GetGameObject().SetActive(true);
  pickUp->DropWeapon();
  weaponSettings.AllWeapons[static_cast<size_t>(index)].Reset();
  Events::PlayerDropWeapon.Call(weapon);
}

bool PlayerBehaviour::CanPickUpWeapon() const {
  for (const auto& slot : weaponSettings.AllWeapons)
    if (!slot) return true;
  return false;
}

void PlayerBehaviour::PickUpWeapon(PlayerWeapon* newWeapon) {
  if (!newWeapon) return;
  for (int i = 0; i < static_cast<int>(weaponSettings.AllWeapons.size()); ++i) {
    if (weaponSettings.AllWeapons[static_cast<size_t>(i)]) continue;
    weaponSettings.AllWeapons[static_cast<size_t>(i)] = newWeapon;
    // It waits out of sight until the change animation's swap moment shows it.
    if (newWeapon != CurrentWeaponBehaviour()) newWeapon->GetGameObject().SetActive(false);
    SetCurrentWeapon(i);
    Events::PlayerPickedUpWeapon.Call(newWeapon);
    return;
  }
  SetCurrentWeapon(0);
  Events::PlayerPickedUpWeapon.Call(newWeapon);
}

}  // namespace Gunward
