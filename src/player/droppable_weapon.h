// The part of a weapon's pick-up that the player calls when it drops the weapon: the pick-up
// component of a weapon object derives from this.
#pragma once

#include "core/base.h"

namespace Gunward {

class DroppableWeapon : public Norvik::Core::Base {
 public:
  // Places the weapon in front of the player and makes it collectable again. Called with the
  // pick-up's object already active.
  virtual void DropWeapon() = 0;
};

}  // namespace Gunward
