// The reward dispatch: what a rewarded video is for, and its payout once it has finished.
//
// A video request of the menu sets a purpose flag on the main menu; the ad controller takes the
// flags when it shows the video (TakeRequested), so a request whose video never shows leaves
// nothing behind. When the video finishes (on either network) its purposes are stored as owed
// (Owe), and the owed rewards are paid on the live main menu (PayOwed), in the order energy, the
// four currency slots, the wheel's spin, the free name. Each slot's payout, its cooldown and the
// clearing of its owed mark land in one store transaction, so a reward is paid once or not at all
// whatever instant the process stops; a finished video whose menu is not live (a level, a scene
// change) is paid when the menu is live again, also after a restart.
//
// The controllers know nothing of the menu: the menu plugs its side in (Connect) when its manager
// is created, and until then no request is taken and owed rewards wait in the store.
#pragma once

namespace RewardDispatch {

enum Purpose : unsigned {
  freeEnergy = 1u << 0,
  Hour1 = 1u << 1,
  Hour2 = 1u << 2,
  Hour3 = 1u << 3,
  Hour4 = 1u << 4,
  Spin1 = 1u << 5,
  FreeName = 1u << 6,
  All = (1u << 7) - 1,
};

// The menu's side: reading and clearing the live menu's purpose flags, and paying what is owed on
// the live menu (false, nothing done, when no menu is live or the store refused).
struct MenuSide {
  unsigned (*takeRequested)() = nullptr;
  bool (*payOwed)() = nullptr;
};
void Connect(MenuSide side);

// Reads and clears the purpose flags of the live main menu (0 when no menu lives).
unsigned TakeRequested();
// Stores finished purposes as owed (added to those owed already).
void Owe(unsigned purposes);
// The purposes owed now.
unsigned Owed();
// Pays every owed purpose when the main menu is live and started; false (nothing done) otherwise.
bool PayOwed();
// The currency slot (1..5) of a purpose, or 0.
int SlotOf(Purpose purpose);

}  // namespace RewardDispatch
