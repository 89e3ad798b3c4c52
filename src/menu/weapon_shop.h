// The menu's weapon shop: WeaponChoose (the panel that shows one weapon at a time, sells weapons and
// remembers the carried one), WeaponManager (scope choices and the show-one-of-nine switches of the
// shop's models, skin views, info cards and button highlights) and WeaponSkinManager (the skins).
//
// Only an owned weapon becomes the carried one ("Weapon"): the shop shows an unowned weapon with its
// price, and the level starts with the last owned weapon shown.
#pragma once

#include "core/ui/canvas_element.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/render/material.h"
#include "platform/ui/graphic.h"
#include "player/player_weapon.h"

#include <array>

namespace Gunward::UI::Menu {

class WeaponChoose : public Norvik::UI::CanvasElement {
 public:
  Engine::Handle<Engine::Text> infoText;
  std::vector<Engine::Handle<Engine::GameObject>> weapons;  // the shop models, catalogue order
  int weaponIndex = 0;
  std::array<Engine::Handle<Engine::GameObject>, 9> SelectedGlow;
  std::array<Engine::Handle<Engine::GameObject>, 8> ButtonBuy;  // weapons 1..8

  // Mirrors of the owned keys of weapons 1..8, shared by every shop.
  static inline int Ak47BuyButton = 0, ScarlBuyButton = 0, M416BuyButton = 0, CS805BuyButton = 0,
                    As50BuyButton = 0, MSRBuyButton = 0, M24BuyButton = 0, AWMBuyButton = 0;
  static int& BuyButtonFlag(int weaponIndex);  // weapons 1..8

  void Subscribe() override;
  void Unsubscribe() override;
  void OnStartShowing() override;

  void OnBack();
  void OnPlay();
  void OnNext();
  void OnPrevious();
  void SelectedGlows(Engine::Handle<Engine::GameObject> glow);

  // Selection and purchase by catalogue index, and the named forms bound to the shop's buttons.
  void Select(int index);
  void BuyWeapon(int index);
  void MiniGunSelect() { Select(0); }
  void AkSelect() { Select(1); }
  void ScarLSelect() { Select(2); }
  void M416Select() { Select(3); }
  void CS805Select() { Select(4); }
  void As50Select() { Select(5); }
  void MSRSelect() { Select(6); }
  void M24Select() { Select(7); }
  void AWMSelect() { Select(8); }
  void AkBuy() { BuyWeapon(1); }
  void ScarLBuy() { BuyWeapon(2); }
  void M416Buy() { BuyWeapon(3); }
  void CS805Buy() { BuyWeapon(4); }
  void As50Buy() { BuyWeapon(5); }
  void MSRBuy() { BuyWeapon(6); }
  void M24Buy() { BuyWeapon(7); }
  void AWMBuy() { BuyWeapon(8); }

  void Start() override;
  void Update() override;

 private:
  void UpdateInfo();
};

}  // namespace Gunward::UI::Menu

class WeaponManager : public Engine::Component {
 public:
  using Obj = Engine::Handle<Engine::GameObject>;
  std::array<Obj, 9> AllWeapons, AllWeaponsSkins, AllWeaponsInfo, WeaponButtons;
  // Scope objects and highlights of the seven weapons with a choice (element 0 = choice 0).
  std::array<Obj, 2> AK47Scopes, AK47Glow, ScarL, ScarLGlow, CS805, CS805Glow, AS50, AS50Glow, MSR, MSRGlow,
      M24, M24Glow, AWM, AWMGlow;
  // Mirrors of the scope keys.
  static inline int AKScope = 0, ScarScope = 0, CS805Scope = 0, AS50Scope = 0, MSRScope = 0, M24Scope = 0,
                    AWMScope = 0;
  static int* ScopeFlag(int weaponIndex);  // null without a scope choice

