// The weapon shop, scope choices, skins and the level's loadout.
#include "menu/weapon_shop.h"

#include "core/events.h"
#include "menu/economy.h"
#include "menu/main_menu_manager.h"
#include "menu/menu_util.h"
#include "menu/shop_catalogue.h"
#include "platform/core/transform.h"
#include "platform/render/mesh_renderer.h"
#include "platform/store/store.h"
#include "progress/save_load.h"
#include "progress/stored_keys.h"

using MenuUtil::SetActive;
using Norvik::Events;

namespace {

// Sells and selects weapons, scopes and skins in the menu, and applies the stored choices to the
// models of a level. The classes share one weapon order, 0 to 8, that of Shop::Weapons, and the
// store keys listed there link menu and level. WeaponChoose, WeaponManager and WeaponSkinManager
// load their members from those keys in Start, change key and member together on a purchase or
// choice, and redraw from the members in Update. GameplayWeaponManager only reads the keys, once,
// in its Start.
MainMenuManager* MenuManager() {
  return MainMenuManager::Instance.Get();
}

// Puts a finish on the model: every part under it that wears either of the weapon's two finishes
// (the furniture) takes `to`; a model that is a single part takes it on its own renderer.
void SetFinish(const Engine::Handle<Engine::GameObject>& model, const Engine::MaterialPtr& standard,
               const Engine::MaterialPtr& skin, const Engine::MaterialPtr& to) {
  Engine::GameObject* root = model.Get();
  // Without a target material the model keeps what it wears.
  if (!root || !to) return;
  std::vector<Engine::Transform*> stack{&root->GetTransform()};
  while (!stack.empty()) {
    Engine::Transform* t = stack.back();
    stack.pop_back();
    // The root takes the finish whatever it wears; a child takes it only when it wears one of the
    // two, so parts in other materials keep theirs. Since callers pass one of the two as the
    // target, the changed parts are recognised again at the next switch.
    if (auto* r = t->GetGameObject().GetComponent<Engine::MeshRenderer>();
        r && (t == &root->GetTransform() || r->material == standard || r->material == skin))
      r->material = to;
    for (int i = 0; i < t->ChildCount(); ++i) stack.push_back(t->Child(i));
  }
}

}  // namespace

