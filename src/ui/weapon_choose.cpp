// The weapon choice's icon table, buttons and both panels.
#include "ui/weapon_choose.h"

#include "core/events.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/ui/graphic.h"
#include "player/player_behaviour.h"
#include "progress/my_audio_manager.h"

#include <string>

namespace Gunward::UI {

using Norvik::Events;

const Engine::Sprite* WeaponIcons::GetIconByObjectTag(std::string_view tag) const {
  // The first matching entry decides, even if its icon is null; a later entry with the same tag is
  // not consulted.
  for (const WeaponIconInfo& info : weaponIconInfos)
    if (info.objectTag == tag) return info.weaponIcon;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Buttons

void WeaponChooseButton::Awake() {
  buttonImage = GetGameObject().GetComponent<Engine::Image>();
}

void WeaponChooseButton::OnPointerEnter(Engine::PointerEventData&) {
  // Returning before the event keeps a locked slot from ever becoming the panel's selection
  // through the pointer.
  if (locked) return;
  if (Engine::Image* image = buttonImage.Get()) image->sprite = spriteButtonSelected;
  onSelected.Invoke(buttonID);
}

void WeaponChooseButton::OnPointerExit(Engine::PointerEventData&) {
  // There is no lock test here, so the normal background comes back even if the slot was locked
  // while the pointer was on it.
  if (Engine::Image* image = buttonImage.Get()) image->sprite = spriteButton;
  onDeselected.Invoke(buttonID);
}

void WeaponChooseButton::SetWeaponIcon(const Engine::Sprite* icon) {
  Engine::Image* image = imageWeapon.Get();
  if (!image) return;
  image->sprite = icon;
  // Transparency hides the image when there is no icon. This also overwrites the dimming of a
  // locked slot, so SetLocked has to be called after this method.
  image->color.a = icon ? 1.0f : 0.0f;
}

void WeaponChooseButton::SetInfo(const std::string& text) {
  if (Engine::Text* t = textInfo.Get()) t->SetText(text);
}

void WeaponChooseButton::SetLocked(bool isLocked) {
  locked = isLocked;
  if (Engine::GameObject* marker = lockMarker.Get()) marker->SetActive(isLocked);
  // An empty slot has no sprite and is left alone; otherwise unlocking it would set alpha to 1 and
  // show a blank image.
  if (Engine::Image* image = imageWeapon.Get(); image && image->sprite)
    image->color.a = isLocked ? 0.35f : 1.0f;
}

void WeaponChooseButtonMobile::OnEnable() {
  pressedTime = 0;
  isPressed = false;
  // Re-arms the button: after one accepted tap it stays spent until it is enabled again.
  isUsed = false;
  if (Engine::Image* image = buttonImage.Get()) image->sprite = spriteButton;
}

void WeaponChooseButtonMobile::Update() {
  // Unscaled time keeps counting when game time is slowed or stopped.
  if (isPressed) pressedTime += Engine::Time::UnscaledDeltaTime();
}

void WeaponChooseButtonMobile::OnPointerEnter(Engine::PointerEventData& eventData) {
  WeaponChooseButton::OnPointerEnter(eventData);
  // Set for locked buttons as well, since the base method's early return ends only the base part.
  isPressed = true;
}

void WeaponChooseButtonMobile::OnPointerExit(Engine::PointerEventData& eventData) {
  WeaponChooseButton::OnPointerExit(eventData);
  isPressed = false;
  pressedTime = 0;
}

void WeaponChooseButtonMobile::OnPointerClick(Engine::PointerEventData&) {
  if (locked) {
    // A locked slot answers with a sound and does not use up the button, so each further tap is
    // answered too.
    if (MyAudioManager* audio = MyAudioManager::For("Error")) audio->ErrorSound();
    return;
  }
  if (isUsed) return;
  // Marked before the event, so a second tap while the panel closes sends no second swap. The
  // event carries no slot: the panel uses the one stored at pointer enter.
  isUsed = true;
  requestWeaponSwap.Invoke();
}

// ---------------------------------------------------------------------------------------------
// WeaponChoose

void WeaponChoose::OnButtonSelected(int buttonID) {
  selectedButtonId = buttonID;
}

void WeaponChoose::OnButtonDeselected(int) {
  // The id is ignored and any exit clears the selection, so the exit from one button has to arrive
  // before the enter of the next.
  selectedButtonId = -1;
}

void WeaponChoose::Subscribe() {
  listenerIds_.clear();
  // The listeners hold a handle instead of a bare pointer, so an event raised after the panel is
  // destroyed does nothing.
  Engine::Handle<WeaponChoose> self(this);
  for (const auto& h : buttons) {
    WeaponChooseButton* b = h.Get();
    if (!b) {
      // A placeholder keeps the ids aligned with the buttons, because Unsubscribe pairs them by
      // index. The button list must therefore not be reordered between the two calls.
      listenerIds_.emplace_back(0, 0);
      continue;
    }
    const int on = b->onSelected.AddListener([self](int id) {
      if (WeaponChoose* w = self.Get()) w->OnButtonSelected(id);
    });
    const int off = b->onDeselected.AddListener([self](int id) {
      if (WeaponChoose* w = self.Get()) w->OnButtonDeselected(id);
    });
    listenerIds_.emplace_back(on, off);
  }
}

void WeaponChoose::Unsubscribe() {
  // Both sizes bound the loop, so a list that has changed length since Subscribe is not read past
  // its end.
  for (size_t i = 0; i < buttons.size() && i < listenerIds_.size(); ++i) {
    if (WeaponChooseButton* b = buttons[i].Get()) {
      b->onSelected.RemoveListener(listenerIds_[i].first);
      b->onDeselected.RemoveListener(listenerIds_[i].second);
    }
  }
  listenerIds_.clear();
}

void WeaponChoose::OnStartShowing() {
  // A choice left from the last opening must not be swapped to when this one closes without a
  // pointer on a button.
  selectedButtonId = -1;
  UpdateButtonsInfo();
}

void WeaponChoose::UpdateButtonsInfo() {
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  const auto* slots = p ? &p->weaponSettings.AllWeapons : nullptr;
  for (size_t i = 0; i < buttons.size(); ++i) {
    WeaponChooseButton* b = buttons[i].Get();
    if (!b) continue;
    // Buttons beyond the last slot, empty slots and a missing player all give null and take the
    // empty branch below.
    PlayerWeapon* weapon = slots && i < slots->size() ? (*slots)[i].Get() : nullptr;
    if (weapon) {
      // With 30 rounds in the magazine and 90 in reserve the button shows 120.
      b->SetInfo(std::to_string(weapon->BulletsInMag + weapon->BulletsAmount));
      b->SetWeaponIcon(weaponIcons ? weaponIcons->GetIconByObjectTag(weapon->GetGameObject().Tag())
                                   : nullptr);
      // The id is the slot's index, not a count of filled slots: with slots 0 and 2 filled the ids
      // are 0, -1 and 2.
      b->buttonID = static_cast<int>(i);
      // Must follow SetWeaponIcon, which resets the alpha to 1 and would undo the dimming.
      b->SetLocked(weapon->IsLocked());
    } else {
      b->SetInfo("");
      b->SetWeaponIcon(nullptr);
      b->buttonID = -1;
      b->SetLocked(false);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The two variants

void WeaponChooseDesktop::Subscribe() {
  // The base call connects the buttons; without it selectedButtonId would stay at -1 and no weapon
  // could be picked.
  WeaponChoose::Subscribe();
  Events::WeaponChooseStartRequest.Subscribe(this, &WeaponChooseDesktop::Show);
  Events::WeaponChooseFinishRequest.Subscribe(this, &WeaponChooseDesktop::Hide);
}

void WeaponChooseDesktop::Unsubscribe() {
  WeaponChoose::Unsubscribe();
  Events::WeaponChooseStartRequest.Unsubscribe(this, &WeaponChooseDesktop::Show);
  Events::WeaponChooseFinishRequest.Unsubscribe(this, &WeaponChooseDesktop::Hide);
}

void WeaponChooseDesktop::OnStartHiding() {
  // Every hide sends the request, with -1 when no usable slot is under the pointer, so receivers
  // have to accept -1.
  Events::SwapWeaponRequested.Call(selectedButtonId);
}

void WeaponChooseMobile::TryShow() {
  // The object's own active flag serves as the open state, so no separate flag has to be kept in
  // step.
  if (GetGameObject().ActiveSelf()) {
    Hide();
  } else {
    Show();
  }
}

void WeaponChooseMobile::OnRequestSwap() {
  // The swap is sent from here and not from hiding as on the desktop, so closing by the toggle or
  // by the level's completion changes no weapon.
  Events::SwapWeaponRequested.Call(selectedButtonId);
  Hide();
}

void WeaponChooseMobile::Subscribe() {
  WeaponChoose::Subscribe();
  // The start request alone both opens and closes this variant; unlike the desktop one, it does
  // not listen for the finish request.
  Events::WeaponChooseStartRequest.Subscribe(this, &WeaponChooseMobile::TryShow);
  Events::GameCompletd.Subscribe(this, &WeaponChooseMobile::Hide);
  swapListenerIds_.clear();
  Engine::Handle<WeaponChooseMobile> self(this);
  for (const auto& h : buttons) {
    // A missing button or one of the plain type gives null here and gets the placeholder 0, which
    // keeps the ids in step with the buttons.
    auto* b = dynamic_cast<WeaponChooseButtonMobile*>(h.Get());
    swapListenerIds_.push_back(b ? b->requestWeaponSwap.AddListener([self] {
      if (WeaponChooseMobile* w = self.Get()) w->OnRequestSwap();
    })
                                 : 0);
  }
}

void WeaponChooseMobile::Unsubscribe() {
  WeaponChoose::Unsubscribe();
  Events::WeaponChooseStartRequest.Unsubscribe(this, &WeaponChooseMobile::TryShow);
  Events::GameCompletd.Unsubscribe(this, &WeaponChooseMobile::Hide);
  // The same cast as in Subscribe skips the buttons that got a placeholder, so their 0 is not
  // passed to RemoveListener.
  for (size_t i = 0; i < buttons.size() && i < swapListenerIds_.size(); ++i)
    if (auto* b = dynamic_cast<WeaponChooseButtonMobile*>(buttons[i].Get()))
      b->requestWeaponSwap.RemoveListener(swapListenerIds_[i]);
  swapListenerIds_.clear();
}

}  // namespace Gunward::UI
