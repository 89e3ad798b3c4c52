// PlayerMenuWeapon: draws the weapon chosen in the menu's shop when the level starts.
#pragma once

#include "platform/core/component.h"

namespace Gunward {

class PlayerMenuWeapon : public Engine::Component {
 public:
  // Before the first frame: the PlayerBehaviour of this object draws the stored menu weapon.
  void Start() override;
};

}  // namespace Gunward
