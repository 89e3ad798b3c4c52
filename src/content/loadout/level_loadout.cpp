// The level's loadout manager, wired to the player's weapons.
#include "content/loadout/level_loadout.h"

#include "content/loadout/weapon_dressing.h"
#include "menu/shop_catalogue.h"
#include "menu/weapon_shop.h"
#include "platform/core/transform.h"

#include <functional>

namespace Content {
namespace {

Engine::GameObject* FindTagged(Engine::Transform& root, std::string_view tag) {
  if (root.GetGameObject().CompareTag(tag)) return &root.GetGameObject();
  for (int i = 0; i < root.ChildCount(); ++i)
    if (Engine::GameObject* g = FindTagged(*root.Child(i), tag)) return g;
  return nullptr;
}

}  // namespace

GameplayWeaponManager* AddLevelLoadout(Engine::GameObject& player) {
  Engine::GameObject* g = Engine::GameObject::Create("GameplayWeaponManager");
  auto* manager = g->AddComponent<GameplayWeaponManager>();
  for (int i = 0; i < Shop::WeaponCount; ++i) {
    Engine::GameObject* weapon = FindTagged(player.GetTransform(), Shop::Weapons[static_cast<size_t>(i)].tag);
    if (!weapon) continue;
    const WeaponDressing d = DressWeapon(*weapon, i);
    const auto k = static_cast<size_t>(i);
    manager->Scopes[k] = d.scopes;
    manager->Models[k] = d.finishPart;
    manager->StandardMaterials[k] = d.standard;
    manager->SkinMaterials[k] = d.skin;
  }
  return manager;
}

}  // namespace Content
