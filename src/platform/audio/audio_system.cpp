// The audio system: registries, master volume, the start log, and the per-frame mirroring of
// sources onto the device.
#include "platform/audio/audio_system.h"

#include "platform/audio/audio.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace Engine::Audio::detail {

namespace {

// Sources and listeners enrol in process-wide lists, and the master volume and start log sit
// beside them, so all four work before a System exists and outlast it; a System itself holds just
// the device. Each Render works out the listener's pose, passes every enrolled source through
// Sync, which starts, updates or pauses its voices, then lets the device mix. Voice ids are stored
// in the sources, so they must be cleared when the device goes. None of this state is locked, so
// calls must not overlap across threads.
System* current = nullptr;
std::vector<AudioSource*> sources;  // enabled sources; each removes itself when disabled or destroyed
std::vector<AudioListener*> listeners;
float masterVolume = 1;

// The start log is a fixed ring of fixed-size records so that starting a sound allocates nothing.
struct StartEntry {
  char clip[48];
  char source[112];
};
constexpr size_t StartLogSize = 256;
std::array<StartEntry, StartLogSize> startLog;
// startHead is the oldest record and startCount how many are valid; the next write goes to
// (startHead + startCount) % StartLogSize.
size_t startHead = 0, startCount = 0;

// Needs size of at least 1, or size - 1 wraps. The cut is by bytes: a 48-byte field keeps 47 and
// the terminating zero.
void CopyTruncated(char* dst, size_t size, std::string_view s) {
  size_t n = std::min(size - 1, s.size());
  std::memcpy(dst, s.data(), n);
  dst[n] = 0;
}

// "Root/Child/Object" written into a fixed buffer, keeping the end of the path if it is too long.
void ObjectPath(const GameObject& object, char* out, size_t size) {
  std::array<const Transform*, 32> chain{};
  size_t depth = 0;
  // Climbs from the object to the root, stopping at 32 nodes, so in a deeper tree the topmost
  // ancestors are left out.
  for (const Transform* t = &object.GetTransform(); t && depth < chain.size(); t = t->Parent())
    chain[depth++] = t;
  size_t len = 0;
  for (size_t k = depth; k-- > 0;) {
    const std::string& name = chain[k]->GetGameObject().Name();
    // The 2 covers a slash and the final zero: with len 100 in 112 bytes, a 10-byte name still
    // fits and an 11-byte one does not.
    if (len + name.size() + 2 > size) break;
    if (len) out[len++] = '/';
    std::memcpy(out + len, name.data(), name.size());
    len += name.size();
  }
  out[len] = 0;
}

}  // namespace

struct ListenerPose {
  Vec3 position{0, 0, 0};
  Quat inverseRotation{1, 0, 0, 0};
};

System::System(std::unique_ptr<Device> device, DeviceKind kind) : device_(std::move(device)), kind_(kind) {
  current = this;
  // A volume set before this device existed reaches it here.
  if (device_) device_->SetMasterGain(masterVolume);
}

System::~System() {
  // The device's voices die with it; sources that outlive it simply stop being mirrored.
  for (AudioSource* s : sources) {
    // A stale id would otherwise be passed by StopVoice to whichever device is current later.
    s->main_.deviceVoice = -1;
    for (auto& v : s->oneShots_) v.deviceVoice = -1;
  }
  if (current == this) current = nullptr;
}

System* System::Current() {
  return current;
}

void System::Register(AudioSource& source) {
  // A source listed twice would be synced twice in a frame.
  if (source.registered_) return;
  sources.push_back(&source);
  source.registered_ = true;
}

void System::Unregister(AudioSource& source) {
  // Disabling, destroying and the destructor may each call this; calls after the first do nothing.
  if (!source.registered_) return;
  auto it = std::find(sources.begin(), sources.end(), &source);
  if (it != sources.end()) {
    *it = sources.back();
    sources.pop_back();
  }
  source.registered_ = false;
}

void System::RegisterListener(AudioListener& listener) {
  // Removing first avoids duplicates and moves a re-enabled listener to the back, where
  // CurrentListener looks. When that one leaves, the one enabled before it is heard again.
  UnregisterListener(listener);
  listeners.push_back(&listener);
}

void System::UnregisterListener(AudioListener& listener) {
  listeners.erase(std::remove(listeners.begin(), listeners.end(), &listener), listeners.end());
}

AudioListener* System::CurrentListener() {
  return listeners.empty() ? nullptr : listeners.back();
}

void System::StopDeviceVoice(int voice) {
  if (current && current->device_) current->device_->Stop(voice);
}

void System::SetMasterVolume(float volume) {
  masterVolume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0;
  if (current && current->device_) current->device_->SetMasterGain(masterVolume);
}

float System::MasterVolume() {
  return masterVolume;
}

void System::RecordStart(const AudioClip& clip, const GameObject& source) {
  // When the ring is full this is the oldest slot: with startHead 5 and startCount 256, (5 + 256)
  // % 256 = 5 is overwritten and startHead moves to 6.
  StartEntry& e = startLog[(startHead + startCount) % StartLogSize];
  if (startCount == StartLogSize)
    startHead = (startHead + 1) % StartLogSize;
  else
    ++startCount;
  CopyTruncated(e.clip, sizeof e.clip, clip.Name());
  ObjectPath(source, e.source, sizeof e.source);
}

