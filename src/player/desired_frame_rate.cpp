// The target frame rate.
#include "player/desired_frame_rate.h"

#include "platform/window/screen.h"

namespace Gunward {

void DesiredFrameRate::Awake() {
  Engine::Screen::SetTargetFrameRate(frameRate);
}

}  // namespace Gunward
