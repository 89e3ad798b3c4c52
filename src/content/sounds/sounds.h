// The game's sound library: every clip is synthesised from code (no sound files) the first time
// it is played, its length known before; music is streamed while it plays. A clip lives while
// something holds it (the sources and components of a scene) and is made again after.
#pragma once

#include "platform/audio/audio_clip.h"

#include <string_view>
#include <vector>

namespace Engine::Sounds {

// The clip with this name ("Shot_Rifle", "Footstep_Grass_3", "UI_Next", "Music_Level"...): the one
// alive now, else a new one whose samples are made when first played (with a sound card, on a
// worker thread right away); null (and an error logged) for an unknown name.
AudioClipRef Get(std::string_view name);
// Gets the clip ready ahead of its first play, for a clip first heard in the middle of a fight:
// held for the rest of the process and, with any sound device, synthesised on a worker thread now
// (a play that comes first makes it itself). Logs an unknown name as Get does.
void Prefetch(std::string_view name);
// Whether Get would return the clip at once: made already, or made by its worker (never waits).
bool Ready(std::string_view name);
// Whether the library can make a clip of this name (does not synthesise it).
bool Has(std::string_view name);
// Every name the library knows, in a fixed order.
const std::vector<std::string_view>& Names();
// How many variants a numbered family has ("Footstep_Grass" → 4); 0 for an unknown family.
int VariantCount(std::string_view family);

}  // namespace Engine::Sounds
