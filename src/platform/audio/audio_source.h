// AudioSource: the component that plays clips from its object's position, and AudioListener: the
// ears of the scene (on the camera) with the game's master volume.
//
// Playing state and play position are kept by the source itself and advance with the frame time,
// so a headless run (no device, or the deterministic loopback device) reports exactly what a run
// with a sound card reports. A non-looping clip stops being played once its length has passed at
// the source's pitch.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"

#include <cstdint>
#include <vector>

namespace Engine {

namespace Audio::detail {
class System;
}

class AudioSource final : public Component {
 public:
  AudioSource() = default;
  ~AudioSource() override;

  // The clip Play() plays; changing it stops the current play (not the one-shots).
  const AudioClipRef& Clip() const { return clip_; }
  void SetClip(AudioClipRef clip);

  float Volume() const { return volume_; }
  void SetVolume(float volume);  // clamped to 0..1
  float Pitch() const { return pitch_; }
  void SetPitch(float pitch);  // playback speed, clamped to 0.05..4
  bool Loop() const { return loop_; }
  void SetLoop(bool loop);
  // A muted source goes on playing (its time advances) but is not heard.
  bool Mute() const { return mute_; }
  void SetMute(bool mute) { mute_ = mute; }
  // 0 = heard the same wherever it is (interface, music), 1 = fully positional.
  float SpatialBlend() const { return spatialBlend_; }
  void SetSpatialBlend(float blend);  // clamped to 0..1
  // Metres: full volume within MinDistance, attenuation stops beyond MaxDistance.
  float MinDistance() const { return minDistance_; }
  void SetMinDistance(float metres);
  float MaxDistance() const { return maxDistance_; }
  void SetMaxDistance(float metres);
  // Starts the clip whenever the source becomes enabled (scene music, a helicopter's rotor).
  bool PlayOnEnable() const { return playOnEnable_; }
  void SetPlayOnEnable(bool play) { playOnEnable_ = play; }
  // When set, the source holds still while the time scale is 0 (the game is paused); by default
  // sounds go on while paused, so that interface sounds of the pause menu are heard.
  bool PausesWithTimeScale() const { return pausesWithTimeScale_; }
  void SetPausesWithTimeScale(bool pauses) { pausesWithTimeScale_ = pauses; }

  // Plays the clip from the start (after Pause: from the start too; use UnPause to go on).
  void Play();
  // Stops the clip and every one-shot.
  void Stop();
  void Pause();
  void UnPause();
  // Plays a clip once on top of whatever this source plays (overlapping; the clip and the play
  // position of the source are not touched). volumeScale multiplies the source's volume.
  void PlayOneShot(AudioClipRef clip, float volumeScale = 1);

  // True while the clip or any one-shot plays (also while muted; false while paused).
  bool IsPlaying() const;
  bool IsPaused() const { return paused_; }
  // Seconds into the clip (0 when stopped).
  float Time() const { return mainPlaying_ ? static_cast<float>(main_.time) : 0.0f; }
  void SetTime(float seconds);  // clamped into the clip
  // One-shots still sounding; the oldest is cut when a source would exceed MaxOneShots.
  int OneShotCount() const { return static_cast<int>(oneShots_.size()); }
  static constexpr int MaxOneShots = 12;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  friend class Audio::detail::System;
  // One sound this source plays: its clip or a one-shot.
  struct Voice {
    AudioClipRef clip;
    double time = 0;  // seconds into the clip
    float volumeScale = 1;
    float startedAt = 0;  // unscaled time at the start: a sound started in this frame waits for the next
    bool paused = false;  // paused by the game
    bool devicePaused = false;  // what the device was last told
    int deviceVoice = -1;       // the device's voice, -1 when none
  };
  bool Advance(Voice& voice, double seconds, float now, bool loop);
  void StopVoice(Voice& voice);
  void LogStart(const AudioClip& clip);

  AudioClipRef clip_;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  bool mute_ = false;
  float spatialBlend_ = 0;
  float minDistance_ = 1;
  float maxDistance_ = 500;
  bool playOnEnable_ = false;
  bool pausesWithTimeScale_ = false;

  bool mainPlaying_ = false;  // the clip plays (or is paused mid-way)
  bool paused_ = false;
  Voice main_;
  std::vector<Voice> oneShots_;
  bool registered_ = false;
};

class AudioListener final : public Component {
 public:
  // The game's master volume, 0..1; kept across scenes and listeners.
  static void SetVolume(float volume);
  static float Volume();
  // The listener the audio is heard from (the last one enabled), or null.
  static AudioListener* Current();

  ~AudioListener() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

}  // namespace Engine