namespace Gunward::UI::Menu {

int& WeaponChoose::BuyButtonFlag(int weaponIndex) {
  // An index without a buy button, 0 included, gets this scratch value, set back to 0 on each
  // call. Callers can write through the reference without a test, and the write has no effect.
  static int none = 0;
  switch (weaponIndex) {
    case 1:
      return Ak47BuyButton;
    case 2:
      return ScarlBuyButton;
    case 3:
      return M416BuyButton;
    case 4:
      return CS805BuyButton;
    case 5:
      return As50BuyButton;
    case 6:
      return MSRBuyButton;
    case 7:
      return M24BuyButton;
    case 8:
      return AWMBuyButton;
    default:
      none = 0;
      return none;
  }
}

void WeaponChoose::Subscribe() {
  Events::RequestMenuWeapon = Events::RequestMenuWeapon + Norvik::Handler<>(this, &WeaponChoose::Show);
}

void WeaponChoose::Unsubscribe() {
  // The handler must be built from the same object and method as in Subscribe, so that it matches
  // the one to remove.
  Events::RequestMenuWeapon = Events::RequestMenuWeapon - Norvik::Handler<>(this, &WeaponChoose::Show);
}

void WeaponChoose::OnStartShowing() {
  UpdateInfo();
}

void WeaponChoose::Start() {
  // Starts at 1 because the starting weapon has a null ownedKey, which the next line would
  // dereference.
  for (int i = 1; i < Shop::WeaponCount; ++i)
    BuyButtonFlag(i) = Shop::Weapons[static_cast<size_t>(i)].ownedKey->GetOr(BuyButtonFlag(i));
}

void WeaponChoose::Update() {
  for (int i = 1; i < Shop::WeaponCount; ++i) {
    const int flag = BuyButtonFlag(i);
    // ButtonBuy has no entry for the starting weapon, so weapon 1 uses entry 0. A flag other than
    // 0 or 1 leaves the button as it is.
    if (flag == 0) SetActive(ButtonBuy[static_cast<size_t>(i - 1)], true);
    if (flag == 1) SetActive(ButtonBuy[static_cast<size_t>(i - 1)], false);
  }
}

void WeaponChoose::OnBack() {
  Events::MenuClickSound.Call();
  Events::RequestMenu.Call();
  Hide();
}

void WeaponChoose::OnPlay() {
  Events::MenuClickSound.Call();
  Events::RequestMenuLocation.Call();
  Hide();
}

void WeaponChoose::OnNext() {
  if (weapons.empty()) return;
  // Wraps at the end: with nine weapons, 8 goes to 0. The empty list is turned away first because
  // the remainder by 0 is undefined.
  weaponIndex = (weaponIndex + 1) % static_cast<int>(weapons.size());
  UpdateInfo();
  Events::MenuClickSound.Call();
}

void WeaponChoose::OnPrevious() {
  if (weapons.empty()) return;
  // From 0 the step goes to the last weapon, 8 of nine.
  weaponIndex = weaponIndex <= 0 ? static_cast<int>(weapons.size()) - 1 : weaponIndex - 1;
  UpdateInfo();
  Events::MenuClickSound.Call();
}

void WeaponChoose::SelectedGlows(Engine::Handle<Engine::GameObject> glow) {
  // Everything goes dark first, since the chosen glow may itself be in the list.
  for (auto& g : SelectedGlow) SetActive(g, false);
  SetActive(glow, true);
}

void WeaponChoose::Select(int index) {
  MenuUtil::Sound(&MyAudioManager::WeaponSelectSound);
  // An index one past the end wraps to 0. Other values out of range are stored as they are, and
  // UpdateInfo ignores them.
  weaponIndex = index == static_cast<int>(weapons.size()) ? 0 : index;
  UpdateInfo();
  Events::MenuClickSound.Call();
}

void WeaponChoose::UpdateInfo() {
  if (weaponIndex < 0 || weaponIndex >= static_cast<int>(weapons.size())) return;
  Engine::GameObject* shown = weapons[static_cast<size_t>(weaponIndex)].Get();
  // A missing object gives an empty tag, which is not in the catalogue, so the carried weapon
  // stays as it was.
  const std::string tag = shown ? shown->Tag() : std::string();
  MenuUtil::SetText(infoText, tag);
  // Only a weapon the player owns is carried into the level.
  if (Shop::IsOwned(Shop::IndexOf(tag))) Gunward::SaveLoad::SetWeaponTag(tag);
  // A locked weapon is shown as well; only the carried tag above depends on ownership.
  for (size_t i = 0; i < weapons.size(); ++i) SetActive(weapons[i], static_cast<int>(i) == weaponIndex);
}

void WeaponChoose::BuyWeapon(int index) {
  // Index 0 is refused because the starting weapon has no ownedKey to read or set.
  if (index < 1 || index >= Shop::WeaponCount) return;
  const Shop::WeaponEntry& w = Shop::Weapons[static_cast<size_t>(index)];
  // The store key is asked, not the flag, so a flag that lags behind cannot lead to a second
  // payment.
  if (w.ownedKey->Get() == 1) {
    BuyButtonFlag(index) = 1;  // already owned: nothing to sell twice
    return;
  }
  if (!Economy::CanAfford(StoredKeys::cash, w.price)) {
    if (MainMenuManager* m = MenuManager()) m->ErrorCash();
    return;
  }
  MenuUtil::Sound(&MyAudioManager::UnlockStore);
  // The price, the weapon, the count and the carried weapon land together.
  if (!Economy::Deal()
           .Take(StoredKeys::cash, w.price)
           .Set(*w.ownedKey, 1)
           .Add(StoredKeys::totalweaponsbuy, 1)
           .Set(StoredKeys::Weapon, w.tag)
           .Commit())
    return;
  // Reached only when the deal landed. For index 1 that took 5000 cash, set buyak to 1 and made
  // AK47 the carried weapon; Update hides the buy button from this flag.
  BuyButtonFlag(index) = 1;
  // A view that holds a single model has it at 0, not at its catalogue index.
  weaponIndex = weapons.size() == 1 ? 0 : index;
  UpdateInfo();
  Events::MenuClickSound.Call();
  SetActive(SelectedGlow[static_cast<size_t>(index)], true);
  if (MainMenuManager* m = MenuManager()) m->ShowOthersParticle();
}

}  // namespace Gunward::UI::Menu

