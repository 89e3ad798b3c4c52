// Internal to the audio facility: the frame-loop subsystem that mirrors every enabled AudioSource
// onto the device, the registries of sources and listeners, the master volume and the start log.
#pragma once

#include "platform/audio/audio.h"
#include "platform/audio/audio_device.h"
#include "platform/core/runtime.h"

#include <memory>
#include <vector>

namespace Engine {
class AudioSource;
class AudioListener;
class AudioClip;
class GameObject;
}  // namespace Engine

namespace Engine::Audio::detail {

class System final : public Subsystem {
 public:
  System(std::unique_ptr<Device> device, DeviceKind kind);
  ~System() override;

  // After LateUpdate (the camera has moved): positions, gains and pitches go to the device, voices
  // that have none get one, and the loopback device mixes this frame's sound.
  void Render() override;
  // The level has loaded: every live clip gets its buffer and voices (Device::Prepare).
  void ReserveForPlay() override;

  static System* Current();
  DeviceKind Kind() const { return kind_; }
  float LastPeak() const { return lastPeak_; }
  Device* GetDevice() const { return device_.get(); }

  // Registries (sources: while enabled; listeners: while enabled, the last one is heard).
  static void Register(AudioSource& source);
  static void Unregister(AudioSource& source);
  static void RegisterListener(AudioListener& listener);
  static void UnregisterListener(AudioListener& listener);
  static AudioListener* CurrentListener();

  static void StopDeviceVoice(int voice);
  static void SetMasterVolume(float volume);
  static float MasterVolume();
  static void RecordStart(const AudioClip& clip, const GameObject& source);

 private:
  void Sync(AudioSource& source, const struct ListenerPose& pose, bool frozen);
  std::unique_ptr<Device> device_;
  DeviceKind kind_;
  float lastPeak_ = 0;
};

// Opens OpenAL Soft: the hardware device unless headless, else (or when that fails) the loopback
// device; null when neither can be opened.
std::unique_ptr<Device> OpenOpenAl(bool headless, DeviceKind& kind);

}  // namespace Engine::Audio::detail
