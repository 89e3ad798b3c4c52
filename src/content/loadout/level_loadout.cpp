// The level's loadout manager, wired to the player's weapons.
#include "content/loadout/level_loadout.h"

#include "content/loadout/weapon_dressing.h"
#include "menu/shop_catalogue.h"
#include "menu/weapon_shop.h"
#include "platform/core/transform.h"
#include "player/player_weapon.h"

#include <functional>

namespace Content {
namespace {

// Searches depth first: the object itself, then each child's whole subtree in order, so with
// several matches the first one met this way wins. Returns null when the tag is nowhere in the
// tree.
Engine::GameObject* FindTagged(Engine::Transform& root, std::string_view tag) {
  if (root.GetGameObject().CompareTag(tag)) return &root.GetGameObject();
  for (int i = 0; i < root.ChildCount(); ++i)
    if (Engine::GameObject* g = FindTagged(*root.Child(i), tag)) return g;
  return nullptr;
}

}  // namespace

GameplayWeaponManager* AddLevelLoadout(Engine::GameObject& player, bool lockUnowned) {
  Engine::GameObject* g = Engine::GameObject::Create("GameplayWeaponManager");
  auto* manager = g->AddComponent<GameplayWeaponManager>();
  for (int i = 0; i < Shop::WeaponCount; ++i) {
    Engine::GameObject* weapon = FindTagged(player.GetTransform(), Shop::Weapons[static_cast<size_t>(i)].tag);
    // i is the catalogue index and also the slot in the manager's arrays; a weapon the player does
    // not carry leaves its slots as they were.
    if (!weapon) continue;
    const WeaponDressing d = DressWeapon(*weapon, i);
    const auto k = static_cast<size_t>(i);
    manager->Scopes[k] = d.scopes;
    manager->Models[k] = d.finishPart;
    manager->StandardMaterials[k] = d.standard;
    manager->SkinMaterials[k] = d.skin;
    auto* playerWeapon = weapon->GetComponent<Gunward::PlayerWeapon>();
    manager->Weapons[k] = playerWeapon;
    if (i == 0 || !playerWeapon || !lockUnowned) continue;
    // The lock marker rides with the weapon: carried but not bought, it cannot be drawn.
    Engine::GameObject* lock = Engine::GameObject::Create("LockMarker");
    lock->GetTransform().SetParent(&weapon->GetTransform(), false);
    lock->SetActive(false);
    playerWeapon->LockMarker = lock;
    // Weapon 0 gets no lock, so locks are stored one slot lower: weapon 1 in slot 0, weapon 8 in
    // slot 7.
    manager->WeaponLocks[k - 1] = lock;
  }
  return manager;
}

}  // namespace Content