// WeaponManager.

int* WeaponManager::ScopeFlag(int weaponIndex) {
  // Weapons 0 and 3 fall to null because the catalogue gives them no scope key. ScopeObjects and
  // ScopeGlows must cover the same indexes, since Update tests only this flag before it
  // dereferences all three.
  switch (weaponIndex) {
    case 1:
      return &AKScope;
    case 2:
      return &ScarScope;
    case 4:
      return &CS805Scope;
    case 5:
      return &AS50Scope;
    case 6:
      return &MSRScope;
    case 7:
      return &M24Scope;
    case 8:
      return &AWMScope;
    default:
      return nullptr;
  }
}

std::array<WeaponManager::Obj, 2>* WeaponManager::ScopeObjects(int weaponIndex) {
  switch (weaponIndex) {
    case 1:
      return &AK47Scopes;
    case 2:
      return &ScarL;
    case 4:
      return &CS805;
    case 5:
      return &AS50;
    case 6:
      return &MSR;
    case 7:
      return &M24;
    case 8:
      return &AWM;
    default:
      return nullptr;
  }
}

std::array<WeaponManager::Obj, 2>* WeaponManager::ScopeGlows(int weaponIndex) {
  switch (weaponIndex) {
    case 1:
      return &AK47Glow;
    case 2:
      return &ScarLGlow;
    case 4:
      return &CS805Glow;
    case 5:
      return &AS50Glow;
    case 6:
      return &MSRGlow;
    case 7:
      return &M24Glow;
    case 8:
      return &AWMGlow;
    default:
      return nullptr;
  }
}

void WeaponManager::SetScope(int weaponIndex, int choice) {
  int* flag = ScopeFlag(weaponIndex);
  // A null flag also means a null scopeKey, so this test protects the write through the key below.
  if (!flag || (choice != 0 && choice != 1)) return;
  MenuUtil::Sound(&MyAudioManager::WeaponSelectSound);
  *flag = choice;
  // Update draws the flag in the menu, while the key carries the choice to GameplayWeaponManager
  // in the level.
  Shop::Weapons[static_cast<size_t>(weaponIndex)].scopeKey->Set(choice);
}

void WeaponManager::Start() {
  for (int i = 0; i < Shop::WeaponCount; ++i)
    if (int* flag = ScopeFlag(i)) *flag = Shop::Weapons[static_cast<size_t>(i)].scopeKey->GetOr(*flag);
}

void WeaponManager::Update() {
  for (int i = 0; i < Shop::WeaponCount; ++i) {
    const int* flag = ScopeFlag(i);
    // A value other than 0 or 1 draws nothing and leaves the objects as they stand.
    if (!flag || (*flag != 0 && *flag != 1)) continue;
    const bool second = *flag == 1;
    auto& scopes = *ScopeObjects(i);
    auto& glows = *ScopeGlows(i);
    // Entry 0 and entry 1 always get opposite states: choice 1 turns scope and glow 0 off and
    // scope and glow 1 on.
    SetActive(scopes[0], !second);
    SetActive(glows[0], !second);
    SetActive(scopes[1], second);
    SetActive(glows[1], second);
  }
}

