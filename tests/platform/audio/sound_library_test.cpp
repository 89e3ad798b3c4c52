// The synthesised sound library: every clip is real sound (finite, audible, unclipped, centred)
// of the length its kind calls for, made once and then shared.
#include "content/sounds/recipes.h"
#include "content/sounds/sounds.h"
#include "platform/audio/synth.h"
#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

using namespace Engine;

namespace {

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

const Range& RangeFor(std::string_view name) {
  for (const Range& r : Ranges)
    if (name.substr(0, std::string_view(r.prefix).size()) == r.prefix) return r;
  return Ranges[std::size(Ranges) - 1];
}

}  // namespace

// One test per clip, so a failure names the clip and the clips are made in parallel under ctest.
class EveryClip : public ::testing::TestWithParam<std::string_view> {};

TEST_P(EveryClip, IsAudibleUnclippedCentredAndOfItsExpectedLength) {
  std::string_view name = GetParam();
  AudioClipRef clip = Sounds::Get(name);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->Name(), name);
  const Range& r = RangeFor(name);
  EXPECT_EQ(clip->Channels(), r.channels);
  EXPECT_GE(clip->Length(), r.minSeconds);
  EXPECT_LE(clip->Length(), r.maxSeconds);
  double sum = 0, sq = 0;
  int peak = 0, clipped = 0;
  for (int16_t s : clip->Data()) {
    sum += s;
    sq += static_cast<double>(s) * s;
    peak = std::max(peak, std::abs(static_cast<int>(s)));
    clipped += std::abs(static_cast<int>(s)) >= 32767;
  }
  double n = static_cast<double>(clip->Data().size());
  EXPECT_EQ(clipped, 0);
  EXPECT_LT(peak, 32000);                       // headroom below full scale
  EXPECT_GT(peak, 0.3 * 32767);                 // loud enough to matter
  EXPECT_GT(std::sqrt(sq / n), 0.02 * 32767);   // not a lone click in silence
  EXPECT_LT(std::fabs(sum / n), 0.01 * 32767);  // no DC offset
}

INSTANTIATE_TEST_SUITE_P(SoundLibrary, EveryClip, ::testing::ValuesIn(Sounds::Names()),
                         [](const ::testing::TestParamInfo<std::string_view>& p) {
                           return std::string(p.param);
                         });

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
  for (const char* surface :
       {"Footstep_Concrete", "Footstep_Dirt", "Footstep_Grass", "Footstep_Metal", "Footstep_Wood"})
    EXPECT_EQ(Sounds::VariantCount(surface), 4) << surface;
  // Variants differ from each other.
  EXPECT_NE(Sounds::Get("Footstep_Grass_1")->Data(), Sounds::Get("Footstep_Grass_2")->Data());
}

TEST(SoundLibrary, ClipsAreMadeOnceAndUnknownNamesAreReported) {
  EXPECT_EQ(Sounds::Get("UI_Next"), Sounds::Get("UI_Next"));
  LogCapture log;
  EXPECT_EQ(Sounds::Get("No_Such_Sound"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "No_Such_Sound"));
  EXPECT_FALSE(Sounds::Has("No_Such_Sound"));
  EXPECT_EQ(Sounds::VariantCount("Footstep_Lava"), 0);
}

TEST(SoundLibrary, APrefetchedClipIsTheOneGetWouldHaveMadeAndIsMadeOnce) {
  Sounds::Prefetch("Impact_Wood");
  Sounds::Prefetch("Impact_Wood");  // a second call while the first may still run starts nothing
  AudioClipRef prefetched = Sounds::Get("Impact_Wood");
  ASSERT_NE(prefetched, nullptr);
  EXPECT_EQ(prefetched, Sounds::Get("Impact_Wood"));
  EXPECT_EQ(prefetched->Data().size(), Sounds::Recipes::Impact(Sounds::Recipes::Wood).size());
  Sounds::Prefetch("Impact_Wood");  // already made: nothing to do
  EXPECT_EQ(prefetched, Sounds::Get("Impact_Wood"));
  LogCapture log;
  Sounds::Prefetch("No_Such_Sound");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "No_Such_Sound"));
}

TEST(Synth, LowPassKeepsLowTonesAndCutsHighOnes) {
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
  EXPECT_LT(gainAt(5000), 0.02f);
}

TEST(Synth, NoiseIsDeterministicBoundedAndCentred) {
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
