// MyAudioManager: the single sound service of the run and its settings switches.
#include "progress/my_audio_manager.h"

#include "content/sounds/sounds.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "progress/stored_keys.h"

#include <set>
#include <string>

// Sends every sound through Play, which applies the stored switches, fills an empty clip from the
// library and plays it on one shared source. Awake claims Instance for the first copy and keeps
// its object across scene loads, while a later copy marks itself and is destroyed. The switch
// methods only write the store, so a change is heard once CheckSound or CheckMusic next runs.
MyAudioManager* MyAudioManager::For(std::string_view soundName) {
  if (MyAudioManager* live = Instance.Get()) return live;
  // A scene without the service is a content fault; one line per sound keeps the log readable.
  static std::set<std::string, std::less<>> warned;
  // The transparent comparator std::less<> lets the set be searched with a string_view, so a
  // string is built only for a name's first warning.
  if (warned.find(soundName) == warned.end()) {
    warned.emplace(soundName);
    Engine::Log::Warningf("MyAudioManager: no sound service in the scene; \"{}\" is not played", soundName);
  }
  return nullptr;
}

void MyAudioManager::Awake() {
  if (MyAudioManager* live = Instance.Get(); live && live != this) {
    // A later scene carried its own copy: the first one stays, with its settings.
    duplicate_ = true;
    Engine::Destroy(&GetGameObject());
    return;
  }
  Instance = this;
  Engine::DontDestroyOnLoad(&GetGameObject());
}

void MyAudioManager::Start() {
  // A copy on its way out must not look for a source or add one.
  if (duplicate_) return;
  Source();
}

void MyAudioManager::OnDestroy() {
  // The test keeps a departing duplicate from clearing the handle of the live manager.
  if (Instance.Get() == this) Instance.Reset();
}

// Looks the source up on first need, so a sound may be played before Start has run. CheckMusic and
// Play use the result without a null test, which is why a missing source is added here instead of
// being reported as null.
Engine::AudioSource* MyAudioManager::Source() {
  if (!AudioManager) AudioManager = GetComponent<Engine::AudioSource>();
  if (!AudioManager) {
    Engine::Log::Error("MyAudioManager: its object has no AudioSource; one was added.");
    AudioManager = GetGameObject().AddComponent<Engine::AudioSource>();
  }
  return AudioManager.Get();
}

void MyAudioManager::CheckSound() {
  Engine::AudioListener::SetVolume(StoredKeys::SOUND.Get() == 1 ? 1.0f : 0.0f);
}

void MyAudioManager::CheckMusic() {
  Source()->SetMute(StoredKeys::MUSIC.Get() != 1);
}

void MyAudioManager::_SoundON() {
  StoredKeys::SOUND.Set(1);
}
void MyAudioManager::_SoundOF() {
  StoredKeys::SOUND.Set(0);
}
void MyAudioManager::_MusicOn() {
  StoredKeys::MUSIC.Set(1);
}
void MyAudioManager::_MusicOf() {
  StoredKeys::MUSIC.Set(0);
}

// The pointers lead to this object's own members, so they must not be used after the manager is
// gone. A clip stored through one is found by Play, which then skips the library. Each name has to
// match the one its sound method passes, because whichever comes first fills the clip.
std::vector<MyAudioManager::PlaySound> MyAudioManager::PlaySounds() {
  return {{&NextClip, "UI_Next"},
          {&ErrorClip, "Error"},
          {&HeadShotClip, "Headshot"},
          {&ExplosionClip, "Explosion"},
          {&HealthCriticalClip, "HealthCritical"},
          {&HelicopterClip, "Helicopter"},
          {&StarEffectClip, "StarShow"},
          {&EnterClip, "Enter"},
          {&PlayerDeathClip, "PlayerDeath"},
          {&GateOpenClip, "GateOpen"},
          {&LevelCompleteEffectClip, "LevelCompleteEffect"},
          {&ReloadClip, "ReloadAll"}};
}

// The clip is taken by reference, so a library result stays in the member and later plays reuse
// it. A name that was not found leaves the member empty and is looked up again on the next call.
void MyAudioManager::Play(Engine::AudioClipRef& clip, std::string_view libraryName) {
  CheckSound();
  CheckMusic();
  if (!clip) clip = Engine::Sounds::Get(libraryName);
  if (!clip) return;  // the library has logged the missing name
  Source()->PlayOneShot(clip);
}

void MyAudioManager::NextSound() {
  Play(NextClip, "UI_Next");
}
void MyAudioManager::BackSound() {
  Play(BackClip, "UI_Back");
}
void MyAudioManager::StoreSound() {
  Play(StoreClip, "UI_StoreOpen");
}
void MyAudioManager::ErrorSound() {
  Play(ErrorClip, "Error");
}
void MyAudioManager::HeadShotSound() {
  Play(HeadShotClip, "Headshot");
}
void MyAudioManager::ExplosionSound() {
  Play(ExplosionClip, "Explosion");
}
void MyAudioManager::HealthCriticalSound() {
  Play(HealthCriticalClip, "HealthCritical");
}
void MyAudioManager::HelicopterSound() {
  Play(HelicopterClip, "Helicopter");
}
void MyAudioManager::ModeSelectSound() {
  Play(ModeSelectClip, "ModeSelect");
}
void MyAudioManager::StarEffectSound() {
  Play(StarEffectClip, "StarShow");
}
// Plays a sound and nothing more; no stored unlock changes here.
void MyAudioManager::UnlockStore() {
  Play(UnlockClip, "Unlock");
}
void MyAudioManager::WeaponSelectSound() {
  Play(WeaponSelectClip, "WeaponSelect");
}
void MyAudioManager::BuySound() {
  Play(BuyClip, "Buy");
}
void MyAudioManager::RewardSound() {
  Play(RewardClip, "Reward");
}
void MyAudioManager::ClickOptionSound() {
  Play(ClickOptionClip, "ClickOption");
}
void MyAudioManager::WeaponPanelSound() {
  Play(WeaponPanelClip, "WeaponPanel");
}
void MyAudioManager::EnterSound() {
  Play(EnterClip, "Enter");
}
void MyAudioManager::PlayerDeathSound() {
  Play(PlayerDeathClip, "PlayerDeath");
}
void MyAudioManager::GateOpenSound() {
  Play(GateOpenClip, "GateOpen");
}
void MyAudioManager::LevelCompleteEffectSound() {
  Play(LevelCompleteEffectClip, "LevelCompleteEffect");
}
void MyAudioManager::ReloadSound() {
  Play(ReloadClip, "ReloadAll");
}
