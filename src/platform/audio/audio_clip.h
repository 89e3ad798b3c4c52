// Audio clips: named, immutable blocks of 16-bit PCM (mono or interleaved stereo) shared by the
// sources that play them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Engine {

class AudioClip {
 public:
  // A clip from interleaved float samples (clamped to -1..1). channels is 1 or 2; frequency in Hz.
  static std::shared_ptr<AudioClip> Create(std::string name, int channels, int frequency,
                                           std::span<const float> samples);
  ~AudioClip();  // releases the device buffer made for it, if any
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& Name() const { return name_; }
  int Channels() const { return channels_; }
  int Frequency() const { return frequency_; }
  // Sample frames (samples per channel).
  int Samples() const { return static_cast<int>(data_.size()) / channels_; }
  // Seconds at pitch 1.
  float Length() const { return static_cast<float>(Samples()) / static_cast<float>(frequency_); }
  // Interleaved PCM.
  const std::vector<int16_t>& Data() const { return data_; }
  // Process-wide unique id (never 0); the device keys its buffers by it.
  uint32_t Id() const { return id_; }

 private:
  AudioClip() = default;
  std::string name_;
  int channels_ = 1;
  int frequency_ = 44100;
  std::vector<int16_t> data_;
  uint32_t id_ = 0;
};

// Clips are shared: every source that plays one keeps it alive.
using AudioClipRef = std::shared_ptr<const AudioClip>;

}  // namespace Engine
