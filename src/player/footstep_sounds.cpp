// Footstep sounds: the cool-down, the ground probe and the surface lookup.
#include "player/footstep_sounds.h"

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

namespace Gunward {

// Limits and picks footstep sounds. PlayFootstepSound closes canPlaySound and starts the
// cool-down, then casts a ray to the ground and passes the material name to PlaySurfaceSound,
// which searches the table. Update counts the cool-down and reopens canPlaySound, so without it
// running a single step would sound.
void FootstepSounds::Update() {
  if (canPlaySound) return;
  coolDownLeft_ -= Engine::Time::DeltaTime();
  if (coolDownLeft_ <= 0) canPlaySound = true;
}

void FootstepSounds::PlayFootstepSound() {
  if (!canPlaySound) return;
  canPlaySound = false;
  coolDownLeft_ = CoolDown;
  const Engine::Transform& t = GetTransform();
  Engine::RaycastHit hit;
  // An upright probe starts 1 m above the origin and runs 1.3 m down, so ground up to 0.3 m below
  // the origin still counts.
  if (!Engine::Physics::Raycast(t.Position() + t.Up(), Engine::Vec3s::Down, hit, ProbeLength, footstepLayers))
    return;
  if (!hit.collider) return;
  PlaySurfaceSound(hit.collider->Material().name);
}

const Engine::AudioClip* FootstepSounds::PlaySurfaceSound(std::string_view materialName) {
  if (!footsetpData) return nullptr;
  for (const TextureType& type : footsetpData->textureTypes) {
    if (type.footstepSounds.empty()) return nullptr;
    for (const std::string& texture : type.textures) {
      // An empty texture name would be found in every material name, so it is skipped.
      if (texture.empty() || materialName.find(texture) == std::string_view::npos) continue;
      const int pick = Engine::Random::Range(0, static_cast<int>(type.footstepSounds.size()));
      const Engine::AudioClipRef& clip = type.footstepSounds[static_cast<size_t>(pick)];
      if (Engine::AudioSource* source = audioSource.Get(); source && clip)
        PlaySound(*source, clip, true, 0.9f, 1.1f);
      return clip.get();
    }
  }
  return nullptr;
}

void FootstepSounds::PlaySound(Engine::AudioSource& audioS, const Engine::AudioClipRef& clip,
                               bool randomizePitch, float randomPitchMin, float randomPitchMax) {
  audioS.SetClip(clip);
  if (randomizePitch) audioS.SetPitch(Engine::Random::Range(randomPitchMin, randomPitchMax));
  audioS.Play();
}

}  // namespace Gunward
