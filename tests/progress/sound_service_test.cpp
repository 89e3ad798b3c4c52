// The sound service and the settings accessors: the sound and music switches, the single
// manager across scene loads, the menu click, and the stored settings' defaults.
#include "content/sounds/sounds.h"
#include "core/events.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/store/store.h"
#include "progress/menu_sound_manager.h"
#include "progress/my_audio_manager.h"
#include "progress/save_load.h"
#include "testkit/headless_world.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <string>

using namespace Engine;

namespace {

// A fresh store in its own temporary directory, the loopback audio device, and a headless world.
class SoundService : public ::testing::Test {
 protected:
  // The world member already exists when this runs, since gtest builds the fixture first, so the
  // audio device has a runtime to install into. The store is opened before any manager can read
  // its switches.
  void SetUp() override {
    // The process id keeps test programs running side by side apart, and the counter keeps tests
    // within one process apart, so each test opens a directory of its own: the first ends in _0,
    // the next in _1.
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("gunward_sound_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    Store::Open(dir_);
    // The peaks checked below are read from the loopback device. Being an ASSERT in SetUp, a
    // failure here also skips the test body.
    ASSERT_EQ(Audio::Install(world.Runtime(), true), Audio::DeviceKind::Loopback);
    AudioListener::SetVolume(1);
    // Empties the record of started clips, so a test that counts starts sees just its own.
    Audio::TakeStarts();
  }
  void TearDown() override {
    // The store is closed before its directory is deleted, so it no longer works on files that are
    // going away.
    Store::Close();
    std::filesystem::remove_all(dir_);
    // The listener volume is static and some tests leave it at 0, so it is put back to 1 for
    // whatever runs next.
    AudioListener::SetVolume(1);
  }

  // The source is added before the manager so the manager finds one on its own object. Without it
  // the manager reports an error and adds a source itself, as
  // ManagerWithoutASourceAddsOneAndSaysSo checks.
  MyAudioManager* MakeManager(const char* name = "AudioManager") {
    GameObject* obj = GameObject::Create(name);
    obj->AddComponent<AudioSource>();
    return obj->AddComponent<MyAudioManager>();
  }

  Testkit::HeadlessWorld world{1.0f / 60.0f};
  std::filesystem::path dir_;
};

}  // namespace

TEST_F(SoundService, MusicOffSilencesTheButtonAndRewardSounds) {
  MyAudioManager* m = MakeManager();
  world.Step(1);
  Store::SetInt("SOUND", 1);
  Store::SetInt("MUSIC", 1);
  m->RewardSound();
  world.Step(2);
  // Shows that the reward clip is audible with both switches on. Without this the zero peak
  // further down could also come from a clip that makes no sound at all.
  EXPECT_GT(Audio::LastFramePeak(), 0.05f);
  // Ends the audible reward, so the playing state and the peak checked below belong to the sounds
  // started after the switch went off.
  m->AudioManager->Stop();

  Store::SetInt("MUSIC", 0);
  m->NextSound();
  m->RewardSound();
  EXPECT_TRUE(m->AudioManager->Mute());
  EXPECT_TRUE(m->AudioManager->IsPlaying());  // played, but not heard
  world.Step(2);
  EXPECT_EQ(Audio::LastFramePeak(), 0);
  // MUSIC mutes the manager's own source and leaves the master volume alone; that volume follows
  // SOUND.
  EXPECT_FLOAT_EQ(AudioListener::Volume(), 1);
}

TEST_F(SoundService, SoundOffSetsTheMasterVolumeToZeroSilencingTheMenuMusicToo) {
  MyAudioManager* m = MakeManager();
  // The music plays on an object of its own, so muting the manager's source could not silence it.
  // Only the listener volume reaches both.
  AudioSource* music = GameObject::Create("MenuMusic")->AddComponent<AudioSource>();
  std::vector<float> tone(22050);
  // Half a second of sine wave: 0.0626 radians per sample at 44100 samples a second is about 439
  // Hz, with a peak of 0.5.
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(0.0626f * static_cast<float>(i));
  music->SetClip(AudioClip::Create("Music", 1, 44100, tone));
  music->SetLoop(true);
  music->Play();
  Store::SetInt("SOUND", 0);
  Store::SetInt("MUSIC", 1);
  // No separate call applies the switch: playing a sound reads the stored SOUND value and sets the
  // listener volume from it.
  m->ClickOptionSound();
  EXPECT_EQ(AudioListener::Volume(), 0);
  world.Step(3);
  EXPECT_EQ(Audio::LastFramePeak(), 0);
  // The music is silenced, not stopped, which is why it is heard again below without another Play.
  EXPECT_TRUE(music->IsPlaying());

  Store::SetInt("SOUND", 1);
  m->CheckSound();
  EXPECT_EQ(AudioListener::Volume(), 1);
  world.Step(3);
  EXPECT_GT(Audio::LastFramePeak(), 0);
}

TEST_F(SoundService, FreshStoreReadsSoundAndMusicAsOff) {
  MyAudioManager* m = MakeManager();
  // Neither switch has been written, and an absent switch reads 0, so a single sound brings the
  // volume to 0 and mutes the source.
  m->NextSound();
  EXPECT_EQ(AudioListener::Volume(), 0);
  EXPECT_TRUE(m->AudioManager->Mute());
}

TEST_F(SoundService, SwitchesWriteTheStoredSettings) {
  MyAudioManager* m = MakeManager();
  struct Case {
    void (MyAudioManager::*op)();
    const char* key;
    int value;
  } cases[] = {{&MyAudioManager::_SoundON, "SOUND", 1},
               {&MyAudioManager::_SoundOF, "SOUND", 0},
               {&MyAudioManager::_MusicOn, "MUSIC", 1},
               {&MyAudioManager::_MusicOf, "MUSIC", 0}};
  for (const Case& c : cases) {
    // 7 is a value that no switch writes, so an operation that leaves its key alone fails. The -1
    // default below likewise tells a missing key from a stored 0.
    Store::SetInt(c.key, 7);
    (m->*c.op)();
    EXPECT_EQ(Store::GetInt(c.key, -1), c.value) << c.key;
  }
}

TEST_F(SoundService, EachOperationPlaysItsClipOnceOnTopOfTheOthers) {
  MyAudioManager* m = MakeManager();
  world.Step(1);
  Store::SetInt("SOUND", 1);
  Store::SetInt("MUSIC", 1);
  struct Case {
    void (MyAudioManager::*op)();
    const char* clip;
  } cases[] = {
      {&MyAudioManager::NextSound, "UI_Next"},
      {&MyAudioManager::BackSound, "UI_Back"},
      {&MyAudioManager::StoreSound, "UI_StoreOpen"},
      {&MyAudioManager::ErrorSound, "Error"},
      {&MyAudioManager::HeadShotSound, "Headshot"},
      {&MyAudioManager::ExplosionSound, "Explosion"},
      {&MyAudioManager::HealthCriticalSound, "HealthCritical"},
      {&MyAudioManager::HelicopterSound, "Helicopter"},
      {&MyAudioManager::ModeSelectSound, "ModeSelect"},
      {&MyAudioManager::StarEffectSound, "StarShow"},
      {&MyAudioManager::UnlockStore, "Unlock"},
      {&MyAudioManager::WeaponSelectSound, "WeaponSelect"},
      {&MyAudioManager::BuySound, "Buy"},
      {&MyAudioManager::RewardSound, "Reward"},
      {&MyAudioManager::ClickOptionSound, "ClickOption"},
      {&MyAudioManager::WeaponPanelSound, "WeaponPanel"},
      {&MyAudioManager::EnterSound, "Enter"},
      {&MyAudioManager::PlayerDeathSound, "PlayerDeath"},
      {&MyAudioManager::GateOpenSound, "GateOpen"},
      {&MyAudioManager::LevelCompleteEffectSound, "LevelCompleteEffect"},
      {&MyAudioManager::ReloadSound, "ReloadAll"},
  };
  for (const Case& c : cases) {
    (m->*c.op)();
    // Taking the starts also empties the record, so each pass must find exactly one entry, the one
    // its own operation made.
    auto starts = Audio::TakeStarts();
    ASSERT_EQ(starts.size(), 1u) << c.clip;
    EXPECT_EQ(starts[0].clip, c.clip);
    EXPECT_EQ(starts[0].source, "AudioManager");
    // Stops the clip before the next case. After the last case this leaves no one-shot running, so
    // the count of 2 below comes from NextSound and BuySound alone.
    m->AudioManager->Stop();
  }
  // Two sounds in a row overlap on the one source.
  m->NextSound();
  m->BuySound();
  EXPECT_EQ(m->AudioManager->OneShotCount(), 2);
  // A clip set on the manager wins over the library's.
  auto custom = Sounds::Get("Menu_Click");
  m->NextClip = custom;
  m->NextSound();
  // The record now holds three starts, UI_Next, Buy and this one, so the last entry is the one to
  // look at.
  EXPECT_EQ(Audio::TakeStarts().back().clip, "Menu_Click");
}

TEST_F(SoundService, ManagerWithoutASourceAddsOneAndSaysSo) {
  LogCapture log;
  auto* m = GameObject::Create("Bare")->AddComponent<MyAudioManager>();
  world.Step(1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "MyAudioManager"));
  // AudioManager is the manager's AudioSource field, not another manager. The ASSERT guards the
  // dereference on the next line.
  ASSERT_TRUE(m->AudioManager);
  EXPECT_EQ(m->AudioManager->GetGameObject().Name(), "Bare");
}

