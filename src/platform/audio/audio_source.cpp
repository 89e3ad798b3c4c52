// AudioSource and AudioListener: the play state kept in game logic (independent of any device),
// and the registration that lets the audio system mirror them onto the sound device.
#include "platform/audio/audio_source.h"

#include "platform/audio/audio_system.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

#include <algorithm>
#include <cmath>

namespace Engine {

AudioSource::~AudioSource() {
  Audio::detail::System::Unregister(*this);
  StopVoice(main_);
  for (Voice& v : oneShots_) StopVoice(v);
}

void AudioSource::SetClip(AudioClipRef clip) {
  if (clip_ == clip) return;
  if (mainPlaying_) {
    StopVoice(main_);
    mainPlaying_ = false;
  }
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0;
}
void AudioSource::SetPitch(float pitch) {
  pitch_ = std::isfinite(pitch) ? std::clamp(pitch, 0.05f, 4.0f) : 1;
}
void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
}
void AudioSource::SetSpatialBlend(float blend) {
  spatialBlend_ = std::isfinite(blend) ? std::clamp(blend, 0.0f, 1.0f) : 0;
}
void AudioSource::SetMinDistance(float metres) {
  minDistance_ = std::isfinite(metres) ? std::max(0.01f, metres) : 1;
  maxDistance_ = std::max(maxDistance_, minDistance_);
}
void AudioSource::SetMaxDistance(float metres) {
  maxDistance_ = std::isfinite(metres) ? std::max(minDistance_, metres) : 500;
}

void AudioSource::Play() {
  if (!clip_) return;
  if (!IsActiveAndEnabled()) {
    Log::Warningf("AudioSource on \"{}\": cannot play while disabled or inactive.", GetGameObject().Name());
    return;
  }
  StopVoice(main_);
  main_ = Voice{};
  main_.clip = clip_;
  main_.startedAt = Time::UnscaledTime();
  mainPlaying_ = true;
  // Play resumes nothing: a paused source starts over, its one-shots carry on.
  paused_ = false;
  for (Voice& v : oneShots_) v.paused = false;
  LogStart(*clip_);
}

void AudioSource::Stop() {
  StopVoice(main_);
  mainPlaying_ = false;
  for (Voice& v : oneShots_) StopVoice(v);
  oneShots_.clear();
  paused_ = false;
}

void AudioSource::Pause() {
  paused_ = true;
  main_.paused = true;
  for (Voice& v : oneShots_) v.paused = true;
}

void AudioSource::UnPause() {
  paused_ = false;
  main_.paused = false;
  for (Voice& v : oneShots_) v.paused = false;
}

void AudioSource::PlayOneShot(AudioClipRef clip, float volumeScale) {
  if (!clip) {
    Log::Errorf("AudioSource on \"{}\": PlayOneShot was given no clip.", GetGameObject().Name());
    return;
  }
  if (!IsActiveAndEnabled()) {
    Log::Warningf("AudioSource on \"{}\": cannot play while disabled or inactive.", GetGameObject().Name());
    return;
  }
  if (oneShots_.capacity() == 0) oneShots_.reserve(MaxOneShots);
  if (static_cast<int>(oneShots_.size()) >= MaxOneShots) {
    StopVoice(oneShots_.front());
    oneShots_.erase(oneShots_.begin());
  }
  Voice v;
  v.volumeScale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 1;
  v.startedAt = Time::UnscaledTime();
  LogStart(*clip);
  v.clip = std::move(clip);
  oneShots_.push_back(std::move(v));
}

bool AudioSource::IsPlaying() const {
  if (mainPlaying_ && !main_.paused) return true;
  for (const Voice& v : oneShots_)
    if (!v.paused) return true;
  return false;
}

void AudioSource::SetTime(float seconds) {
  if (!clip_ || !mainPlaying_) return;
  double t = std::isfinite(seconds) ? std::clamp<double>(seconds, 0.0, clip_->Length()) : 0.0;
  // The device voice restarts at the new position on the next sync.
  StopVoice(main_);
  main_.time = t;
}

void AudioSource::OnEnable() {
  // Room for every one-shot it may hold, taken when it appears rather than at its first sound in play.
  if (oneShots_.capacity() == 0) oneShots_.reserve(MaxOneShots);
  Audio::detail::System::Register(*this);
  if (playOnEnable_ && clip_) Play();
}

void AudioSource::OnDisable() {
  Stop();
  Audio::detail::System::Unregister(*this);
}

void AudioSource::OnDestroy() {
  Stop();
  Audio::detail::System::Unregister(*this);
}

bool AudioSource::Advance(Voice& v, double seconds, float now, bool loop) {
  // A sound started during this frame (before or after this update) has not been heard yet; one
  // started between frames has been heard for the whole of this one.
  if (v.paused || !(now > v.startedAt) || !v.clip) return true;
  double length = v.clip->Length();
  v.time += seconds * pitch_;
  if (length <= 0) return false;
  if (v.time < length) return true;
  if (!loop) return false;
  v.time = std::fmod(v.time, length);
  return true;
}

void AudioSource::Update() {
  // The play position follows the frame time, never a device clock, so headless runs and runs with
  // a sound card agree. Sounds go on at time scale 0 unless this source pauses with the game.
  if (pausesWithTimeScale_ && Engine::Time::TimeScale() <= 0) return;
  double dt = Engine::Time::UnscaledDeltaTime();
  float now = Engine::Time::UnscaledTime();
  if (mainPlaying_ && !Advance(main_, dt, now, loop_)) {
    StopVoice(main_);
    mainPlaying_ = false;
  }
  for (size_t i = 0; i < oneShots_.size();) {
    if (Advance(oneShots_[i], dt, now, false)) {
      ++i;
    } else {
      StopVoice(oneShots_[i]);
      oneShots_.erase(oneShots_.begin() + static_cast<long>(i));
    }
  }
}

void AudioSource::StopVoice(Voice& v) {
  if (v.deviceVoice >= 0) Audio::detail::System::StopDeviceVoice(v.deviceVoice);
  v.deviceVoice = -1;
  v.devicePaused = false;
}

void AudioSource::LogStart(const AudioClip& clip) {
  Audio::detail::System::RecordStart(clip, GetGameObject());
}

// AudioListener.

void AudioListener::SetVolume(float volume) {
  Audio::detail::System::SetMasterVolume(volume);
}
float AudioListener::Volume() {
  return Audio::detail::System::MasterVolume();
}
AudioListener* AudioListener::Current() {
  return Audio::detail::System::CurrentListener();
}
void AudioListener::OnEnable() {
  Audio::detail::System::RegisterListener(*this);
}
void AudioListener::OnDisable() {
  Audio::detail::System::UnregisterListener(*this);
}
void AudioListener::OnDestroy() {
  Audio::detail::System::UnregisterListener(*this);
}
AudioListener::~AudioListener() {
  Audio::detail::System::UnregisterListener(*this);
}

}  // namespace Engine
