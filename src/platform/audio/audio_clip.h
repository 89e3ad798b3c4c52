// Audio clips: named, immutable blocks of 16-bit PCM (mono or interleaved stereo) shared by the
// sources that play them. A clip knows its length from the start; its samples may be made the
// first time something reads them (a lazy clip), or never held whole at all: a streamed clip is
// read piece by piece from a stream while it plays (long music).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace Engine {

// The samples of a streamed clip, read in order from the frame it was opened at.
class AudioStream {
 public:
  virtual ~AudioStream() = default;
  // Writes up to frames sample frames (interleaved floats, -1..1) and returns how many were
  // written: fewer only at the clip's end.
  virtual int Read(float* out, int frames) = 0;
};

class AudioClip {
 public:
  // A clip from interleaved float samples (clamped to -1..1). channels is 1 or 2; frequency in Hz.
  static std::shared_ptr<AudioClip> Create(std::string name, int channels, int frequency,
                                           std::span<const float> samples);
  // A clip of frames sample frames whose samples make() returns the first time they are read
  // (the device's first play, or Data()); samples past the length are cut and missing ones are
  // silence, each with an error logged. make may run on any thread, once at a time.
  using Maker = std::function<std::vector<float>()>;
  static std::shared_ptr<AudioClip> CreateLazy(std::string name, int channels, int frequency, int frames,
                                               Maker make);
  // A streamed clip of frames sample frames: open(startFrame) gives a stream of its samples from
  // that frame on (a device plays it chunk by chunk; Data() reads it whole).
  using Opener = std::function<std::unique_ptr<AudioStream>(int startFrame)>;
  static std::shared_ptr<AudioClip> CreateStreamed(std::string name, int channels, int frequency, int frames,
                                                   Opener open);
  ~AudioClip();  // releases the device buffer made for it, if any
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& Name() const { return name_; }
  int Channels() const { return channels_; }
  int Frequency() const { return frequency_; }
  // Sample frames (samples per channel), known without making the samples.
  int Samples() const { return frames_; }
  // Seconds at pitch 1.
  float Length() const { return static_cast<float>(frames_) / static_cast<float>(frequency_); }
  // Interleaved PCM, made now if the clip is lazy or streamed and not made yet.
  const std::vector<int16_t>& Data() const;
  // Whether the whole PCM is held right now.
  bool Made() const;
  // Makes the PCM now unless it was made before (and perhaps released): for a worker that gets
  // clips ready ahead of their first play.
  void Prepare() const;
  // Drops the whole PCM of a lazy or streamed clip (the device has its own copy); Data() makes it
  // again. Clips made from samples keep theirs.
  void ReleaseData() const;
  bool Streamed() const { return static_cast<bool>(open_); }
  // A stream of a streamed clip's samples from startFrame (clamped into the clip); null otherwise.
  std::unique_ptr<AudioStream> OpenStream(int startFrame) const;
  // The streamed clip's opener (empty for other clips), for readers that may outlive the clip.
  const Opener& StreamOpener() const { return open_; }
  // Process-wide unique id (never 0); the device keys its buffers by it.
  uint32_t Id() const { return id_; }

  // Bytes of PCM every clip of the process holds right now (devices keep copies of their own).
  static uint64_t HeldBytes();
  // How many times any clip's samples have been made (synthesised or read whole) since start-up.
  static uint64_t MadeCount();

  // Converts one float sample to 16-bit PCM (clamped, non-finite values silent).
  static int16_t ToPcm(float v);

  // Every clip alive in the process, with how many references hold it (a clip kept by many
  // sources or components is expected to play many times at once).
  static void ForEachLive(
      const std::function<void(const std::shared_ptr<const AudioClip>&, long holders)>& visit);

 private:
  AudioClip() = default;
  std::string name_;
  int channels_ = 1;
  int frequency_ = 44100;
  int frames_ = 0;
  Maker make_;
  Opener open_;
  mutable std::mutex mutex_;
  mutable std::vector<int16_t> data_;
  mutable bool made_ = false;
  mutable bool everMade_ = false;
  uint32_t id_ = 0;
};

// Clips are shared: every source that plays one keeps it alive.
using AudioClipRef = std::shared_ptr<const AudioClip>;

}  // namespace Engine
