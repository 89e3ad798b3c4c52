// Audio sources in headless runs: play state, pitch, loops, one-shots, pausing, muting and the
// master volume, on the loopback device and with no device at all.
#include "platform/audio/audio_source.h"
#include "platform/audio/audio.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "testkit/headless_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace Engine;

namespace {

// A mono tone of the given length: loud enough to be seen in the loopback mix.
AudioClipRef Tone(float seconds, const char* name = "Tone") {
  std::vector<float> s(static_cast<size_t>(std::lround(seconds * 44100)));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = 0.5f * std::sin(2 * 3.14159265f * 440 * static_cast<float>(i) / 44100);
  return AudioClip::Create(name, 1, 44100, s);
}

AudioSource* MakeSource(const char* name = "Speaker") {
  return GameObject::Create(name)->AddComponent<AudioSource>();
}

// Runs with the loopback device (true) or with no audio device at all (false).
class AudioSourceTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    AudioListener::SetVolume(1);
    if (GetParam()) {
      ASSERT_EQ(Audio::Install(world.Runtime(), true), Audio::DeviceKind::Loopback);
    }
    Audio::TakeStarts();
  }
  void TearDown() override { AudioListener::SetVolume(1); }
  Testkit::HeadlessWorld world{1.0f / 60.0f};
};

}  // namespace

TEST(AudioClip, LengthFollowsFramesChannelsAndFrequency) {
  std::vector<float> samples(44100, 0.25f);
  EXPECT_FLOAT_EQ(AudioClip::Create("m", 1, 44100, samples)->Length(), 1.0f);
  EXPECT_FLOAT_EQ(AudioClip::Create("s", 2, 44100, samples)->Length(), 0.5f);
  EXPECT_FLOAT_EQ(AudioClip::Create("r", 1, 22050, samples)->Length(), 2.0f);
  std::vector<float> bad = {2.0f, -3.0f, NAN, 0.5f};
  auto clip = AudioClip::Create("bad", 1, 44100, bad);
  EXPECT_EQ(clip->Data()[0], 32767);
  EXPECT_EQ(clip->Data()[1], -32767);
  EXPECT_EQ(clip->Data()[2], 0);
  EXPECT_NE(clip->Id(), AudioClip::Create("other", 1, 44100, bad)->Id());
}

TEST_P(AudioSourceTest, NonLoopingClipStopsOnceItsLengthHasPassedAtItsPitch) {
  struct Case {
    float pitch;
    int framesPlaying;  // a 0.5 s clip at 60 frames a second
  } cases[] = {{1, 30}, {2, 15}, {0.5f, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch);
    AudioSource* src = MakeSource();
    src->SetClip(Tone(0.5f));
    src->SetPitch(c.pitch);
    src->Play();
    EXPECT_TRUE(src->IsPlaying());
    world.Step(c.framesPlaying - 1);
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_NEAR(src->Time(), (c.framesPlaying - 1) / 60.0f * c.pitch, 1e-3);
    world.Step(1);
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(src->Time(), 0);
    Destroy(&src->GetGameObject());
    world.Step(1);
  }
}

TEST_P(AudioSourceTest, LoopingClipWrapsAndPlaysUntilStopped) {
  AudioSource* src = MakeSource();
  src->SetClip(Tone(0.25f));
  src->SetLoop(true);
  src->Play();
  world.Step(100);
  EXPECT_TRUE(src->IsPlaying());
  EXPECT_GE(src->Time(), 0);
  EXPECT_LT(src->Time(), 0.25f);
  EXPECT_NEAR(src->Time(), std::fmod(100 / 60.0f, 0.25f), 1e-3);
  src->Stop();
  EXPECT_FALSE(src->IsPlaying());
}

TEST_P(AudioSourceTest, OneShotsOverlapWithoutTouchingTheClipOrItsPosition) {
  AudioSource* src = MakeSource();
  auto music = Tone(2.0f, "Music");
  src->SetClip(music);
  src->Play();
  world.Step(6);
  float before = src->Time();
  auto blip = Tone(0.1f, "Blip");
  src->PlayOneShot(blip);
  src->PlayOneShot(blip, 0.5f);
  EXPECT_EQ(src->OneShotCount(), 2);
  EXPECT_EQ(src->Clip(), music);
  EXPECT_FLOAT_EQ(src->Time(), before);
  world.Step(6);  // 0.1 s: both one-shots have ended, the clip goes on
  EXPECT_EQ(src->OneShotCount(), 0);
  EXPECT_TRUE(src->IsPlaying());
  EXPECT_NEAR(src->Time(), 12 / 60.0f, 1e-3);

  // A source playing only one-shots reports playing; Stop ends them all.
  AudioSource* ui = MakeSource("Ui");
  ui->PlayOneShot(blip);
  EXPECT_TRUE(ui->IsPlaying());
  ui->Stop();
  EXPECT_FALSE(ui->IsPlaying());
  EXPECT_EQ(ui->OneShotCount(), 0);

  // Past the voice limit the oldest one-shot is cut, never the newest.
  for (int i = 0; i < AudioSource::MaxOneShots + 3; ++i) ui->PlayOneShot(blip);
  EXPECT_EQ(ui->OneShotCount(), AudioSource::MaxOneShots);
}

