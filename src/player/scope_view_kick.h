// ScopeViewKick: the kick of a shot fired through a first-person scope, given to the view itself
// (the scope hides the weapon's model, so tilting the model would show nothing).
#pragma once

#include "core/base.h"

namespace Gunward {

class ScopeViewKick : public Norvik::Core::Base {
 public:
  void Awake() override;
  void OnDestroy() override;
  // A shot while the drawn weapon's first-person scope is up tilts this object by the weapon's
  // WeaponRotationShooting (local Euler degrees).
  void OnPlayerFire();
  // Eases the tilt back by the weapon's BackSpeed each frame; gone at once when the scope closes.
  void LateUpdate() override;

 private:
  bool kicked_ = false;  // off its rest rotation
};

}  // namespace Gunward
