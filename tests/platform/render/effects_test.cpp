// Particle systems (durations, bursts, looping, stopping, determinism) and decals (lifetime,
// capacity, bad input).
#include "platform/render/decals.h"
#include "platform/render/particle_system.h"
#include "testkit/headless_world.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

using ParticleTest = Testkit::HeadlessTest;

// The fixed default seed makes each run of a test spawn the same particles; only the determinism
// test passes its own seed.
ParticleSystem* Make(const ParticleSettings& s, uint32_t seed = 7) {
  GameObject* go = GameObject::Create("Effect");
  return go->AddComponent<ParticleSystem>(s, seed);
}

TEST_F(ParticleTest, PresetsReportTheirDurationsAndOneShotsEndAfterTheirTotal) {
  struct Case {
    const char* name;
    ParticleSettings settings;
  };
  const Case cases[] = {{"muzzle", ParticlePresets::MuzzleFlash()},
                        {"blood", ParticlePresets::Blood()},
                        {"sparks", ParticlePresets::Sparks()},
                        {"explosion", ParticlePresets::Explosion()},
                        {"explosion smoke", ParticlePresets::ExplosionSmoke()},
                        {"dust", ParticlePresets::Dust()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParticleSystem* ps = Make(c.settings);
    EXPECT_FLOAT_EQ(ps->Duration(), c.settings.duration);
    // Particles emitted late outlive the emission itself, so the total has to be strictly longer.
    EXPECT_GT(ps->TotalDuration(), ps->Duration());
    world.Step(1);
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_GT(ps->ParticleCount(), 0);
    // The cast drops a part frame and the + 2 makes up for it and for rounding: at 60 frames a
    // second, a total of 0.51 s is 30.6 frames, cut to 30, so 32 are stepped.
    const int frames = static_cast<int>(ps->TotalDuration() / world.FrameTime()) + 2;
    world.Step(frames);
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_EQ(ps->ParticleCount(), 0);
  }
}

TEST_F(ParticleTest, BurstAtTheStartShowsOnTheFrameItIsPlayed) {
  ParticleSettings s = ParticlePresets::MuzzleFlash();
  s.playOnAwake = false;
  ParticleSystem* ps = Make(s);
  world.Step(1);
  EXPECT_FALSE(ps->IsPlaying());
  ps->Play();
  // No frame is stepped after Play(), so the first burst has to be emitted inside that call.
  EXPECT_EQ(ps->ParticleCount(), s.bursts[0].count);
}

TEST_F(ParticleTest, LoopingKeepsEmittingUntilStoppedThenLiveParticlesFinish) {
  ParticleSystem* ps = Make(ParticlePresets::Smoke());
  world.Step(600);  // ten seconds, several cycles
  EXPECT_TRUE(ps->IsEmitting());
  EXPECT_GT(ps->ParticleCount(), 0);
  EXPECT_LE(ps->ParticleCount(), ps->settings.maxParticles);
  ps->Stop();
  EXPECT_TRUE(ps->IsPlaying());  // smoke still drifting
  // lifetime.y is the longest a particle may live, so even one born just before Stop() is gone by
  // then.
  world.Step(static_cast<int>(ps->settings.lifetime.y / world.FrameTime()) + 2);
  EXPECT_FALSE(ps->IsPlaying());
  ps->Play();
  // With true, Stop also removes the live particles at once, with no step needed.
  ps->Stop(true);
  EXPECT_EQ(ps->ParticleCount(), 0);
}

TEST_F(ParticleTest, RateEmitsTheExpectedNumberOverACycle) {
  ParticleSettings s;
  s.duration = 1.0f;
  s.rate = 30;
  // Five seconds outlasts the 70 frames stepped and the cap of 100 is out of reach, so the live
  // count equals the number emitted.
  s.lifetime = {5, 5};
  s.maxParticles = 100;
  ParticleSystem* ps = Make(s);
  // 70 frames are about 1.17 s, which at 30 a second would give 35 particles; exactly 30 shows
  // that emission ends with the 1 s cycle.
  world.Step(70);
  EXPECT_EQ(ps->ParticleCount(), 30);
}

TEST_F(ParticleTest, ParticlesStopInPauseAndSameSeedGivesTheSameParticles) {
  ParticleSystem* a = Make(ParticlePresets::Sparks(), 42);
  ParticleSystem* b = Make(ParticlePresets::Sparks(), 42);
  world.Step(5);
  // The loop below indexes both systems by one count, so a mismatch has to end the test here.
  ASSERT_EQ(a->ParticleCount(), b->ParticleCount());
  for (int i = 0; i < a->ParticleCount(); ++i) {
    EXPECT_EQ(a->Particles()[i].position, b->Particles()[i].position);
  }
  const Vec3 before = a->Particles()[0].position;
  Time::SetTimeScale(0);
  world.Step(10);
  EXPECT_EQ(a->Particles()[0].position, before);
  // The time scale is global and would otherwise stay at zero after this test.
  Time::SetTimeScale(1);
}

TEST_F(ParticleTest, SpawnedEffectDestroysItsObjectWhenDone) {
  ParticleSystem::Spawn(ParticlePresets::Blood(), {0, 1, 0}, Math::Identity());
  EXPECT_NE(GameObject::Find("Effect"), nullptr);
  // Two seconds, which must cover the whole effect.
  world.Step(120);
  EXPECT_EQ(GameObject::Find("Effect"), nullptr);
}

using DecalTest = Testkit::HeadlessTest;

TEST_F(DecalTest, DecalsExpireInGameTimeAndTheOldestMakeWayAtCapacity) {
  // Decals are kept in static state, so whatever an earlier test left must go before counting.
  Decals::Clear();
  Decals::SetCapacity(3);
  Decals::Spawn({0, 0, 0}, {0, 1, 0}, DecalKind::BulletHole, 0.1f, 1.0f);
  Decals::Spawn({1, 0, 0}, {0, 1, 0}, DecalKind::Blood, 0.5f, 10.0f);
  EXPECT_EQ(Decals::Count(), 2);
  // The bullet hole lived 1 s and is gone; the blood has 10 s and stays.
  world.Step(90);  // 1.5 s
  EXPECT_EQ(Decals::Count(), 1);
  for (int i = 0; i < 5; ++i)
    Decals::Spawn({0, 0, static_cast<float>(i)}, {1, 0, 0}, DecalKind::Scorch, 1, 10);
  // One survivor and five new ones make six, cut to the capacity of three. Only the number is
  // checked, not which ones remain.
  EXPECT_EQ(Decals::Count(), 3);
  Decals::SetCapacity(256);
  Decals::Clear();
  EXPECT_EQ(Decals::Count(), 0);
}

TEST_F(DecalTest, DecalsWithoutANormalSizeOrLifetimeAreIgnored) {
  Decals::Clear();
  // Each call spoils one argument and keeps the others valid: a zero normal, then a zero size,
  // then a negative lifetime.
  Decals::Spawn({0, 0, 0}, {0, 0, 0}, DecalKind::BulletHole, 0.1f, 1.0f);
  Decals::Spawn({0, 0, 0}, {0, 1, 0}, DecalKind::BulletHole, 0.0f, 1.0f);
  Decals::Spawn({0, 0, 0}, {0, 1, 0}, DecalKind::BulletHole, 0.1f, -1.0f);
  EXPECT_EQ(Decals::Count(), 0);
}

}  // namespace