TEST_F(SoundService, ASceneCarryingASecondManagerKeepsTheFirstAndItsSettings) {
  // Both scenes build a manager of their own, so loading the second one creates a duplicate while
  // the first is still alive.
  auto build = [this](SceneBuild& b) { b.Do([this] { MakeManager(); }); };
  SceneManager::SetBuildList({{"MainMenu_UI", build}, {"Level", build}});
  SceneManager::LoadScene(0);
  world.Step(1);
  MyAudioManager* first = MyAudioManager::Instance.Get();
  ASSERT_NE(first, nullptr);
  auto custom = Sounds::Get("Menu_Click");
  // Marks the first manager with a changed field. An equal pointer together with the mark shows
  // that the same object survived with its settings, rather than a new one taking its place.
  first->NextClip = custom;

  SceneManager::LoadScene(1);
  world.Step(2);
  EXPECT_EQ(MyAudioManager::Instance.Get(), first);
  EXPECT_EQ(first->NextClip, custom);
  int managers = 0;
  // MakeManager creates its objects without a parent, so looking at the scene's roots is enough to
  // find a leftover copy. Each comparison adds 0 or 1 to the count.
  for (GameObject* root : SceneManager::GetActiveScene()->Roots())
    managers += root->GetComponent<MyAudioManager>() != nullptr;
  EXPECT_EQ(managers, 0);  // the level's own copy removed itself; the first lives outside the scene
  EXPECT_TRUE(first->AudioManager);
}

