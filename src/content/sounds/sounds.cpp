// The sound library's table: clip names, their recipes and lengths, and the clips alive now.
#include "content/sounds/sounds.h"

#include "content/sounds/recipes.h"
#include "platform/core/log.h"

#include "platform/audio/audio.h"
#include "platform/window/window.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Engine::Sounds {

namespace {

using Recipes::Samples;
using Maker = Samples (*)(int);

struct Entry {
  std::string name;
  int channels;
  Maker make;  // null: a piece of music, streamed
  int arg;
  int frames;  // the clip's length: what make returns, known before it runs
};

const std::vector<Entry>& Table() {
  using namespace Recipes;
  static const std::vector<Entry> table = [] {
    std::vector<Entry> t = {
        // Weapons.
        {"Shot_Pistol", 1, Shot, Pistol, 24255},  // pistol calibre: pistols and sub-machine guns
        {"Shot_Rifle", 1, Shot, Rifle, 39690},
        {"Shot_Sniper", 1, Shot, Sniper, 70560},
        {"Weapon_Empty", 1, EmptyClick, 0, 6615},
        {"Reload", 1, Recipes::Reload, 0, 44100},
        {"Grenade_Explosion", 1, Explosion, 0, 105840},
        {"Impact_Concrete", 1, Impact, Concrete, 13230},
        {"Impact_Metal", 1, Impact, Metal, 26460},
        {"Impact_Wood", 1, Impact, Wood, 13230},
        {"Impact_Flesh", 1, Impact, Flesh, 12348},
        // Player.
        {"Jump", 1, Recipes::Jump, 0, 15435},
        {"Land", 1, Recipes::Land, 0, 19845},
        {"Scope_ZoomIn", 1, ScopeZoom, 1, 13230},
        {"Scope_ZoomOut", 1, ScopeZoom, 0, 13230},
        {"Weapon_Change", 1, WeaponChange, 0, 19845},
        {"Player_Hit", 1, PlayerHit, 0, 17640},
        // Creatures and machines.
        {"Zombie_Growl_1", 1, ZombieGrowl, 0, 57330},
        {"Zombie_Growl_2", 1, ZombieGrowl, 1, 68355},
        {"Zombie_Growl_3", 1, ZombieGrowl, 2, 79380},
        {"Zombie_Strike", 1, ZombieStrike, 0, 24255},
        {"Car_Engine", 1, CarEngineLoop, 0, 44100},
        {"Helicopter_Rotor", 1, HelicopterRotorLoop, 0, 88200},
        // The sound service's clips.
        {"UI_Next", 1, UiBlip, 0, 8820},
        {"UI_Back", 1, UiBlip, 1, 8820},
        {"UI_StoreOpen", 1, Chime, 0, 35280},
        {"Error", 1, ErrorBuzz, 0, 14112},
        {"Headshot", 1, Recipes::Headshot, 0, 35280},
        {"Explosion", 1, Explosion, 1, 141120},
        {"HealthCritical", 1, Recipes::HealthCritical, 0, 44100},
        {"Helicopter", 1, HelicopterFlyBy, 0, 308700},
        {"ModeSelect", 1, UiBlip, 4, 26460},
        {"StarShow", 1, Chime, 1, 39690},
        {"Unlock", 1, Chime, 2, 39690},
        {"WeaponSelect", 1, UiBlip, 5, 19845},
        {"Buy", 1, Coins, 0, 26460},
        {"Reward", 1, Chime, 3, 57330},
        {"ClickOption", 1, UiBlip, 2, 3528},
        {"WeaponPanel", 1, Whoosh, 1, 19845},
        {"Enter", 1, UiBlip, 6, 22050},
        {"PlayerDeath", 1, Recipes::PlayerDeath, 0, 88200},
        {"GateOpen", 1, Recipes::GateOpen, 0, 123480},
        {"LevelCompleteEffect", 1, Fanfare, 1, 114660},
        {"ReloadAll", 1, Recipes::Reload, 1, 66150},
        {"Menu_Click", 1, UiBlip, 3, 3528},
        // Music.
        // Music: streamed while it plays (its length is the score's, known without playing it).
        {"Music_Menu_1", 2, nullptr, MenuCalm, 0},
        {"Music_Menu_2", 2, nullptr, MenuBright, 0},
        {"Music_Level", 2, nullptr, LevelTense, 0},
    };
    static constexpr const char* Surfaces[5] = {"Concrete", "Dirt", "Grass", "Metal", "Wood"};
    static constexpr int StepFrames[5] = {11025, 13230, 14112, 17640, 13230};
    for (int s = 0; s < 5; ++s)
      for (int v = 0; v < 4; ++v)
        t.push_back(
            {fmt::format("Footstep_{}_{}", Surfaces[s], v + 1), 1, Footstep, s * 16 + v, StepFrames[s]});
    for (Entry& e : t)
      if (!e.make) e.frames = MusicFrames(e.arg);
    return t;
  }();
  return table;
}

const Entry* Find(std::string_view name) {
  for (const Entry& e : Table())
    if (e.name == name) return &e;
  return nullptr;
}

// The clips alive now. The library holds them weakly: a clip lives while a scene's sources or
// components hold it, and its samples (made the first time they are played) go with it. A later
// Get makes a fresh clip, which costs nothing until it is played.
struct Library {
  std::mutex mutex;
  std::map<std::string, std::weak_ptr<const AudioClip>, std::less<>> clips;
};

Library& TheLibrary() {
  static Library library;
  return library;
}

// With a sound card (or in a drawn game), the clips a scene asks for are synthesised on a worker
// thread in the order they were asked for, so neither the scene's first frame nor a clip's first
// play waits for them (a play that comes first makes its clip itself, and the worker skips it).
// Otherwise nothing is made before a device asks.
class Preparer {
 public:
  ~Preparer() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
      queue_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Add(const AudioClipRef& clip) {
    std::lock_guard lock(mutex_);
    queue_.push_back(clip);
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    wake_.notify_all();
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return quit_ || !queue_.empty(); });
      if (quit_) return;
      std::weak_ptr<const AudioClip> next = queue_.front();
      queue_.pop_front();
      lock.unlock();
      if (AudioClipRef clip = next.lock()) clip->Prepare();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::weak_ptr<const AudioClip>> queue_;
  std::thread thread_;
  bool quit_ = false;
};

