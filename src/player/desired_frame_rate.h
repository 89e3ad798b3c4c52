// DesiredFrameRate: sets the frame rate the program aims for when the scene starts.
#pragma once

#include "platform/core/component.h"

namespace Gunward {

class DesiredFrameRate : public Engine::Component {
 public:
  int frameRate = 60;  // frames per second

  void Awake() override;
};

}  // namespace Gunward
