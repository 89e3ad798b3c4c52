// Purchases and payouts: every price at its price minus one shows its shortfall notice and changes
// nothing, at its price leaves the exact balances; counts saturate; only owned weapons are carried.
#include "menu/economy.h"
#include "menu/shop_catalogue.h"
#include "menu/weapon_shop.h"
#include "menu_fixture.h"
#include "platform/render/mesh_renderer.h"

#include <climits>
#include <functional>
#include <map>

using namespace MenuTest;
using Gunward::UI::Menu::WeaponChoose;

namespace {

// Checks what purchases do to the stored balances: a refused one shows its notice and changes
// nothing, a paid one takes the exact price and hands over its goods. The store is the state
// shared by the menu's components and the tests, which seed a balance, call a buy method and read
// the keys back. Refusals appear on the main menu manager, so the tests that expect a notice
// create it first and close each notice before the next attempt. The last test follows stored
// choices into the level, where the loadout component turns them into locks, scopes and materials.
class Economy_ : public MenuFixture {
 protected:
  std::map<std::string, int> Snapshot() {
    std::map<std::string, int> s;
    for (const char* k : {"cash", "gold", "energy", "grenades", "healthkits", "totalweaponsbuy", "buyak",
                          "buyawm", "MP5Skin1", "weaponskinsMP5", "AKSkin1", "weaponskinsAk47"})
      s[k] = Int(k);
    // The carried weapon is stored as text and the map holds numbers, so only its presence is
    // recorded; tests that care which weapon it is read the string themselves.
    s["Weapon"] = Engine::Store::HasKey("Weapon") ? 1 : 0;
    return s;
  }

  WeaponChoose* MakeShop() {
    Engine::GameObject* panel = Obj("WeaponChoose", true);
    auto* shop = panel->AddComponent<WeaponChoose>();
    // The models go in table order, so an index means the same weapon in the shop and in
    // Shop::Weapons.
    for (const auto& w : Shop::Weapons) {
      Engine::GameObject* model = Obj(w.tag);
      model->SetTag(w.tag);
      shop->weapons.push_back(model);
    }
    shop->infoText = Label("Info");
    world.Step(1);
    return shop;
  }
};

}  // namespace

TEST(Saturation, CountsStopAtTheThirtyTwoBitRange) {
  // The plain sum would pass the top by 95.
  EXPECT_EQ(Economy::SaturatingAdd(INT_MAX - 5, 100), INT_MAX);
  // The amount is 64 bits wide, and this sum would overflow even that type, so the limit has to
  // hold without relying on a plain 64-bit addition.
  EXPECT_EQ(Economy::SaturatingAdd(INT_MAX, INT64_MAX), INT_MAX);
  EXPECT_EQ(Economy::SaturatingAdd(INT_MIN + 1, -10), INT_MIN);
  EXPECT_EQ(Economy::SaturatingAdd(200, -200), 0);
}

TEST_F(Economy_, EachMenuPurchaseAtPriceMinusOneShowsItsNoticeAndAtItsPriceLeavesExactBalances) {
  MainMenuManager* m = MakeManager();
  struct Case {
    const char* name;
    // A pointer to member lets one loop drive all four buy methods through the same checks.
    void (MainMenuManager::*buy)();
    const char* currency;
    int price;
    const char* goods;
    int amount;
    const char* notice;
  };
  const Case cases[] = {
      {"BuyEnergyCash", &MainMenuManager::BuyEnergyCash, "cash", 200, "energy", 100,
       MainMenuManager::NeedCash},
      {"BuyEnergyGold", &MainMenuManager::BuyEnergyGold, "gold", 10, "energy", 100,
       MainMenuManager::NeedGold},
      {"BuyKitCash", &MainMenuManager::BuyKitCash, "cash", 500, "healthkits", 2, MainMenuManager::NeedCash},
      {"BuyGrenadeCash", &MainMenuManager::BuyGrenadeCash, "cash", 500, "grenades", 2,
       MainMenuManager::NeedCash},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One below the price is the highest balance that must still be refused, so a wrong comparison
    // at the boundary shows up here.
    SetInt(c.currency, c.price - 1);
    // Starting from 7 rather than 0 tells adding from overwriting: 100 energy must end as 107.
    SetInt(c.goods, 7);
    const auto before = Snapshot();
    (m->*c.buy)();
    EXPECT_EQ(Shortfall(m), c.notice);
    EXPECT_EQ(Snapshot(), before);
    // Closed here so that the empty notice expected after the second attempt speaks for that
    // attempt only.
    CloseShortfall(m);
    SetInt(c.currency, c.price);
    (m->*c.buy)();
    EXPECT_EQ(Shortfall(m), "");
    EXPECT_EQ(Int(c.currency), 0);
    EXPECT_EQ(Int(c.goods), 7 + c.amount);
    EXPECT_TRUE(m->Others.Get()->ActiveSelf());
  }
}

