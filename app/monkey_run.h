// The program's random-player run (--monkey SECONDS).
#pragma once

#include "options.h"

namespace Engine {
class Runtime;
}

namespace App {

// Plays the monkey on the running game (its first scene already asked for) and prints its log and
// the summary line on standard output. 0 when no invariant broke, 1 when one did.
int RunMonkey(Engine::Runtime& runtime, const Options& options);

}  // namespace App
