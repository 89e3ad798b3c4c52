// The synthesised sound library: every clip is real sound (finite, audible, unclipped, centred)
// of the length its kind calls for, made when first read and shared while held; music streamed.
#include "content/sounds/recipes.h"
#include "content/sounds/sounds.h"
#include "platform/audio/audio.h"
#include "platform/audio/synth.h"
#include "platform/core/log.h"
#include "platform/window/window.h"
#include "testkit/headless_world.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Engine;

namespace {

// Tests the sound library through its public calls and the synth blocks beneath it. One suite runs
// per clip name, reads the samples and holds their level, length and channels against a table
// picked by name prefix. Single tests then follow a clip's life: asked for, synthesised on first
// read, released, dropped, prefetched, or made by a worker. A second suite reads the music as
// streams and compares it with the whole clip. Clips are shared while something holds them, so the
// tests that expect an unmade clip rely on no earlier holder being left.
struct Range {
  const char* prefix;
  float minSeconds, maxSeconds;
  int channels;
};

// Expected lengths per kind of clip (the first matching prefix wins).
constexpr Range Ranges[] = {
    {"Music_", 8, 20, 2},       {"Footstep_", 0.1f, 0.5f, 1}, {"Shot_", 0.3f, 2, 1},
    {"Impact_", 0.1f, 0.8f, 1}, {"Car_Engine", 0.5f, 2, 1},   {"Helicopter_Rotor", 1, 4, 1},
    {"Explosion", 1.5f, 4, 1},  {"Grenade_", 1.5f, 4, 1},     {"", 0.05f, 8, 1},
};

// Returns the first row whose prefix starts the name, so row order matters and the empty prefix,
// which matches everything, has to stay last. "Shot_Rifle" passes over two rows and gets 0.3 to 2
// s; plain "Helicopter" is shorter than "Helicopter_Rotor", does not match it and falls through to
// the last row. A name shorter than a prefix is harmless, because substr stops at its end.
const Range& RangeFor(std::string_view name) {
  for (const Range& r : Ranges)
    if (name.substr(0, std::string_view(r.prefix).size()) == r.prefix) return r;
  // The empty prefix already catches every name inside the loop; this keeps a result on every path
  // if that row is ever moved or changed.
  return Ranges[std::size(Ranges) - 1];
}

}  // namespace

// One test per clip, so a failure names the clip and the clips are made in parallel under ctest.
class EveryClip : public ::testing::TestWithParam<std::string_view> {};

// Reads the clip once and gathers sum, sum of squares and peak in a single pass, from which the
// level checks below are worked out.
TEST_P(EveryClip, IsAudibleUnclippedCentredAndOfItsExpectedLength) {
  std::string_view name = GetParam();
  AudioClipRef clip = Sounds::Get(name);
  ASSERT_TRUE(clip);
  {
    // The length the library gives before synthesis is the length the recipe makes.
    LogCapture log;
    // Data() does the synthesis, so it has to be called while the log capture is alive for the
    // next check to see an error from it. Samples() counts frames: a stereo clip holds two values
    // for each.
    EXPECT_EQ(clip->Data().size(), static_cast<size_t>(clip->Samples() * clip->Channels()));
    EXPECT_FALSE(log.Contains(LogLevel::Error, "fitted")) << name;
  }
  EXPECT_EQ(clip->Name(), name);
  const Range& r = RangeFor(name);
  EXPECT_EQ(clip->Channels(), r.channels);
  EXPECT_GE(clip->Length(), r.minSeconds);
  EXPECT_LE(clip->Length(), r.maxSeconds);
  // Doubles, because a million squares near 2^30 add up to about 10^15, far beyond an int yet
  // still exact in a double.
  double sum = 0, sq = 0;
  int peak = 0, clipped = 0;
  for (int16_t s : clip->Data()) {
    sum += s;
    sq += static_cast<double>(s) * s;
    // The magnitude is taken as an int since that of -32768 does not fit in an int16_t.
    peak = std::max(peak, std::abs(static_cast<int>(s)));
    // Adds one for each sample at full scale, of either sign.
    clipped += std::abs(static_cast<int>(s)) >= 32767;
  }
  // An empty clip would make the divisions below 0/0, and a NaN fails both comparisons that use
  // it.
  double n = static_cast<double>(clip->Data().size());
  EXPECT_EQ(clipped, 0);
  EXPECT_LT(peak, 32000);                       // headroom below full scale
  EXPECT_GT(peak, 0.3 * 32767);                 // loud enough to matter
  // The root mean square must pass about 655. One sample of 32000 in 44100 silent ones reaches
  // only about 152, although its peak would satisfy the check above.
  EXPECT_GT(std::sqrt(sq / n), 0.02 * 32767);   // not a lone click in silence
  EXPECT_LT(std::fabs(sum / n), 0.01 * 32767);  // no DC offset
}

