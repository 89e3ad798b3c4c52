// UI_Controller, ButtonHANDLER and Text_Managers.
#include "menu/menu_helpers.h"

#include "menu/menu_util.h"
#include "platform/store/store.h"
#include "platform/ui/button.h"

void UI_Controller::Start() {
  GameStatus = Engine::Store::GetInt("InGame", GameStatus);
  if (GameStatus == 1) {
    Engine::Store::SetInt("InGame", 0);
    MenuUtil::SetActive(MissionPanel, true);
    MenuUtil::SetActive(MainMenuPanel, false);
  } else {
    MenuUtil::SetActive(MainMenuPanel, true);
  }
}

void ButtonHANDLER::BtnOnClick() {
  StartCoroutine(ButonTimer());
}

Engine::Routine ButtonHANDLER::ButonTimer() {
  Engine::Button* own = GetGameObject().GetComponent<Engine::Button>();
  if (own) own->SetInteractable(false);
  co_await Engine::WaitForSeconds{3};
  if (Engine::Button* b = GetGameObject().GetComponent<Engine::Button>()) b->SetInteractable(true);
}

void Text_Managers::OnEnable() {
  StartCoroutine(_Start());
}

Engine::Routine Text_Managers::_Start() {
  co_await Engine::WaitForSeconds{delay};
  for (;;) {
    for (size_t k = 0; k < Text.size(); ++k) {
      for (size_t i = 0; i < Text.size(); ++i) MenuUtil::SetActive(Text[i], i == k);
      co_await Engine::WaitForSeconds{delay};
    }
  }
}