namespace {

void ShowOne(std::array<WeaponManager::Obj, 9>& all, const WeaponManager::Obj& object) {
  // The order matters: object is usually one of the list, and switching it on first would let the
  // loop hide it again.
  for (auto& o : all) SetActive(o, false);
  SetActive(object, true);
}

}  // namespace

void WeaponManager::ShowWeapon(Obj object) {
  ShowOne(AllWeapons, object);
}
void WeaponManager::ShowWeaponSkins(Obj object) {
  ShowOne(AllWeaponsSkins, object);
}
void WeaponManager::ShowWeaponInfo(Obj object) {
  ShowOne(AllWeaponsInfo, object);
}
void WeaponManager::ShowWeaponButtonGlow(Obj object) {
  ShowOne(WeaponButtons, object);
}

// WeaponSkinManager.

WeaponSkinManager* WeaponSkinManager::Instance() {
  if (!instance) {
    // The lazy lookup: the skin manager of the open scene, when one exists.
    std::vector<Engine::GameObject*> found;
    if (Engine::GameObject* g = Engine::GameObject::Find("WeaponSkinManager"))
      instance = g->GetComponent<WeaponSkinManager>();
  }
  return instance.Get();
}

void WeaponSkinManager::Awake() {
  instance = this;
}

void WeaponSkinManager::OnDestroy() {
  // Leaves the handle alone when another manager has registered since.
  if (instance.Get() == this) instance.Reset();
}

void WeaponSkinManager::Start() {
  // A key's stored value replaces the member, and the member's own value serves as the fallback.
  for (size_t i = 0; i < 9; ++i) Owned[i] = Shop::Weapons[i].skinOwnedKey->GetOr(Owned[i]);
  for (size_t i = 0; i < 9; ++i) Applied[i] = Shop::Weapons[i].skinAppliedKey->GetOr(Applied[i]);
}

void WeaponSkinManager::Update() {
  for (size_t i = 0; i < 9; ++i) {
    if (Applied[i] == 0) {
      // Can be repeated every frame, because SetFinish finds the same parts whichever of the two
      // finishes they wear.
      SetFinish(Models[i], StandardMaterials[i], SkinMaterials[i], StandardMaterials[i]);
      SetActive(SkinGlows[i][0], true);
      SetActive(SkinGlows[i][1], false);
    } else if (Applied[i] == 1) {
      SetFinish(Models[i], StandardMaterials[i], SkinMaterials[i], SkinMaterials[i]);
      SetActive(SkinGlows[i][0], false);
      SetActive(SkinGlows[i][1], true);
    }
  }
  for (size_t i = 0; i < 9; ++i) {
    // The buy information follows ownership alone, so an owned skin that is switched off does not
    // offer itself for sale.
    if (Owned[i] == 0) SetActive(SkinBuyInfo[i], true);
    if (Owned[i] == 1) SetActive(SkinBuyInfo[i], false);
  }
}

void WeaponSkinManager::SwitchOff(int weaponIndex) {
  if (weaponIndex < 0 || weaponIndex >= 9) return;
  const auto i = static_cast<size_t>(weaponIndex);
  // The standard finish is already on, so there is no sound and no write.
  if (Applied[i] == 0) return;
  MenuUtil::Sound(&MyAudioManager::WeaponSelectSound);
  Applied[i] = 0;
  Shop::Weapons[i].skinAppliedKey->Set(0);
}