TEST_F(Economy_, AGrantNearTheTopSaturatesInsteadOfWrapping) {
  MainMenuManager* m = MakeManager();
  // There is room for 10 of the 100 energy. The rest is lost, and the full price of 200 is still
  // taken.
  SetInt("energy", INT_MAX - 10);
  SetInt("cash", 200);
  m->BuyEnergyCash();
  EXPECT_EQ(Int("energy"), INT_MAX);
  EXPECT_EQ(Int("cash"), 0);
}

TEST_F(Economy_, WeaponPricesBuyOnceAndOnlyOwnedWeaponsAreCarried) {
  MainMenuManager* m = MakeManager();
  WeaponChoose* shop = MakeShop();
  shop->Show();
  EXPECT_EQ(Engine::Store::GetString("Weapon"), "MP5");
  // Slot 0 is the MP5, which is carried from the start, so buying begins at 1.
  for (int i = 1; i < Shop::WeaponCount; ++i) {
    const Shop::WeaponEntry& w = Shop::Weapons[static_cast<size_t>(i)];
    SCOPED_TRACE(w.tag);
    // Looking at a weapon not owned shows it but keeps the carried one.
    shop->Select(i);
    EXPECT_EQ(shop->infoText.Get()->GetText(), w.tag);
    EXPECT_NE(Engine::Store::GetString("Weapon"), w.tag);
    SetInt("cash", w.price - 1);
    const auto before = Snapshot();
    shop->BuyWeapon(i);
    EXPECT_EQ(Shortfall(m), MainMenuManager::NeedCash);
    EXPECT_EQ(Snapshot(), before);
    CloseShortfall(m);
    // Read afresh for each weapon because the total keeps growing through the loop.
    const int weapons = Int("totalweaponsbuy");
    SetInt("cash", w.price);
    shop->BuyWeapon(i);
    EXPECT_EQ(Int("cash"), 0);
    EXPECT_EQ(Int(w.ownedKey), 1);
    EXPECT_EQ(Int("totalweaponsbuy"), weapons + 1);
    // Buying also makes the weapon the carried one, which merely selecting it above did not.
    EXPECT_EQ(Engine::Store::GetString("Weapon"), w.tag);
    EXPECT_EQ(WeaponChoose::BuyButtonFlag(i), 1);
    // Pressing buy again on an owned weapon charges nothing.
    SetInt("cash", w.price);
    shop->BuyWeapon(i);
    EXPECT_EQ(Int("cash"), w.price);
    EXPECT_EQ(Int("totalweaponsbuy"), weapons + 1);
  }
  // Stepping wraps both ways.
  shop->weaponIndex = 0;
  shop->OnPrevious();
  // The table holds nine weapons, so stepping back from 0 lands on 8, and stepping on from 8
  // returns to 0.
  EXPECT_EQ(shop->weaponIndex, 8);
  shop->OnNext();
  EXPECT_EQ(shop->weaponIndex, 0);
}

