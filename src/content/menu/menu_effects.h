// Small moving parts of the menu scene: the reward burst that plays while an effect object is shown,
// a toggle that switches another object with its own, and the pulse of a highlighted object.
#pragma once

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"

namespace Norvik::UI {
class BaseButton;
}

#include <vector>

namespace Engine {
class Selectable;
}

namespace Content::MenuScene {

// While active: its pieces fly out from the centre, turn and fade over the effect's 3 seconds.
class RewardBurst : public Engine::Component {
 public:
  std::vector<Engine::Handle<Engine::GameObject>> pieces;
  float radius = 420;
  void OnEnable() override;
  void Update() override;

 private:
  float age_ = 0;
};

// Keeps another object active exactly while this one is (the weapon stand while the shop shows).
class ActiveWith : public Engine::Component {
 public:
  Engine::Handle<Engine::GameObject> other;
  void OnEnable() override;
  void OnDisable() override;
};

// Breathes the scale of its object (claimable day, the glow of the done button).
class Pulse : public Engine::Component {
 public:
  float speed = 3;
  float amount = 0.06f;
  void Update() override;

 private:
  float t_ = 0;
};

// Shows a button faded while it cannot be pressed (the name's done button before 3 characters).
class DimWhenLocked : public Engine::Component {
 public:
  Engine::Handle<Norvik::UI::BaseButton> button;
  Engine::Handle<Engine::Selectable> gate;  // a second switch on the same button (a level's lock)
  void Update() override;
};

}  // namespace Content::MenuScene