// The parameters are string_views, so the text behind the names must outlive the whole test run.
INSTANTIATE_TEST_SUITE_P(SoundLibrary, EveryClip, ::testing::ValuesIn(Sounds::Names()),
                         [](const ::testing::TestParamInfo<std::string_view>& p) {
                           // The clip name becomes the test name, so clip names must be unique and
                           // hold only letters, digits and underscores for gtest to accept them.
                           return std::string(p.param);
                         });

// The per-clip suite takes its list from the same Names(), so a clip that vanished would take its
// test with it; this floor notices a shrunken list.
TEST(SoundLibrary, KnowsEveryKindOfClip) {
  EXPECT_GE(Sounds::Names().size(), 60u);
}

TEST(SoundLibrary, NamesTheServiceClipsAndFootstepVariants) {
  for (const char* name : {"UI_Next",
                           "UI_Back",
                           "UI_StoreOpen",
                           "Error",
                           "Headshot",
                           "Explosion",
                           "HealthCritical",
                           "Helicopter",
                           "ModeSelect",
                           "StarShow",
                           "Unlock",
                           "WeaponSelect",
                           "Buy",
                           "Reward",
                           "ClickOption",
                           "WeaponPanel",
                           "Enter",
                           "PlayerDeath",
                           "GateOpen",
                           "LevelCompleteEffect",
                           "ReloadAll",
                           "Shot_Pistol",
                           "Shot_Rifle",
                           "Shot_Sniper",
                           "Weapon_Empty",
                           "Reload",
                           "Grenade_Explosion",
                           "Impact_Concrete",
                           "Impact_Metal",
                           "Impact_Wood",
                           "Impact_Flesh",
                           "Zombie_Growl_1",
                           "Zombie_Strike",
                           "Car_Engine",
                           "Helicopter_Rotor",
                           "Jump",
                           "Land",
                           "Scope_ZoomIn",
                           "Scope_ZoomOut",
                           "Weapon_Change",
                           "Player_Hit",
                           "Music_Menu_1",
                           "Music_Menu_2",
                           "Music_Level"})
    EXPECT_TRUE(Sounds::Has(name)) << name;
  // A surface name is only the stem: its clips carry a number after it, as in "Footstep_Grass_1".
  for (const char* surface :
       {"Footstep_Concrete", "Footstep_Dirt", "Footstep_Grass", "Footstep_Metal", "Footstep_Wood"})
    EXPECT_EQ(Sounds::VariantCount(surface), 4) << surface;
  // Variants differ from each other.
  EXPECT_NE(Sounds::Get("Footstep_Grass_1")->Data(), Sounds::Get("Footstep_Grass_2")->Data());
}

TEST(SoundLibrary, ClipsAreMadeOnceAndUnknownNamesAreReported) {
  // Both temporaries live until the end of the statement, so the first clip is still held when the
  // second is asked for, and the two references must be equal.
  EXPECT_EQ(Sounds::Get("UI_Next"), Sounds::Get("UI_Next"));
  LogCapture log;
  EXPECT_EQ(Sounds::Get("No_Such_Sound"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "No_Such_Sound"));
  EXPECT_FALSE(Sounds::Has("No_Such_Sound"));
  // A stem without clips counts as zero variants.
  EXPECT_EQ(Sounds::VariantCount("Footstep_Lava"), 0);
}