Preparer& ThePreparer() {
  static Preparer preparer;
  return preparer;
}

// Whether clips are made on the worker as soon as they are asked for: with a sound card, and in a
// drawn game mixing in memory (a machine without one), whose first shot must not wait for its
// sound either. A headless run makes a clip only when something plays it.
bool MakeAhead() {
  const Audio::DeviceKind device = Audio::CurrentDevice();
  return device == Audio::DeviceKind::Hardware ||
         (device == Audio::DeviceKind::Loopback && Window::HasContext());
}

AudioClipRef Make(const Entry& e) {
  if (!e.make) {
    const int piece = e.arg;
    return AudioClip::CreateStreamed(e.name, e.channels, Synth::SampleRate, e.frames,
                                     [piece](int start) { return Recipes::MusicStream(piece, start); });
  }
  const Maker make = e.make;
  const int arg = e.arg;
  return AudioClip::CreateLazy(e.name, e.channels, Synth::SampleRate, e.frames,
                               [make, arg] { return make(arg); });
}

}  // namespace

AudioClipRef Get(std::string_view name) {
  Library& lib = TheLibrary();
  std::lock_guard lock(lib.mutex);
  if (auto it = lib.clips.find(name); it != lib.clips.end())
    if (AudioClipRef alive = it->second.lock()) return alive;
  const Entry* e = Find(name);
  if (!e) {
    Log::Errorf("Sounds: no clip named \"{}\" in the sound library.", name);
    return nullptr;
  }
  AudioClipRef clip = Make(*e);
  lib.clips[e->name] = clip;
  if (e->make && MakeAhead()) ThePreparer().Add(clip);
  return clip;
}

void Prefetch(std::string_view name) {
  AudioClipRef clip = Get(name);
  if (!clip) return;
  static std::mutex mutex;
  static std::vector<AudioClipRef> held;
  {
    std::lock_guard lock(mutex);
    if (std::find(held.begin(), held.end(), clip) != held.end()) return;
    held.push_back(clip);
  }
  if (!clip->Streamed() && Audio::CurrentDevice() != Audio::DeviceKind::None) ThePreparer().Add(clip);
}

bool Ready(std::string_view name) {
  Library& lib = TheLibrary();
  std::lock_guard lock(lib.mutex);
  auto it = lib.clips.find(name);
  if (it == lib.clips.end()) return false;
  const AudioClipRef clip = it->second.lock();
  // Without a device nothing is ever made; a streamed piece is read as it plays.
  return clip && (clip->Made() || clip->Streamed() || Audio::CurrentDevice() == Audio::DeviceKind::None);
}

bool Has(std::string_view name) {
  return Find(name) != nullptr;
}

const std::vector<std::string_view>& Names() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> n;
    for (const Entry& e : Table()) n.push_back(e.name);
    return n;
  }();
  return names;
}

int VariantCount(std::string_view family) {
  int count = 0;
  for (const Entry& e : Table()) {
    std::string_view n = e.name;
    if (n.size() > family.size() + 1 && n.substr(0, family.size()) == family && n[family.size()] == '_' &&
        n.find('_', family.size() + 1) == std::string_view::npos && n.back() >= '0' && n.back() <= '9')
      ++count;
  }
  return count;
}

}  // namespace Engine::Sounds
