// The in-level weapon choice: a panel of buttons, one per weapon slot, each with the weapon's
// silhouette and its rounds (or a lock over a weapon not bought, which cannot be picked), ending in
// SwapWeaponRequested with the chosen slot. The desktop variant
// is open while the choose key is held and swaps to the weapon under the mouse at release; the
// mobile variant opens and closes with the weapon-choice button and swaps on a tap.
#pragma once

#include "core/ui/canvas_element.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_event.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class Image;
class Sprite;
class Text;
}  // namespace Engine

namespace Gunward::UI {

struct WeaponIconInfo {
  const Engine::Sprite* weaponIcon = nullptr;  // sprites live for the process
  std::string objectTag;                       // the tag of a weapon's object
};

// The icon table: a weapon's icon by its object's tag.
class WeaponIcons {
 public:
  std::vector<WeaponIconInfo> weaponIconInfos;
  // The icon of the first entry whose tag equals tag exactly; null when none does.
  const Engine::Sprite* GetIconByObjectTag(std::string_view tag) const;
};

class WeaponChooseButton : public Engine::Component,
                           public Engine::IPointerEnterHandler,
                           public Engine::IPointerExitHandler {
 public:
  int buttonID = -1;  // the slot shown, -1 for an empty slot (rewritten whenever the panel opens)
  const Engine::Sprite* spriteButton = nullptr;
  const Engine::Sprite* spriteButtonSelected = nullptr;
  Engine::Handle<Engine::Image> imageWeapon;
  Engine::Handle<Engine::Text> textInfo;
  Engine::UIEvent<int> onSelected;            // pointer enter, with buttonID
  Engine::UIEvent<int> onDeselected;          // pointer exit, with buttonID
  Engine::Handle<Engine::Image> buttonImage;  // the own background, found at creation
  // Shown over a slot whose weapon is locked (carried but not bought); such a slot cannot be picked.
  Engine::Handle<Engine::GameObject> lockMarker;
  bool locked = false;

  void Awake() override;
  void OnPointerEnter(Engine::PointerEventData& eventData) override;
  void OnPointerExit(Engine::PointerEventData& eventData) override;

  // Shows the icon, fully opaque, or hides the image (alpha 0) when there is none.
  void SetWeaponIcon(const Engine::Sprite* icon);
  void SetInfo(const std::string& text);
  void SetLocked(bool isLocked);
};

class WeaponChooseButtonMobile : public WeaponChooseButton, public Engine::IPointerClickHandler {
 public:
  float pressedTime = 0;  // seconds the finger has been on the button
  bool isPressed = false;
  bool isUsed = false;  // fired since it was enabled
  Engine::UIEvent<> requestWeaponSwap;

  void OnEnable() override;
  void Update() override;
  void OnPointerEnter(Engine::PointerEventData& eventData) override;
  void OnPointerExit(Engine::PointerEventData& eventData) override;
  void OnPointerClick(Engine::PointerEventData& eventData) override;
};

class WeaponChoose : public Norvik::UI::CanvasElement {
 public:
  std::vector<Engine::Handle<WeaponChooseButton>> buttons;  // one per slot, in slot order
  std::shared_ptr<const WeaponIcons> weaponIcons;

  int SelectedButtonId() const { return selectedButtonId; }

  void OnButtonSelected(int buttonID);
  void OnButtonDeselected(int id);
  // Fills every button from the player's slots: rounds (magazine + reserve), icon and slot.
  virtual void UpdateButtonsInfo();

  void Subscribe() override;
  void Unsubscribe() override;
  void OnStartShowing() override;

 protected:
  int selectedButtonId = -1;

 private:
  std::vector<std::pair<int, int>> listenerIds_;  // onSelected and onDeselected ids per button
};

class WeaponChooseDesktop : public WeaponChoose {
 public:
  void Subscribe() override;
  void Unsubscribe() override;
  // Swaps to the weapon under the mouse (or -1) as the panel starts hiding.
  void OnStartHiding() override;
};

class WeaponChooseMobile : public WeaponChoose {
 public:
  // Toggles: hides an open panel, shows a closed one.
  void TryShow();
  void OnRequestSwap();

  void Subscribe() override;
  void Unsubscribe() override;

 private:
  std::vector<int> swapListenerIds_;
};

}  // namespace Gunward::UI
