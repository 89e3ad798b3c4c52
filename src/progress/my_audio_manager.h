// MyAudioManager: the game-wide player of interface and event sounds. One copy lives for the whole
// run (the first one created; later copies remove themselves) and honours the stored sound and
// music switches before every sound it plays.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

#include <string_view>
#include <vector>

class MyAudioManager final : public Engine::Component {
 public:
  // The live manager; empty before the first scene carrying one was created. Callers that may run
  // without one (a one-way notification) test it first: if (auto* a = Instance.Get()) ...
  static inline Engine::Handle<MyAudioManager> Instance;
  // The live manager for a caller about to play the sound named soundName (the clip's library
  // name); with none, a warning is logged the first time each name goes unplayed and null is
  // returned: if (auto* a = MyAudioManager::For("ReloadAll")) a->ReloadSound();
  static MyAudioManager* For(std::string_view soundName);

  // Per-object settings: one clip per sound. A clip left empty is taken from the synthesised
  // library by the name given beside it the first time it is played.
  Engine::AudioClipRef NextClip;                 // "UI_Next"
  Engine::AudioClipRef BackClip;                 // "UI_Back"
  Engine::AudioClipRef StoreClip;                // "UI_StoreOpen"
  Engine::AudioClipRef ErrorClip;                // "Error"
  Engine::AudioClipRef HeadShotClip;             // "Headshot"
  Engine::AudioClipRef ExplosionClip;            // "Explosion"
  Engine::AudioClipRef HealthCriticalClip;       // "HealthCritical"
  Engine::AudioClipRef HelicopterClip;           // "Helicopter"
  Engine::AudioClipRef ModeSelectClip;           // "ModeSelect"
  Engine::AudioClipRef StarEffectClip;           // "StarShow"
  Engine::AudioClipRef UnlockClip;               // "Unlock"
  Engine::AudioClipRef WeaponSelectClip;         // "WeaponSelect"
  Engine::AudioClipRef BuyClip;                  // "Buy"
  Engine::AudioClipRef RewardClip;               // "Reward"
  Engine::AudioClipRef ClickOptionClip;          // "ClickOption"
  Engine::AudioClipRef WeaponPanelClip;          // "WeaponPanel"
  Engine::AudioClipRef EnterClip;                // "Enter"
  Engine::AudioClipRef PlayerDeathClip;          // "PlayerDeath"
  Engine::AudioClipRef GateOpenClip;             // "GateOpen"
  Engine::AudioClipRef LevelCompleteEffectClip;  // "LevelCompleteEffect"
  Engine::AudioClipRef ReloadClip;               // "ReloadAll"

  // The audio source of the manager's own object (taken when it starts; one is added if missing).
  Engine::Handle<Engine::AudioSource> AudioManager;

  // Each sound operation applies the settings (CheckSound, then CheckMusic) and then plays its
  // clip once on AudioManager, on top of whatever plays there.
  void NextSound();
  void BackSound();
  void StoreSound();
  void ErrorSound();
  void HeadShotSound();
  void ExplosionSound();
  void HealthCriticalSound();
  void HelicopterSound();
  void ModeSelectSound();
  void StarEffectSound();
  void UnlockStore();
  void WeaponSelectSound();
  void BuySound();
  void RewardSound();
  void ClickOptionSound();
  void WeaponPanelSound();
  void EnterSound();
  void PlayerDeathSound();
  void GateOpenSound();
  void LevelCompleteEffectSound();
  void ReloadSound();

  // The sounds a level may play (events, the interface of the fight) and the clip each is kept in,
  // so a level's loading can make them ahead of play rather than on their first use.
  struct PlaySound {
    Engine::AudioClipRef* clip;
    const char* libraryName;
  };
  std::vector<PlaySound> PlaySounds();

  // Master listener volume = 1 when stored "SOUND" reads 1, else 0.
  void CheckSound();
  // AudioManager is muted unless stored "MUSIC" reads 1. The same source plays the effects, so
  // music off silences them too.
  void CheckMusic();

  // The main menu's switches: write 1 or 0 to "SOUND" / "MUSIC".
  void _SoundON();
  void _SoundOF();
  void _MusicOn();
  void _MusicOf();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void Play(Engine::AudioClipRef& clip, std::string_view libraryName);
  Engine::AudioSource* Source();
  bool duplicate_ = false;  // a later copy that is removing itself
};