TEST_F(Economy_, SkinsNeedTheWeaponThenCostTheirPriceOnceAndSwitchForFree) {
  MainMenuManager* m = MakeManager();
  auto* skins = Obj("WeaponSkinManager", true)->AddComponent<WeaponSkinManager>();
  world.Step(1);
  // The AK47's skin without the AK47: the weapon notice, even with the cash.
  SetInt("cash", 5000);
  // 5000 in cash makes it clear that the missing weapon is the reason for the refusal; it is
  // reported through ErrorGun and not as a shortfall.
  skins->Ak47_Skin1();
  EXPECT_TRUE(m->ErrorGun.Get()->ActiveSelf());
  EXPECT_EQ(Int("cash"), 5000);
  EXPECT_EQ(Int("AKSkin1"), 0);
  // The starting weapon's skin needs no purchase before it.
  for (int i = 0; i < Shop::WeaponCount; ++i) {
    const Shop::WeaponEntry& w = Shop::Weapons[static_cast<size_t>(i)];
    SCOPED_TRACE(w.tag);
    // An entry without an owned key needs no purchase. For the others ownership is written
    // directly, which leaves the skin's price as the only condition under test.
    if (w.ownedKey) SetInt(w.ownedKey, 1);
    SetInt("cash", w.skinPrice - 1);
    skins->BuyOrSwitchOn(i);
    EXPECT_EQ(Shortfall(m), MainMenuManager::NeedCash);
    EXPECT_EQ(Int(w.skinOwnedKey), 0);
    EXPECT_EQ(Int("cash"), w.skinPrice - 1);
    CloseShortfall(m);
    SetInt("cash", w.skinPrice);
    skins->BuyOrSwitchOn(i);
    EXPECT_EQ(Int("cash"), 0);
    EXPECT_EQ(Int(w.skinOwnedKey), 1);
    EXPECT_EQ(Int(w.skinAppliedKey), 1);
    // Switching off clears the applied key only. The skin stays owned, so switching it on again
    // below leaves the 10 cash untouched.
    skins->SwitchOff(i);
    EXPECT_EQ(Int(w.skinAppliedKey), 0);
    SetInt("cash", 10);
    skins->BuyOrSwitchOn(i);
    EXPECT_EQ(Int("cash"), 10);
    EXPECT_EQ(Int(w.skinAppliedKey), 1);
  }
  EXPECT_EQ(Shop::Weapons[6].skinPrice, Shop::Weapons[7].skinPrice);
}

TEST_F(Economy_, ScopeChoicesAreStoredAndTheLevelAppliesLocksScopesAndSkins) {
  auto* scopes = Obj("WeaponManager", true)->AddComponent<WeaponManager>();
  world.Step(1);
  scopes->AK4x();
  scopes->AWM6x();
  // The stored number is the position of the choice, not the magnification: 4x is choice 1 on the
  // AK and choice 0 on the AS50.
  scopes->AS504x();
  EXPECT_EQ(Int("akscope"), 1);
  EXPECT_EQ(Int("awmscope"), 1);
  EXPECT_EQ(Int("as50scope"), 0);
  SetInt("buyak", 1);
  SetInt("weaponskinsAk47", 1);

  Engine::GameObject* g = Engine::GameObject::Create("GameplayWeaponManager");
  auto* loadout = g->AddComponent<GameplayWeaponManager>();
  // Locks and scopes all start active, so whatever is found inactive later was switched off by the
  // loadout.
  for (auto& lock : loadout->WeaponLocks) lock = Obj("Lock", true);
  for (auto& pair : loadout->Scopes) pair = {Obj("Scope0", true), Obj("Scope1", true)};
  auto standard = std::make_shared<Engine::Material>(Engine::Color{0.2f, 0.2f, 0.2f});
  auto skin = std::make_shared<Engine::Material>(Engine::Color{0.8f, 0.5f, 0.1f});
  Engine::GameObject* ak = Obj("AK47", true);
  auto* renderer = ak->AddComponent<Engine::MeshRenderer>(nullptr, standard);
  // Models and materials count the starting weapon, locks do not: the AK47 is entry 1 here but
  // lock 0 below.
  loadout->Models[1] = ak;
  loadout->StandardMaterials[1] = standard;
  loadout->SkinMaterials[1] = skin;
  // The stored choices are applied during this frame, so every field and key has to be set before
  // it.
  world.Step(1);
  EXPECT_FALSE(loadout->WeaponLocks[0].Get()->ActiveSelf());  // the AK47 is owned
  EXPECT_TRUE(loadout->WeaponLocks[7].Get()->ActiveSelf());   // the AWM is not
  EXPECT_FALSE(loadout->Scopes[1][0].Get()->ActiveSelf());
  EXPECT_TRUE(loadout->Scopes[1][1].Get()->ActiveSelf());
  EXPECT_TRUE(loadout->Scopes[2][0].Get()->ActiveSelf());  // absent key: choice 0
  // Compares the shared material itself and not its colour: the renderer must hold the very object
  // given as the skin.
  EXPECT_EQ(renderer->material, skin);
  EXPECT_EQ(GameplayWeaponManager::Instance(), loadout);
}
