// The showcase's interface panel: the kit's three button styles and a typed-out text.
#pragma once

namespace Content {

// Adds a screen-space canvas with a panel holding a colour, an image and a scale button and a text.
void BuildShowcasePanel();

}  // namespace Content