void System::Render() {
  if (!device_) return;
  // Without a listener the pose stays at the world origin, unrotated.
  ListenerPose pose;
  if (AudioListener* l = CurrentListener()) {
    pose.position = l->GetTransform().Position();
    pose.inverseRotation = Math::Inverse(l->GetTransform().Rotation());
  }
  const bool frozen = Time::TimeScale() <= 0;
  for (AudioSource* s : sources) Sync(*s, pose, frozen);
  // Mixing comes after every Sync so that voices started this frame are in it, and uses unscaled
  // time so that sound goes on at time scale 0.
  lastPeak_ = device_->Render(Time::UnscaledDeltaTime());
}

void System::Sync(AudioSource& s, const ListenerPose& pose, bool frozen) {
  // A source with nothing playing has no voice to place (its node's place is not worked out).
  if (!s.mainPlaying_ && s.oneShots_.empty()) return;
  // Shared by all the source's voices; the lambda below changes just loop and gain for each.
  VoiceParams p;
  p.pitch = s.pitch_;
  p.minDistance = s.minDistance_;
  p.maxDistance = s.maxDistance_;
  p.positional = s.spatialBlend_ > 0;
  if (p.positional) {
    // Partly positional sources are drawn toward the listener: at blend 0.5 a sound 10 m away is
    // placed 5 m away, in its direction.
    Vec3 rel = Math::Rotate(pose.inverseRotation, s.GetTransform().Position() - pose.position);
    p.position = rel * s.spatialBlend_;
  }
  bool holdForPause = (frozen && s.pausesWithTimeScale_) || Engine::Audio::IsInterrupted();
  auto sync = [&](AudioSource::Voice& v, bool loop) {
    p.loop = loop;
    p.gain = s.mute_ ? 0 : s.volume_ * v.volumeScale;
    bool paused = v.paused || holdForPause;
    if (v.deviceVoice < 0) {
      // A paused sound takes no voice until it is resumed.
      if (paused || !v.clip) return;
      // Starting at v.time lets a sound that waited for a voice, or was moved by SetTime, join
      // where the game logic has got to. A result of -1 leaves it to be tried again next frame.
      v.deviceVoice = device_->Start(*v.clip, static_cast<float>(v.time), p);
      v.devicePaused = false;
      return;
    }
    device_->Update(v.deviceVoice, p);
    if (paused != v.devicePaused) {
      device_->SetPaused(v.deviceVoice, paused);
      v.devicePaused = paused;
    }
  };
  if (s.mainPlaying_) sync(s.main_, s.loop_);
  for (auto& v : s.oneShots_) sync(v, false);
}

void System::ReserveForPlay() {
  if (!device_) return;
  // Keeps the clips alive while the raw pointers in clips are in use.
  std::vector<AudioClipRef> held;
  std::vector<Device::PlayClip> clips;
  AudioClip::ForEachLive([&](const AudioClipRef& clip, long holders) {
    held.push_back(clip);
    clips.push_back({clip.get(), holders});
  });
  // Most held first; equal ones in the order they were made, so every run shares voices alike.
  std::stable_sort(clips.begin(), clips.end(), [](const Device::PlayClip& a, const Device::PlayClip& b) {
    return a.holders > b.holders;
  });
  device_->Prepare(clips.data(), static_cast<int>(clips.size()));
}

void ForgetClip(uint32_t clipId) {
  if (Device* d = CurrentDevice()) d->ForgetClip(clipId);
}

Device* CurrentDevice() {
  return current ? current->GetDevice() : nullptr;
}

}  // namespace Engine::Audio::detail

namespace Engine::Audio {

DeviceKind Install(Runtime& runtime, bool headless, bool mixHeadless) {
  // A second call changes nothing: the first device stays, whatever the new flags say.
  if (auto* existing = runtime.FindSubsystem<detail::System>()) return existing->Kind();
  DeviceKind kind = DeviceKind::None;
  std::unique_ptr<detail::Device> device;
  if (!headless || mixHeadless) device = detail::OpenOpenAl(headless, kind);
  // Added even with a null device, so Current() works and Render simply returns.
  runtime.AddSubsystem(std::make_unique<detail::System>(std::move(device), kind));
  return kind;
}

namespace {
bool interrupted = false;
}
void Preload(const std::shared_ptr<const AudioClip>& clip) {
  detail::Device* device = detail::CurrentDevice();
  if (!device || !clip) return;
  const detail::Device::PlayClip one{clip.get(), 1};
  // A count of 1 makes OpenAlDevice::Prepare top up this clip's voices alone instead of sharing
  // out all the free ones.
  device->Prepare(&one, 1);
}

void SetInterrupted(bool value) {
  // Takes effect at the next Sync, which pauses voices already started and holds back new ones.
  interrupted = value;
}
bool IsInterrupted() {
  return interrupted;
}

DeviceKind CurrentDevice() {
  detail::System* s = detail::System::Current();
  return s ? s->Kind() : DeviceKind::None;
}

float LastFramePeak() {
  detail::System* s = detail::System::Current();
  return s ? s->LastPeak() : 0;
}

std::vector<StartRecord> TakeStarts() {
  std::vector<StartRecord> out;
  out.reserve(detail::startCount);
  for (size_t k = 0; k < detail::startCount; ++k) {
    // Reads oldest first across the wrap: with startHead 6 and 256 records, slots 6 to 255, then 0
    // to 5.
    const auto& e = detail::startLog[(detail::startHead + k) % detail::StartLogSize];
    out.push_back({e.clip, e.source});
  }
  detail::startHead = detail::startCount = 0;
  return out;
}

}  // namespace Engine::Audio