  void SetScope(int weaponIndex, int choice);
  void AKRed() { SetScope(1, 0); }
  void AK4x() { SetScope(1, 1); }
  void ScarRed() { SetScope(2, 0); }
  void Scar4x() { SetScope(2, 1); }
  void CS805Red() { SetScope(4, 0); }
  void CS8054x() { SetScope(4, 1); }
  void AS504x() { SetScope(5, 0); }
  void AS506x() { SetScope(5, 1); }
  void MSR4x() { SetScope(6, 0); }
  void MSR6x() { SetScope(6, 1); }
  void M244x() { SetScope(7, 0); }
  void M246x() { SetScope(7, 1); }
  void AWM4x() { SetScope(8, 0); }
  void AWM6x() { SetScope(8, 1); }

  void ShowWeapon(Obj object);
  void ShowWeaponSkins(Obj object);
  void ShowWeaponInfo(Obj object);
  void ShowWeaponButtonGlow(Obj object);

  void Start() override;
  void Update() override;

 private:
  std::array<Obj, 2>* ScopeObjects(int weaponIndex);
  std::array<Obj, 2>* ScopeGlows(int weaponIndex);
};

// The skins: one alternative finish per weapon, sold once for cash (for an owned weapon; the
// starting weapon always qualifies) and then switched on and off for free.
class WeaponSkinManager : public Engine::Component {
 public:
  static inline Engine::Handle<WeaponSkinManager> instance;
  static WeaponSkinManager* Instance();

  using Obj = Engine::Handle<Engine::GameObject>;
  // Per weapon: the model whose renderer takes the finish, the two finishes, the highlight pair.
  std::array<Obj, 9> Models;
  std::array<Engine::MaterialPtr, 9> StandardMaterials, SkinMaterials;
  std::array<std::array<Obj, 2>, 9> SkinGlows;
  std::array<Obj, 9> SkinBuyInfo;
  // Mirrors of the owned and applied keys.
  static inline std::array<int, 9> Owned{}, Applied{};

  void SwitchOff(int weaponIndex);
  void BuyOrSwitchOn(int weaponIndex);
  void Mp5_Org() { SwitchOff(0); }
  void Ak47_Org() { SwitchOff(1); }
  void Scarl_Org() { SwitchOff(2); }
  void M416_Org() { SwitchOff(3); }
  void Cs805_Org() { SwitchOff(4); }
  void AS50_Org() { SwitchOff(5); }
  void MSR_Org() { SwitchOff(6); }
  void M24_Org() { SwitchOff(7); }
  void AWM_Org() { SwitchOff(8); }
  void Mp5_Skin1() { BuyOrSwitchOn(0); }
  void Ak47_Skin1() { BuyOrSwitchOn(1); }
  void Scarl_Skin1() { BuyOrSwitchOn(2); }
  void M416_Skin1() { BuyOrSwitchOn(3); }
  void Cs805_Skin1() { BuyOrSwitchOn(4); }
  void AS50_Skin1() { BuyOrSwitchOn(5); }
  void MSR_Skin1() { BuyOrSwitchOn(6); }
  void M24_Skin1() { BuyOrSwitchOn(7); }
  void AWM_Skin1() { BuyOrSwitchOn(8); }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
};

// Applies ownership locks, scope choices and skins to the level's weapon models when the level starts.
// The lock markers are the weapons' own (PlayerWeapon::LockMarker), so a weapon not bought cannot be
// drawn; each scope choice gives the weapon's aim its magnification.
class GameplayWeaponManager : public Engine::Component {
 public:
  static inline Engine::Handle<GameplayWeaponManager> instance;
  static GameplayWeaponManager* Instance();

  using Obj = Engine::Handle<Engine::GameObject>;
  std::array<Obj, 8> WeaponLocks;            // lock markers of weapons 1..8
  std::array<std::array<Obj, 2>, 9> Scopes;  // scope pairs by catalogue index (empty without a choice)
  std::array<Obj, 9> Models;                 // the model whose renderer takes the finish
  std::array<Engine::MaterialPtr, 9> StandardMaterials, SkinMaterials;
  // The level's weapons by catalogue index, whose aim takes the chosen scope's field of view.
  std::array<Engine::Handle<Gunward::PlayerWeapon>, 9> Weapons;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};