TEST(SoundLibrary, ClipsAreMadeWhenFirstReadAndLiveWhileHeld) {
  AudioClipRef clip = Sounds::Get("UI_Back");
  ASSERT_NE(clip, nullptr);
  EXPECT_FALSE(clip->Made());  // asking for a clip synthesises nothing
  // The frame count is known before synthesis, and a mono clip must then hold exactly that many
  // values.
  const int frames = clip->Samples();
  EXPECT_EQ(clip->Data().size(), static_cast<size_t>(frames));
  EXPECT_TRUE(clip->Made());
  clip->ReleaseData();  // as the device does once it holds its own copy
  EXPECT_FALSE(clip->Made());
  // Reading after a release synthesises the samples again, at the same length.
  EXPECT_EQ(clip->Data().size(), static_cast<size_t>(frames));
  // Ids are compared rather than addresses, since a new clip could be allocated where the old one
  // was.
  const uint32_t id = clip->Id();
  EXPECT_EQ(Sounds::Get("UI_Back")->Id(), id);
  clip.reset();  // nothing holds it: the next scene's clip is a new one
  EXPECT_NE(Sounds::Get("UI_Back")->Id(), id);
}

TEST(SoundLibrary, APrefetchedClipIsHeldAndIsTheOneGetGives) {
  Sounds::Prefetch("Impact_Wood");
  Sounds::Prefetch("Impact_Wood");  // a second call adds nothing
  AudioClipRef clip = Sounds::Get("Impact_Wood");
  ASSERT_NE(clip, nullptr);
  const uint32_t id = clip->Id();
  // The expected size comes from calling the recipe directly, so this also ties the clip's name to
  // its recipe.
  EXPECT_EQ(clip->Data().size(), Sounds::Recipes::Impact(Sounds::Recipes::Wood).size());
  clip.reset();
  EXPECT_EQ(Sounds::Get("Impact_Wood")->Id(), id);  // still held: the same clip
  LogCapture log;
  Sounds::Prefetch("No_Such_Sound");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "No_Such_Sound"));
}

TEST(SoundLibrary, ADrawnGameHasTheClipsItAsksForMadeOnAWorkerAndAHeadlessRunWaitsForAPlay) {
  Testkit::HeadlessWorld world;
  // The rest needs the loopback mixer; with any other device kind the test is skipped instead of
  // failing.
  if (Audio::Install(world.Runtime(), true) != Audio::DeviceKind::Loopback)
    GTEST_SKIP() << "no loopback mixer on this machine";
  AudioClipRef unheard = Sounds::Get("UI_StoreOpen");
  ASSERT_NE(unheard, nullptr);
  world.Step(3);
  // Gives a worker time to make the clip if it wrongly started on it; without the pause the check
  // could pass by being early.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(unheard->Made()) << "headless, nothing is made before it is played";

  WindowConfig config;
  config.mode = WindowMode::Offscreen;
  config.width = config.height = 16;
  if (!Window::Open(config)) GTEST_SKIP() << "no GL context can be created on this machine";
  // Asked for only once the window is open, and under a name this test has not used yet, so the
  // clip starts out unmade.
  AudioClipRef ahead = Sounds::Get("Unlock");
  ASSERT_NE(ahead, nullptr);
  // The limit turns a worker that never delivers into a failed check instead of a hang.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!ahead->Made() && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_TRUE(ahead->Made()) << "made without being played or read";
  Window::Close();
}

// Music is streamed: read in pieces of any sizes, from the start or from a frame on, it is the
// same samples as the whole clip.
class EveryPiece : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryPiece, StreamsTheSameSamplesAsTheWholeClipHoweverItIsCut) {
  AudioClipRef clip = Sounds::Get(GetParam());
  ASSERT_NE(clip, nullptr);
  ASSERT_TRUE(clip->Streamed());
  EXPECT_FALSE(clip->Made());
  const std::vector<int16_t> whole = clip->Data();
  ASSERT_EQ(whole.size(), static_cast<size_t>(clip->Samples()) * 2);
  // Reads a stream to its end, cycling through the given piece sizes, and returns the samples as
  // 16-bit values. Sizes and positions are in frames, so buffers hold twice as many values for the
  // two channels. The list of sizes must not be empty.
  auto readAll = [&](int from, std::initializer_list<int> pieces) {
    std::unique_ptr<AudioStream> stream = clip->OpenStream(from);
    std::vector<int16_t> out;
    std::vector<float> buffer;
    for (size_t k = 0;; ++k) {
      const int want = *(pieces.begin() + k % pieces.size());
      buffer.resize(static_cast<size_t>(want) * 2);
      const int got = stream->Read(buffer.data(), want);
      for (size_t i = 0; i < static_cast<size_t>(got) * 2; ++i) out.push_back(AudioClip::ToPcm(buffer[i]));
      // A short read marks the end. If the last piece fits exactly, the next read gives 0 frames
      // and ends the loop.
      if (got < want) return out;
    }
  };
  EXPECT_TRUE(readAll(0, {1, 777, 4096, 10000, 3}) == whole);
  // Starts away from the beginning and off a round position: with 300000 frames it would be
  // 100011, which is value 200022 in the interleaved samples.
  const int from = clip->Samples() / 3 + 11;
  EXPECT_TRUE(readAll(from, {5000}) == std::vector<int16_t>(whole.begin() + from * 2, whole.end()));
}

