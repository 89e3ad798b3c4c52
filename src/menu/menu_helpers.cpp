// UI_Controller, ButtonHANDLER and Text_Managers.
#include "menu/menu_helpers.h"

#include "core/ui/base_button.h"
#include "menu/menu_util.h"
#include "platform/store/store.h"
#include "progress/stored_keys.h"

// Start-up and timing behaviour for menu objects: a stored flag picks the first panel, a pressed
// button is locked for three seconds, and a set of texts takes turns, one visible at a time. The
// three classes share no state. The last two do their work in routines, started by a press or by
// enabling.
void UI_Controller::Start() {
  GameStatus = StoredKeys::InGame.GetOr(GameStatus);
  if (GameStatus == 1) {
    StoredKeys::InGame.Set(0);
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
  Norvik::UI::BaseButton* own = GetGameObject().GetComponent<Norvik::UI::BaseButton>();
  if (own) own->SetIsInteractable(false);
  co_await Engine::WaitForSeconds{3};
  // Looked up again because the button may have gone during the wait.
  if (Norvik::UI::BaseButton* b = GetGameObject().GetComponent<Norvik::UI::BaseButton>())
    b->SetIsInteractable(true);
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