TEST_F(SoundService, MenuClickEventPlaysTheClickUntilTheManagerIsDestroyed) {
  GameObject* obj = GameObject::Create("MenuSound");
  auto* src = obj->AddComponent<AudioSource>();
  obj->AddComponent<Gunward::MenuSoundManager>();
  // No frame has run since the component was added, so the manager must be listening as soon as
  // AddComponent returns.
  Norvik::Events::MenuClickSound.Call();
  EXPECT_TRUE(src->IsPlaying());
  ASSERT_TRUE(src->Clip());
  EXPECT_EQ(src->Clip()->Name(), "Menu_Click");
  Destroy(obj);
  world.Step(1);
  Norvik::Events::MenuClickSound.Call();  // nobody listens any more; nothing breaks
  // Covers both calls of the event: the first started one clip and the second, after the
  // destruction, added none.
  EXPECT_TRUE(Audio::TakeStarts().size() == 1);
}

TEST_F(SoundService, SettingsReadTheirDefaultsWhenUnsetAndRoundTrip) {
  using Gunward::SaveLoad;
  EXPECT_EQ(SaveLoad::WeaponTag(), "");
  EXPECT_FLOAT_EQ(SaveLoad::TouchpadSensitivity(), 30);
  EXPECT_FLOAT_EQ(SaveLoad::TouchpadAimingSensitivity(), 14);
  EXPECT_FALSE(SaveLoad::IsAutoShoot());

  struct Case {
    int stored;
    bool reads;
  } autoShot[] = {{1, true}, {2, false}, {0, false}, {-1, false}};
  // Only a stored 1 reads as on. 2 and -1 read as off, so the test is for equality with 1, not for
  // a nonzero value.
  for (const Case& c : autoShot) {
    Store::SetInt("AutoShot", c.stored);
    EXPECT_EQ(SaveLoad::IsAutoShoot(), c.reads) << c.stored;
  }
  SaveLoad::SetIsAutoShoot(true);
  EXPECT_EQ(Store::GetInt("AutoShot"), 1);
  SaveLoad::SetIsAutoShoot(false);
  EXPECT_EQ(Store::GetInt("AutoShot", -1), 0);

  SaveLoad::SetWeaponTag("AK 47");
  EXPECT_EQ(Store::GetString("Weapon"), "AK 47");
  SaveLoad::SetTouchpadSensitivity(12.5f);
  SaveLoad::SetTouchpadAimingSensitivity(3);
  EXPECT_FLOAT_EQ(SaveLoad::TouchpadSensitivity(), 12.5f);
  // Reads through the raw key, so a setter and getter that agreed on a wrong key name would still
  // fail.
  EXPECT_FLOAT_EQ(Store::GetFloat("TouchAS"), 3);
}

TEST_F(SoundService, ASoundWithNoServiceIsReportedOncePerNameAndTheServiceIsFoundOnceItExists) {
  // The lookups below need a world without a manager; one left over from another test would be
  // returned in place of null.
  ASSERT_EQ(MyAudioManager::Instance.Get(), nullptr);
  LogCapture log;
  EXPECT_EQ(MyAudioManager::For("TestOnly_Missing_A"), nullptr);
  // Repeats the first name on purpose: the count of 1 below shows that the second miss stayed
  // silent, while the other name still gets its own warning.
  EXPECT_EQ(MyAudioManager::For("TestOnly_Missing_A"), nullptr);
  EXPECT_EQ(MyAudioManager::For("TestOnly_Missing_B"), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Warning, "\"TestOnly_Missing_A\""), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "\"TestOnly_Missing_B\""), 1);
  MyAudioManager* m = MakeManager();
  world.Step(1);
  log.Clear();
  // Uses a third name because A and B have already been reported. A failed lookup of C would still
  // log, so the empty log means something.
  EXPECT_EQ(MyAudioManager::For("TestOnly_Missing_C"), m);
  EXPECT_TRUE(log.Entries().empty());
}
