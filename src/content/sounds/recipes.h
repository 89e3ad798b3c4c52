// The recipes of the sound library: each makes one clip's samples (mono unless it says stereo).
// Internal to the library; the library's table in sounds.cpp names them.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/audio/synth.h"

#include <functional>
#include <memory>
#include <vector>

namespace Engine::Sounds::Recipes {

using Samples = std::vector<float>;

// Renders seconds of mono sound, one call of f(t, i) per sample (t in seconds, i the index).
Samples Render(float seconds, const std::function<float(float, int)>& f);
// Finishes an effect: DC removed, a short fade-out, peak normalised.
void Finish(Samples& s, float peak, float fadeSeconds = 0.01f);
// A MIDI note number's frequency (69 = A4 = 440 Hz).
float Note(float midi);

enum Weapon { Pistol, Rifle, Sniper };
enum Surface { Concrete, Dirt, Grass, Metal, Wood, Flesh };

// Weapons (weapons.cpp).
Samples Shot(int weapon);
Samples EmptyClick(int);
Samples Reload(int full);  // full adds the bolt pull
Samples Explosion(int big);
Samples Impact(int surface);

// Player and world foley (foley.cpp).
Samples Footstep(int surfaceAndVariant);  // surface * 16 + variant
Samples Jump(int);
Samples Land(int);
Samples ScopeZoom(int in);
Samples WeaponChange(int);
Samples PlayerHit(int);
Samples ZombieGrowl(int variant);
Samples ZombieStrike(int);
Samples CarEngineLoop(int);
Samples HelicopterRotorLoop(int);
Samples HelicopterFlyBy(int);
Samples GateOpen(int);

// Interface and event sounds (interface.cpp).
Samples UiBlip(int kind);
Samples ErrorBuzz(int);
Samples Headshot(int);
Samples HealthCritical(int);
Samples Chime(int kind);
Samples Coins(int);
Samples Whoosh(int kind);
Samples PlayerDeath(int);
Samples Fanfare(int big);

// Music loops, stereo interleaved (music.cpp), streamed while they play.
enum MusicPiece { MenuCalm, MenuBright, LevelTense };
int MusicFrames(int piece);  // frames in one time round, without rendering any
std::unique_ptr<AudioStream> MusicStream(int piece, int startFrame);
Samples Music(int piece);  // one whole time round
// The unmastered mix's offsets and peak over a whole time round, beside the figures the piece
// keeps for its master (they must agree).
struct MusicLevels {
  float dcLeft = 0, dcRight = 0, peak = 0;
  float storedDcLeft = 0, storedDcRight = 0, storedPeak = 0;
};
MusicLevels MeasureMusic(int piece);

}  // namespace Engine::Sounds::Recipes
