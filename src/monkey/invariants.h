// The game's invariants as a player could break them: every stored key within its meaning, the
// carried weapon owned, an applied skin bought, and the playing character's counts within bounds.
#pragma once

#include <string>

namespace Monkey {

// Empty while every invariant holds; otherwise one sentence naming the first one broken.
std::string CheckInvariants();

}  // namespace Monkey
