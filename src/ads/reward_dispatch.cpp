// The reward dispatch: the owed rewards in the store, and the menu's side it forwards to.
#include "ads/reward_dispatch.h"

#include "progress/stored_keys.h"

namespace RewardDispatch {
namespace {

MenuSide& Side() {
  static MenuSide side;
  return side;
}

}  // namespace

void Connect(MenuSide side) {
  Side() = side;
}

unsigned TakeRequested() {
  return Side().takeRequested ? Side().takeRequested() & All : 0;
}

bool PayOwed() {
  return Side().payOwed && Side().payOwed();
}

void Owe(unsigned purposes) {
  purposes &= All;
  if (purposes == 0) return;
  StoredKeys::videoRewardOwed.Set(static_cast<int>(Owed() | purposes));
}

unsigned Owed() {
  return static_cast<unsigned>(StoredKeys::videoRewardOwed.Get()) & All;
}

int SlotOf(Purpose purpose) {
  switch (purpose) {
    case freeEnergy:
      return 1;
    case Hour1:
      return 2;
    case Hour2:
      return 3;
    case Hour3:
      return 4;
    case Hour4:
      return 5;
    default:
      return 0;
  }
}

}  // namespace RewardDispatch
