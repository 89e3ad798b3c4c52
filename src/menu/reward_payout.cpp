// The menu's side of the reward dispatch: purpose flags and the payout on the live menu.
#include "menu/reward_payout.h"

#include "ads/reward_dispatch.h"
#include "menu/main_menu_manager.h"
#include "menu/reward_handler.h"
#include "menu/spin_wheel.h"
#include "platform/core/game_object.h"
#include "progress/stored_keys.h"

namespace RewardPayout {
namespace {

using namespace RewardDispatch;

MainMenuManager* LiveMenu() {
  MainMenuManager* m = MainMenuManager::Instance.Get();
  return m && m->GetGameObject().ActiveInHierarchy() ? m : nullptr;
}

}  // namespace

void Connect() {
  RewardDispatch::Connect({&TakeRequested, &PayOwed});
}

unsigned TakeRequested() {
  MainMenuManager* m = MainMenuManager::Instance.Get();
  if (!m) return 0;
  unsigned p = 0;
  bool* flags[] = {&m->freeEnergy, &m->Hour1, &m->Hour2, &m->Hour3, &m->Hour4, &m->Spin1, &m->FreeName};
  for (unsigned i = 0; i < 7; ++i) {
    if (*flags[i]) p |= 1u << i;
    *flags[i] = false;
  }
  return p;
}

bool PayOwed() {
  MainMenuManager* menu = LiveMenu();
  if (!menu) return false;
  for (Purpose p : {freeEnergy, Hour1, Hour2, Hour3, Hour4}) {
    if (!(Owed() & p)) continue;
    if (!RewardHandler::Payout(SlotOf(p), p)) return false;  // the store refused: kept owed
  }
  // The wheel's spin and the free name are actions of the menu, not goods: the mark goes first, so
  // an action is never repeated.
  if (Owed() & Spin1) {
    StoredKeys::videoRewardOwed.Set(static_cast<int>(Owed() & ~Spin1));
    if (SpinWheel* wheel = SpinWheel::Instance.Get()) wheel->GiveRewardforwatchingVideoAd();
  }
  if (Owed() & FreeName) {
    StoredKeys::videoRewardOwed.Set(static_cast<int>(Owed() & ~FreeName));
    if (MainMenuManager* m = LiveMenu()) m->GiveFreeNamePanel();
  }
  return true;
}

}  // namespace RewardPayout
