// The sound library's table: clip names, their recipes, and the per-process cache.
#include "content/sounds/sounds.h"

#include "content/sounds/recipes.h"
#include "platform/core/log.h"

#include <future>
#include <map>
#include <mutex>
#include <string>

namespace Engine::Sounds {

namespace {

using Recipes::Samples;
using Maker = Samples (*)(int);

struct Entry {
  std::string name;
  int channels;
  Maker make;
  int arg;
};

const std::vector<Entry>& Table() {
  using namespace Recipes;
  static const std::vector<Entry> table = [] {
    std::vector<Entry> t = {
        // Weapons.
        {"Shot_Pistol", 1, Shot, Pistol},  // pistol calibre: pistols and sub-machine guns
        {"Shot_Rifle", 1, Shot, Rifle},
        {"Shot_Sniper", 1, Shot, Sniper},
        {"Weapon_Empty", 1, EmptyClick, 0},
        {"Reload", 1, Recipes::Reload, 0},
        {"Grenade_Explosion", 1, Explosion, 0},
        {"Impact_Concrete", 1, Impact, Concrete},
        {"Impact_Metal", 1, Impact, Metal},
        {"Impact_Wood", 1, Impact, Wood},
        {"Impact_Flesh", 1, Impact, Flesh},
        // Player.
        {"Jump", 1, Recipes::Jump, 0},
        {"Land", 1, Recipes::Land, 0},
        {"Scope_ZoomIn", 1, ScopeZoom, 1},
        {"Scope_ZoomOut", 1, ScopeZoom, 0},
        {"Weapon_Change", 1, WeaponChange, 0},
        {"Player_Hit", 1, PlayerHit, 0},
        // Creatures and machines.
        {"Zombie_Growl_1", 1, ZombieGrowl, 0},
        {"Zombie_Growl_2", 1, ZombieGrowl, 1},
        {"Zombie_Growl_3", 1, ZombieGrowl, 2},
        {"Zombie_Strike", 1, ZombieStrike, 0},
        {"Car_Engine", 1, CarEngineLoop, 0},
        {"Helicopter_Rotor", 1, HelicopterRotorLoop, 0},
        // The sound service's clips.
        {"UI_Next", 1, UiBlip, 0},
        {"UI_Back", 1, UiBlip, 1},
        {"UI_StoreOpen", 1, Chime, 0},
        {"Error", 1, ErrorBuzz, 0},
        {"Headshot", 1, Recipes::Headshot, 0},
        {"Explosion", 1, Explosion, 1},
        {"HealthCritical", 1, Recipes::HealthCritical, 0},
        {"Helicopter", 1, HelicopterFlyBy, 0},
        {"ModeSelect", 1, UiBlip, 4},
        {"StarShow", 1, Chime, 1},
        {"Unlock", 1, Chime, 2},
        {"WeaponSelect", 1, UiBlip, 5},
        {"Buy", 1, Coins, 0},
        {"Reward", 1, Chime, 3},
        {"ClickOption", 1, UiBlip, 2},
        {"WeaponPanel", 1, Whoosh, 1},
        {"Enter", 1, UiBlip, 6},
        {"PlayerDeath", 1, Recipes::PlayerDeath, 0},
        {"GateOpen", 1, Recipes::GateOpen, 0},
        {"LevelCompleteEffect", 1, Fanfare, 1},
        {"ReloadAll", 1, Recipes::Reload, 1},
        {"Menu_Click", 1, UiBlip, 3},
        // Music.
        {"Music_Menu_1", 2, MusicMenu, 0},
        {"Music_Menu_2", 2, MusicMenu, 1},
        {"Music_Level", 2, MusicLevel, 0},
    };
    static constexpr const char* Surfaces[5] = {"Concrete", "Dirt", "Grass", "Metal", "Wood"};
    for (int s = 0; s < 5; ++s)
      for (int v = 0; v < 4; ++v)
        t.push_back({fmt::format("Footstep_{}_{}", Surfaces[s], v + 1), 1, Footstep, s * 16 + v});
    return t;
  }();
  return table;
}

const Entry* Find(std::string_view name) {
  for (const Entry& e : Table())
    if (e.name == name) return &e;
  return nullptr;
}

// Made clips, and samples still being made on a worker thread. Clips are created on the calling
// thread; a worker only runs a recipe, which touches nothing but its own buffer.
struct Library {
  std::mutex mutex;
  std::map<std::string, AudioClipRef, std::less<>> clips;
  std::map<std::string, std::shared_future<Samples>, std::less<>> pending;
};

Library& TheLibrary() {
  static Library library;
  return library;
}

}  // namespace

AudioClipRef Get(std::string_view name) {
  Library& lib = TheLibrary();
  std::shared_future<Samples> pending;
  const Entry* e = nullptr;
  {
    std::lock_guard lock(lib.mutex);
    if (auto it = lib.clips.find(name); it != lib.clips.end()) return it->second;
    e = Find(name);
    if (!e) {
      Log::Errorf("Sounds: no clip named \"{}\" in the sound library.", name);
      return nullptr;
    }
    if (auto it = lib.pending.find(name); it != lib.pending.end()) pending = it->second;
  }
  // Synthesis runs outside the lock, so a long piece of music never holds up another clip.
  Samples samples = pending.valid() ? pending.get() : e->make(e->arg);
  std::lock_guard lock(lib.mutex);
  lib.pending.erase(e->name);
  if (auto it = lib.clips.find(name); it != lib.clips.end()) return it->second;
  AudioClipRef clip = AudioClip::Create(e->name, e->channels, Synth::SampleRate, samples);
  lib.clips.emplace(e->name, clip);
  return clip;
}

void Prefetch(std::string_view name) {
  Library& lib = TheLibrary();
  std::lock_guard lock(lib.mutex);
  if (lib.clips.contains(name) || lib.pending.contains(name)) return;
  const Entry* e = Find(name);
  if (!e) {
    Log::Errorf("Sounds: no clip named \"{}\" in the sound library.", name);
    return;
  }
  lib.pending.emplace(e->name, std::async(std::launch::async, e->make, e->arg).share());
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
