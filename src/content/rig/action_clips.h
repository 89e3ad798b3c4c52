// Builders of the hand-keyed clips (internal to the rig).
#pragma once

#include "content/rig/humanoid_clips.h"

namespace Content {

ClipPtr MakeRifleHold();
ClipPtr MakeAim();
ClipPtr MakeReload();
ClipPtr MakeChangeWeapon();
ClipPtr MakeGrenadeStand();
ClipPtr MakeGrenadeThrow();
ClipPtr MakeJumpStart();
ClipPtr MakeJumpAir();
ClipPtr MakeJumpLand();
ClipPtr MakeDrive();
ClipPtr MakeFallDeath(const char* name, bool forwards, bool armsRaised);
ClipPtr MakeZombieAttack();

}  // namespace Content
