// Footstep sounds chosen by the surface under the player: FootstepSounds plays them when the walk
// and run clips call it; FootsetpData is the table of surfaces (TextureType) and their clips.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class AudioSource;
}

namespace Gunward {

// One kind of surface: the floor materials it covers and the clips that sound on it.
struct TextureType {
  std::string name;                   // label ("Concrete")
  std::vector<std::string> textures;  // surface material names; a hit's material matches when it contains one
  std::vector<Engine::AudioClipRef> footstepSounds;
};

// The table, searched in order.
struct FootsetpData {
  std::vector<TextureType> textureTypes;
};

class FootstepSounds : public Engine::Component {
 public:
  uint32_t footstepLayers = 1;  // what counts as ground (the default layer)
  Engine::Handle<Engine::AudioSource> audioSource;
  std::shared_ptr<const FootsetpData> footsetpData;  // shared by every player copy
  bool canPlaySound = true;

  // Seconds of game time between two footsteps at least.
  static constexpr float CoolDown = 0.15f;
  // Length of the ground probe, from a metre above the feet straight down.
  static constexpr float ProbeLength = 1.3f;

  // Called by the walk and run clips: a sound for the surface under the feet, at most one per
  // CoolDown.
  void PlayFootstepSound();
  // Plays a clip of the first surface type whose materials the given material name contains;
  // a type with no clips ends the search silently. Returns the clip played, or null.
  const Engine::AudioClip* PlaySurfaceSound(std::string_view materialName);
  static void PlaySound(Engine::AudioSource& audioS, const Engine::AudioClipRef& clip, bool randomizePitch,
                        float randomPitchMin, float randomPitchMax);

  void Update() override;

 private:
  float coolDownLeft_ = 0;
};

}  // namespace Gunward
