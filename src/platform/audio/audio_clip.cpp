// Audio clips: conversion to 16-bit PCM and the process-wide clip ids.
#include "platform/audio/audio_clip.h"

#include "platform/audio/audio_device.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>

namespace Engine {

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int channels, int frequency,
                                             std::span<const float> samples) {
  assert((channels == 1 || channels == 2) && frequency > 0);
  static std::atomic<uint32_t> nextId{1};
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name_ = std::move(name);
  clip->channels_ = channels == 2 ? 2 : 1;
  clip->frequency_ = std::max(1, frequency);
  size_t count = samples.size() - samples.size() % static_cast<size_t>(clip->channels_);
  clip->data_.resize(count);
  for (size_t i = 0; i < count; ++i) {
    float v = samples[i];
    if (!std::isfinite(v)) v = 0;
    clip->data_[i] = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
  }
  clip->id_ = nextId++;
  return clip;
}

AudioClip::~AudioClip() {
  Audio::detail::ForgetClip(id_);
}

}  // namespace Engine