TEST_P(AudioSourceTest, PauseHoldsThePositionAndTimeScaleZeroPausesOnlyFlaggedSources) {
  AudioSource* src = MakeSource();
  src->SetClip(Tone(1.0f));
  src->Play();
  world.Step(10);
  src->Pause();
  EXPECT_FALSE(src->IsPlaying());
  EXPECT_TRUE(src->IsPaused());
  float held = src->Time();
  world.Step(10);
  EXPECT_FLOAT_EQ(src->Time(), held);
  src->UnPause();
  world.Step(1);
  EXPECT_NEAR(src->Time(), held + 1 / 60.0f, 1e-4);

  AudioSource* game = MakeSource("Game");
  game->SetClip(Tone(1.0f));
  game->SetPausesWithTimeScale(true);
  game->Play();
  world.Step(1);
  Time::SetTimeScale(0);
  float uiBefore = src->Time(), gameBefore = game->Time();
  world.Step(10);
  EXPECT_NEAR(src->Time(), uiBefore + 10 / 60.0f, 1e-4);  // menu sounds go on while paused
  EXPECT_FLOAT_EQ(game->Time(), gameBefore);
  EXPECT_TRUE(game->IsPlaying());
  Time::SetTimeScale(1);
  world.Step(1);
  EXPECT_GT(game->Time(), gameBefore);
}

TEST_P(AudioSourceTest, DisablingTheObjectStopsItsSoundAndPlayOnEnableRestartsIt) {
  GameObject* obj = GameObject::Create("Speaker");
  obj->SetActive(false);
  auto* src = obj->AddComponent<AudioSource>();
  src->SetClip(Tone(1.0f));
  src->SetPlayOnEnable(true);
  obj->SetActive(true);
  EXPECT_TRUE(src->IsPlaying());
  world.Step(1);
  src->GetGameObject().SetActive(false);
  EXPECT_FALSE(src->IsPlaying());
  src->Play();  // ignored while inactive (logged)
  EXPECT_FALSE(src->IsPlaying());
  src->GetGameObject().SetActive(true);
  EXPECT_TRUE(src->IsPlaying());
  EXPECT_EQ(src->Time(), 0);
}

TEST_P(AudioSourceTest, StartsAreLoggedWithTheSourcePath) {
  GameObject* player = GameObject::Create("Player");
  GameObject* weapon = GameObject::Create("Weapon");
  weapon->GetTransform().SetParent(&player->GetTransform());
  auto* src = weapon->AddComponent<AudioSource>();
  src->SetClip(Tone(0.2f, "Shot_Rifle"));
  src->Play();
  src->PlayOneShot(Tone(0.1f, "Weapon_Empty"));
  auto starts = Audio::TakeStarts();
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0].clip, "Shot_Rifle");
  EXPECT_EQ(starts[0].source, "Player/Weapon");
  EXPECT_EQ(starts[1].clip, "Weapon_Empty");
  EXPECT_TRUE(Audio::TakeStarts().empty());
}

INSTANTIATE_TEST_SUITE_P(Devices, AudioSourceTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "Loopback" : "NoDevice";
                         });

// What reaches the loopback mix: the device path itself.
class LoopbackMix : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioListener::SetVolume(1);
    ASSERT_EQ(Audio::Install(world.Runtime(), true), Audio::DeviceKind::Loopback);
  }
  void TearDown() override { AudioListener::SetVolume(1); }
  Testkit::HeadlessWorld world{1.0f / 60.0f};
};

TEST_F(LoopbackMix, MutedSourcesAndZeroMasterVolumeAreSilentButKeepPlaying) {
  world.Step(1);
  EXPECT_EQ(Audio::LastFramePeak(), 0);
  AudioSource* src = MakeSource();
  src->SetClip(Tone(1.0f));
  src->SetLoop(true);
  src->Play();
  world.Step(3);
  EXPECT_GT(Audio::LastFramePeak(), 0.2f);
  src->SetMute(true);
  world.Step(3);
  EXPECT_EQ(Audio::LastFramePeak(), 0);
  EXPECT_TRUE(src->IsPlaying());
  src->SetMute(false);
  AudioListener::SetVolume(0);
  world.Step(3);
  EXPECT_EQ(Audio::LastFramePeak(), 0);
  AudioListener::SetVolume(1);
  world.Step(3);
  EXPECT_GT(Audio::LastFramePeak(), 0.2f);
}

