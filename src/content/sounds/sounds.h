// The game's sound library: every clip is synthesised from code the first time it is asked for and
// then kept for the rest of the process (no sound files).
#pragma once

#include "platform/audio/audio_clip.h"

#include <string_view>
#include <vector>

namespace Engine::Sounds {

// The clip with this name ("Shot_Rifle", "Footstep_Grass_3", "UI_Next", "Music_Level"...), made on
// first use; null (and an error logged) for an unknown name.
AudioClipRef Get(std::string_view name);
// Starts synthesising the clip on a worker thread, so that a later Get takes it without holding up
// a frame (Get waits for the worker if it is still busy). Does nothing for a clip already made or
// started, and logs an unknown name as Get does.
void Prefetch(std::string_view name);
// Whether the library can make a clip of this name (does not synthesise it).
bool Has(std::string_view name);
// Every name the library knows, in a fixed order.
const std::vector<std::string_view>& Names();
// How many variants a numbered family has ("Footstep_Grass" → 4); 0 for an unknown family.
int VariantCount(std::string_view family);

}  // namespace Engine::Sounds
