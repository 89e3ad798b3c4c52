// KillPlane: the floor under every world. A character whose root falls below it dies as from a
// fall (the player) or is removed (a soldier, a zombie), so nobody falls for ever.
#pragma once

#include "platform/core/component.h"

namespace Gunward {

class KillPlane : public Engine::Component {
 public:
  // Metres below the world origin where the fall ends; a scene whose ground lies deeper sets its own.
  static constexpr float DefaultHeight = -100.0f;
  static float Height();
  static void SetHeight(float metres);  // non-finite values are refused (logged)

  void Update() override;
};

}  // namespace Gunward
