// Internal to the audio facility: the device layer that mirrors sources onto a sound device
// (OpenAL Soft, a hardware or loopback device). No OpenAL type appears here.
#pragma once

#include "platform/core/math.h"

#include <cstdint>

namespace Engine {
class AudioClip;
}

namespace Engine::Audio::detail {

// What a device voice should sound like right now.
struct VoiceParams {
  float gain = 1;  // source volume × one-shot scale × (0 when muted)
  float pitch = 1;
  bool loop = false;
  bool positional = false;  // false: heard at the listener
  Vec3 position{0, 0, 0};   // listener-relative, in the game's axes (x right, y up, z forward)
  float minDistance = 1, maxDistance = 500;
};

class Device {
 public:
  virtual ~Device() = default;
  // Starts a clip at an offset (seconds); returns a voice id, or -1 when no voice is free.
  virtual int Start(const AudioClip& clip, float offset, const VoiceParams& params) = 0;
  virtual void Update(int voice, const VoiceParams& params) = 0;
  virtual void SetPaused(int voice, bool paused) = 0;
  virtual void Stop(int voice) = 0;
  virtual void SetMasterGain(float gain) = 0;
  // Mixes seconds of sound (loopback only) and returns the peak of what was mixed.
  virtual float Render(float seconds) = 0;
  virtual void ForgetClip(uint32_t clipId) = 0;
  // A clip the play ahead may start, and how many references hold it (its share of the voices).
  struct PlayClip {
    const AudioClip* clip;
    long holders;
  };
  // Before play: buffers for the clips, the free voices shared out among them (each clip one,
  // the rest by holders) and the device's per-voice state made for every voice playing at once,
  // so that starting and changing sounds while playing allocates nothing.
  virtual void Prepare(const PlayClip* clips, int count) = 0;
};

// The device in use, or null (no audio system installed, or no device at all).
Device* CurrentDevice();
void ForgetClip(uint32_t clipId);

}  // namespace Engine::Audio::detail