TEST_P(EveryPiece, KeepsTheMasterFiguresOfItsMix) {
  // Any name other than the two menu pieces is taken as the level piece, so a piece added to the
  // suite needs its own branch here.
  const int piece = std::string_view(GetParam()) == "Music_Menu_1"   ? Sounds::Recipes::MenuCalm
                    : std::string_view(GetParam()) == "Music_Menu_2" ? Sounds::Recipes::MenuBright
                                                                     : Sounds::Recipes::LevelTense;
  const Sounds::Recipes::MusicLevels m = Sounds::Recipes::MeasureMusic(piece);
  // A changed score needs its figures measured again, or its master clips or falls quiet.
  EXPECT_NEAR(m.storedPeak, m.peak, m.peak * 0.002f);
  // The offsets get an absolute tolerance, which still works when the measured one is zero; the
  // peak's scales with the peak.
  EXPECT_NEAR(m.storedDcLeft, m.dcLeft, 1e-4f);
  EXPECT_NEAR(m.storedDcRight, m.dcRight, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(SoundLibrary, EveryPiece,
                         ::testing::Values("Music_Menu_1", "Music_Menu_2", "Music_Level"));

TEST(Synth, ReverbInPiecesIsTheReverbOfTheWhole) {
  Synth::Noise noise(3);
  std::vector<float> dry(30000);
  for (float& v : dry) v = noise.White() * 0.5f;
  std::vector<float> whole = dry, pieces = dry;
  Synth::Reverb(whole, 0.8f, 0.3f);
  Synth::ReverbStream stream(0.8f, 0.3f);
  // The pieces grow as 1, 4, 13, 40 and so on. The position moves by the old size before the size
  // changes, and the tenth piece, starting at 14757, is cut to the 15243 samples left.
  for (size_t at = 0, n = 1; at < pieces.size(); at += n, n = n * 3 + 1)
    stream.Process(pieces.data() + at, std::min(n, pieces.size() - at));
  // Exact equality: the state carried from piece to piece must not change even the rounding.
  EXPECT_TRUE(whole == pieces);
}

TEST(Synth, LowPassKeepsLowTonesAndCutsHighOnes) {
  // Plays a quarter of a second of a sine through a fresh filter and takes the peak of the second
  // half only, so the filter's settling at the start does not count.
  auto gainAt = [](float hz) {
    Synth::Biquad lp;
    lp.LowPass(500);
    Synth::Osc osc(Synth::Osc::Sine);
    float peak = 0;
    for (int i = 0; i < 44100 / 4; ++i) {
      float y = lp.Process(osc.Next(hz));
      if (i > 44100 / 8) peak = std::max(peak, std::fabs(y));
    }
    return peak;
  };
  EXPECT_NEAR(gainAt(100), 1.0f, 0.05f);
  // Ten times the cutoff: a second-order filter lets through about 1/100 there, half of this
  // limit.
  EXPECT_LT(gainAt(5000), 0.02f);
}

TEST(Synth, NoiseIsDeterministicBoundedAndCentred) {
  // Two generators with the same seed must give the same values in step, which keeps synthesised
  // clips repeatable.
  Synth::Noise a(7), b(7);
  double sum = 0;
  for (int i = 0; i < 10000; ++i) {
    float x = a.White();
    ASSERT_EQ(x, b.White());
    ASSERT_LE(std::fabs(x), 1.0f);
    sum += x;
  }
  EXPECT_LT(std::fabs(sum / 10000), 0.03);
}
