// Keeps what the pause, end and loading screens show clear of the medium rectangle banner those
// screens carry at the top left.
#pragma once

#include "platform/core/game_object.h"

namespace Content::Interface {

// A centred element of the given width (canvas units) moves right where it would reach under the
// medium rectangle (16:9 and narrower screens), as far as the screen's right margin allows; it is
// placed again whenever the screen's size changes. Elements given the same width move together.
void KeepClearOfMediumBanner(Engine::GameObject& element, float width);

}  // namespace Content::Interface
