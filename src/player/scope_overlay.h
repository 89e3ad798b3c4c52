// ScopeOverlay: the view through a sniper scope (black surround, round lens, reticle) laid over the
// screen while the player looks through a first-person scope.
#pragma once

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"

namespace Gunward {

// Lives on the player. Shows Overlay when aiming starts with a weapon that scopes first-person and
// hides it when aiming ends or the player is switched off; the overlay is destroyed with the player.
class ScopeOverlay : public Engine::Component {
 public:
  Engine::Handle<Engine::GameObject> Overlay;  // a screen-space canvas root, built hidden

  bool IsShown() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void OnPlayerAimActivated();
  void OnPlayerAimDeactivated();

 private:
  void Show(bool shown);
  // Whether this object's player is looking through a first-person scope now.
  bool Scoping() const;
};

}  // namespace Gunward