TEST_F(LoopbackMix, PositionalSourcesFadeWithDistanceFromTheListener) {
  GameObject* camera = GameObject::Create("Camera");
  camera->AddComponent<AudioListener>();
  camera->GetTransform().SetPosition({100, 0, 0});
  auto peakAt = [&](Vec3 where) {
    AudioSource* src = MakeSource();
    src->SetClip(Tone(1.0f));
    src->SetSpatialBlend(1);
    src->SetMinDistance(1);
    src->SetMaxDistance(200);
    src->GetTransform().SetPosition(where);
    src->Play();
    world.Step(4);
    float peak = Audio::LastFramePeak();
    src->Stop();
    Destroy(&src->GetGameObject());
    world.Step(2);
    return peak;
  };
  float near = peakAt({101, 0, 0});
  float far = peakAt({140, 0, 0});
  EXPECT_GT(near, 0.1f);
  EXPECT_LT(far, near * 0.2f);
  EXPECT_GT(far, 0);
}

namespace {

// A streamed test signal: a tone whose loudness climbs through the clip, so every frame's peak
// tells where in the clip the mix is.
class Swell final : public AudioStream {
 public:
  Swell(int frames, int from) : frames_(frames), pos_(from) {}
  static float At(int i, int frames) {
    return (0.1f + 0.8f * static_cast<float>(i) / static_cast<float>(frames)) *
           std::sin(2 * 3.14159265f * 300 * static_cast<float>(i) / 44100);
  }
  int Read(float* out, int frames) override {
    int n = 0;
    for (; n < frames && pos_ < frames_; ++n, ++pos_) out[n] = At(pos_, frames_);
    return n;
  }

 private:
  int frames_, pos_;
};

}  // namespace

TEST_F(LoopbackMix, AStreamedClipIsHeardAsTheWholeClipWouldBe) {
  // Shorter than the device's read-ahead, so its loops come round inside one refill.
  static constexpr int Frames = 20000;
  std::vector<float> whole(Frames);
  for (int i = 0; i < Frames; ++i) whole[static_cast<size_t>(i)] = Swell::At(i, Frames);
  auto peaks = [&](AudioClipRef clip) {
    AudioSource* src = MakeSource();
    src->SetClip(std::move(clip));
    src->SetLoop(true);
    src->Play();
    std::vector<float> out;
    for (int f = 0; f < 100; ++f) {  // four times round the loop
      world.Step(1);
      out.push_back(Audio::LastFramePeak());
    }
    Destroy(&src->GetGameObject());
    world.Step(1);
    return out;
  };
  const std::vector<float> held = peaks(AudioClip::Create("Held", 1, 44100, whole));
  auto streamedClip = AudioClip::CreateStreamed(
      "Streamed", 1, 44100, Frames,
      [](int from) -> std::unique_ptr<AudioStream> { return std::make_unique<Swell>(Frames, from); });
  EXPECT_FALSE(streamedClip->Made());
  const std::vector<float> streamed = peaks(streamedClip);
  EXPECT_FALSE(streamedClip->Made());  // never held whole
  EXPECT_GT(*std::max_element(held.begin(), held.end()), 0.5f);
  // OpenAL mixes a voice's very first frame a little differently for a queued buffer (within 10%);
  // from the second frame on, across refills and loops, every frame is the same.
  EXPECT_NEAR(held[0], streamed[0], held[0] * 0.1f);
  EXPECT_EQ(std::vector<float>(held.begin() + 1, held.end()),
            std::vector<float>(streamed.begin() + 1, streamed.end()));
}

TEST_F(LoopbackMix, AClipWithAllItsVoicesPlayingCutsItsOldestCopyAndTheCutSourceNoLongerReachesIt) {
  AudioClipRef clip = Tone(1.0f, "Crowd");
  std::vector<AudioSource*> sources;
  for (int i = 0; i < 14; ++i) {
    sources.push_back(MakeSource());
    sources.back()->SetLoop(true);
    // Eleven hold the clip when the level's voices are shared out; three more take it up later.
    if (i == 11) world.Runtime().ReserveForPlay();
    sources.back()->SetClip(clip);
  }
  for (AudioSource* s : sources) s->Play();
  world.Step(2);
  // Twelve voices hold the clip (eleven sources and this test's reference): the last two starts
  // cut the first two short. Stopping the first source must not stop the copy now on its voice.
  for (size_t i = 0; i < sources.size(); ++i)
    if (i != 12) sources[i]->Stop();
  world.Step(3);
  EXPECT_GT(Audio::LastFramePeak(), 0.2f);
  sources[12]->Stop();
  world.Step(3);
  EXPECT_EQ(Audio::LastFramePeak(), 0);
}
