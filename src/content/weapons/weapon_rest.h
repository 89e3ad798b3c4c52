// WeaponRest: lays a weapon that is not carried on the ground beneath it, flat on its side, so a
// weapon placed by a level or dropped by the player lies on the floor instead of hovering where it
// was put.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace Gunward {
class WeaponPickUp;
}

namespace Content {

class WeaponRest : public Engine::Component {
 public:
  // Metres above the weapon's origin where the downward ray starts, and how far it looks.
  static constexpr float RayLift = 0.3f;
  static constexpr float RayLength = 50.0f;

  void Awake() override;
  // A weapon that starts without a parent is lying in the level: it is settled at once.
  void Start() override;
  void OnDestroy() override;

  // Turns the weapon onto its side (keeping its heading) and moves it down or up until its lowest
  // part touches the first level surface under it. Nothing when there is no surface below.
  bool Settle();

 private:
  Engine::Handle<Gunward::WeaponPickUp> pickUp_;
  int droppedListener_ = 0;
};

// The lowest world height of the weapon's visible parts (its origin's height when it has none).
float LowestPoint(const Engine::GameObject& weapon);

}  // namespace Content
