// Audio clips: conversion to 16-bit PCM, lazy and streamed samples, and the process-wide clip ids.
#include "platform/audio/audio_clip.h"

#include "platform/audio/audio_device.h"
#include "platform/core/log.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <mutex>

namespace Engine {

namespace {

// Sum of the data_ sizes of the live clips; code that resizes or frees data_ must adjust it by the
// same bytes.
std::atomic<uint64_t> heldBytes{0};
std::atomic<uint64_t> madeCount{0};

uint32_t NextId() {
  static std::atomic<uint32_t> next{1};
  return next++;
}

// Weak references to every clip made, pruned as clips die.
struct LiveClips {
  std::mutex mutex;
  std::vector<std::weak_ptr<const AudioClip>> clips;
};
LiveClips& Live() {
  // Never deleted, so the list and its mutex stay usable while other statics are destroyed at
  // exit.
  static auto* live = new LiveClips();
  return *live;
}

// Enters a new clip in the list of live ones.
void Register(const std::shared_ptr<AudioClip>& clip) {
  LiveClips& live = Live();
  std::lock_guard lock(live.mutex);
  live.clips.emplace_back(clip);
}

}  // namespace

uint64_t AudioClip::HeldBytes() {
  return heldBytes.load();
}

uint64_t AudioClip::MadeCount() {
  return madeCount.load();
}

// The finite test comes first because clamp lets NaN through; infinity also becomes silence, not
// full scale. 1 maps to 32767, -1 to -32767 and 0.5 to 16384.
int16_t AudioClip::ToPcm(float v) {
  if (!std::isfinite(v)) v = 0;
  return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

void AudioClip::ForEachLive(
    const std::function<void(const std::shared_ptr<const AudioClip>&, long holders)>& visit) {
  // Strong references are gathered under the lock but visited after it is released, so visit may
  // create clips, which takes the same mutex.
  std::vector<std::shared_ptr<const AudioClip>> alive;
  {
    LiveClips& live = Live();
    std::lock_guard lock(live.mutex);
    // Dead entries leave the list only here; a clip's destructor does not touch it.
    std::erase_if(live.clips, [](const std::weak_ptr<const AudioClip>& w) { return w.expired(); });
    alive.reserve(live.clips.size());
    for (const auto& w : live.clips)
      if (auto clip = w.lock()) alive.push_back(std::move(clip));
  }
  // The list's own reference is not a holder.
  for (const auto& clip : alive) visit(clip, clip.use_count() - 1);
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int channels, int frequency,
                                             std::span<const float> samples) {
  assert((channels == 1 || channels == 2) && frequency > 0);
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name_ = std::move(name);
  clip->channels_ = channels == 2 ? 2 : 1;
  clip->frequency_ = std::max(1, frequency);
  // Drops a trailing partial frame: 5 stereo samples become 4, or 2 frames.
  size_t count = samples.size() - samples.size() % static_cast<size_t>(clip->channels_);
  clip->data_.resize(count);
  for (size_t i = 0; i < count; ++i) clip->data_[i] = ToPcm(samples[i]);
  clip->frames_ = static_cast<int>(count) / clip->channels_;
  clip->made_ = clip->everMade_ = true;
  heldBytes += count * sizeof(int16_t);
  clip->id_ = NextId();
  Register(clip);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::CreateLazy(std::string name, int channels, int frequency, int frames,
                                                 Maker make) {
  assert((channels == 1 || channels == 2) && frequency > 0);
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name_ = std::move(name);
  clip->channels_ = channels == 2 ? 2 : 1;
  clip->frequency_ = std::max(1, frequency);
  clip->frames_ = std::max(0, frames);
  clip->make_ = std::move(make);
  clip->made_ = !clip->make_;
  clip->id_ = NextId();
  Register(clip);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::CreateStreamed(std::string name, int channels, int frequency,
                                                     int frames, Opener open) {
  std::shared_ptr<AudioClip> clip = CreateLazy(std::move(name), channels, frequency, frames, nullptr);
  clip->open_ = std::move(open);
  // CreateLazy got no maker and so marked the clip as made; this undoes it, or Data() would return
  // the empty buffer without opening the stream.
  clip->made_ = !clip->open_;
  return clip;
}

AudioClip::~AudioClip() {
  Audio::detail::ForgetClip(id_);
  heldBytes -= data_.size() * sizeof(int16_t);
}

// The lock is held while the samples are made, so other callers wait for the one result, and a
// maker that reads its own clip would deadlock. The returned reference points at data_ itself and
// outlives the lock, so its contents must not be used across a ReleaseData().
const std::vector<int16_t>& AudioClip::Data() const {
  std::lock_guard lock(mutex_);
  if (made_) return data_;
  made_ = everMade_ = true;
  ++madeCount;
  const size_t want = static_cast<size_t>(frames_) * static_cast<size_t>(channels_);
  std::vector<float> samples;
  if (make_) {
    samples = make_();
  } else if (open_) {
    samples.resize(want);
    std::unique_ptr<AudioStream> stream = open_(0);
    // A null stream or a negative count yields no samples, so the whole clip is filled with
    // silence below.
    const int got = stream ? stream->Read(samples.data(), frames_) : 0;
    samples.resize(static_cast<size_t>(std::max(0, got)) * static_cast<size_t>(channels_));
  }
  if (samples.size() != want)
    Log::Errorf("AudioClip \"{}\": made {} samples for a length of {}; fitted to the length", name_,
                samples.size(), want);
  samples.resize(want, 0.0f);
  data_.resize(want);
  for (size_t i = 0; i < want; ++i) data_[i] = ToPcm(samples[i]);
  heldBytes += want * sizeof(int16_t);
  return data_;
}

bool AudioClip::Made() const {
  std::lock_guard lock(mutex_);
  return made_;
}

// everMade_ survives ReleaseData(), so a released clip is not made again here. The lock ends
// before Data() takes the same non-recursive mutex; if another thread gets there first, Data()
// just returns its result.
void AudioClip::Prepare() const {
  {
    std::lock_guard lock(mutex_);
    if (everMade_ || made_) return;
  }
  Data();
}

void AudioClip::ReleaseData() const {
  std::lock_guard lock(mutex_);
  if (!make_ && !open_) return;
  made_ = false;
  heldBytes -= data_.size() * sizeof(int16_t);
  // Swapping with a temporary frees the storage, where clear() would keep the capacity. The size
  // must be subtracted before this; a repeated call subtracts 0.
  std::vector<int16_t>().swap(data_);
}

std::unique_ptr<AudioStream> AudioClip::OpenStream(int startFrame) const {
  if (!open_) return nullptr;
  return open_(std::clamp(startFrame, 0, frames_));
}

}  // namespace Engine
