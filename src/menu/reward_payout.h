// The menu's side of the reward dispatch: the main menu's purpose flags and the payout of owed
// video rewards on the live menu (the slots through RewardHandler, the wheel's spin, the free name).
#pragma once

namespace RewardPayout {

// Plugs this side into the dispatch (done by every main menu manager as it is created).
void Connect();
// Reads and clears the purpose flags of the live main menu (0 when no menu lives).
unsigned TakeRequested();
// Pays every owed purpose when the main menu is live; false (nothing done) otherwise.
bool PayOwed();

}  // namespace RewardPayout