void WeaponSkinManager::BuyOrSwitchOn(int weaponIndex) {
  if (weaponIndex < 0 || weaponIndex >= 9) return;
  const auto i = static_cast<size_t>(weaponIndex);
  const Shop::WeaponEntry& w = Shop::Weapons[i];
  // A skin needs its weapon first. The starting weapon has a null ownedKey and passes.
  if (w.ownedKey && w.ownedKey->Get() != 1) {
    if (MainMenuManager* m = MenuManager()) m->ShowErrorGun();
    return;
  }
  // The store decides ownership, so a purchase made by another copy of the view is not sold again.
  if (Owned[i] == 0 && w.skinOwnedKey->Get() == 1) Owned[i] = 1;
  if (Owned[i] == 0) {
    if (!Economy::CanAfford(StoredKeys::cash, w.skinPrice)) {
      if (MainMenuManager* m = MenuManager()) m->ErrorCash();
    } else {
      MenuUtil::Sound(&MyAudioManager::UnlockStore);
      // Price, ownership and the applied mark land together; for index 1 that is 1500 cash. After
      // a refused deal Owned stays 0, so the block below is skipped too.
      if (Economy::Deal()
              .Set(*w.skinAppliedKey, 1)
              .Set(*w.skinOwnedKey, 1)
              .Take(StoredKeys::cash, w.skinPrice)
              .Commit()) {
        Applied[i] = 1;
        Owned[i] = 1;
        if (MainMenuManager* m = MenuManager()) m->ShowOthersParticle();
      }
    }
  }
  // Not an else: it serves a skin owned before and one bought just above, so both end switched on.
  if (Owned[i] == 1) {
    MenuUtil::Sound(&MyAudioManager::WeaponSelectSound);
    Applied[i] = 1;
    w.skinAppliedKey->Set(1);
  }
}

// GameplayWeaponManager.

GameplayWeaponManager* GameplayWeaponManager::Instance() {
  // The search by object name runs only while no manager is registered; the result stays null when
  // the scene has none.
  if (!instance) {
    if (Engine::GameObject* g = Engine::GameObject::Find("GameplayWeaponManager"))
      instance = g->GetComponent<GameplayWeaponManager>();
  }
  return instance.Get();
}

void GameplayWeaponManager::Awake() {
  instance = this;
}

void GameplayWeaponManager::OnDestroy() {
  if (instance.Get() == this) instance.Reset();
}

void GameplayWeaponManager::Start() {
  using Engine::Store;
  for (int i = 1; i < Shop::WeaponCount; ++i) {
    const int owned = Shop::Weapons[static_cast<size_t>(i)].ownedKey->Get();
    // Locks are shifted by one, as the starting weapon has none: weapon 1 uses entry 0.
    if (owned == 0) SetActive(WeaponLocks[static_cast<size_t>(i - 1)], true);
    if (owned == 1) SetActive(WeaponLocks[static_cast<size_t>(i - 1)], false);
  }
  for (size_t i = 0; i < 9; ++i) {
    const Shop::WeaponEntry& entry = Shop::Weapons[i];
    // Weapons 0 and 3 have no scope choice and keep both their scope objects and their field of
    // view.
    if (!entry.scopeKey) continue;
    const int choice = entry.scopeKey->Get();
    if (choice != 0 && choice != 1) continue;
    SetActive(Scopes[i][0], choice == 0);
    SetActive(Scopes[i][1], choice == 1);
    // For AK47, choice 0 is Red dot and keeps the weapon's own angle, while choice 1 is 4x: 2 *
    // atan(0.577 / 4) is about 16.4 degrees.
    if (Gunward::PlayerWeapon* w = Weapons[i].Get())
      w->ScopeSettings.FieldOfView =
          Shop::ScopeFieldOfView(choice == 0 ? entry.scope0 : entry.scope1, w->ScopeSettings.FieldOfView);
  }
  for (size_t i = 0; i < 9; ++i) {
    const int skin = Shop::Weapons[i].skinAppliedKey->Get();
    // A stored value other than 0 or 1 leaves the model in the materials it came with.
    if (skin == 0) SetFinish(Models[i], StandardMaterials[i], SkinMaterials[i], StandardMaterials[i]);
    if (skin == 1) SetFinish(Models[i], StandardMaterials[i], SkinMaterials[i], SkinMaterials[i]);
  }
}
