// A soft dark disc on the ground under a character: grounds it where the sun's shadow falls
// behind or is too small to read (noon sun, the far cascade).
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace Engine {

class ContactShadow : public Component {
 public:
  float radius = 0.5f;     // metres
  float strength = 0.55f;  // darkening at the centre, 0..1
  float height = 0.0f;     // of the ground below the object's position, metres

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  int slot_ = -1;
};

}  // namespace Engine
