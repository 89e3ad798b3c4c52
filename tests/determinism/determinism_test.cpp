// A small fight run twice in one process with the same seed ends in the same state to the bit:
// every character's position and hit points, the player's shots, kills and damage taken. Another
// seed still runs the fight to its end.
#include "fight/fight_workload.h"
#include "platform/core/log.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct Outcome {
  uint64_t hash = 0;
  int shots = 0;
  int kills = 0;
  float damage = 0;
  int soldiers = 0;
  int zombies = 0;
  bool loaded = false;
};

// The fight scene's own fighters topped up to these counts, 600 frames (10 s of game time).
constexpr int kSoldiers = 12;
constexpr int kZombies = 6;

Outcome RunFight(uint64_t seed, int frames = 600) {
  Testkit::TempDir store("gunward-determinism");
  FightWorkload::Setup setup;
  setup.soldiers = kSoldiers;
  setup.zombies = kZombies;
  setup.seed = seed;
  FightWorkload::Fight fight(setup, store.Path());
  Outcome out;
  out.loaded = fight.Load();
  if (!out.loaded) return out;
  out.soldiers = fight.Soldiers();
  out.zombies = fight.Zombies();
  for (int i = 0; i < frames; ++i) fight.Step();
  out.hash = fight.StateHash();
  out.shots = fight.PlayerShots();
  out.kills = fight.Kills();
  out.damage = fight.PlayerDamageTaken();
  return out;
}

void ExpectNoErrors(const Engine::LogCapture& log) {
  for (const Engine::LogEntry& e : log.Entries()) EXPECT_LT(e.level, Engine::LogLevel::Error) << e.message;
}

TEST(Determinism, TheSameFightWithTheSameSeedEndsInTheSameState) {
  Engine::LogCapture log;
  const Outcome first = RunFight(7);
  const Outcome second = RunFight(7);
  ASSERT_TRUE(first.loaded);
  ASSERT_TRUE(second.loaded);
  // A real fight happened: the player fired and was hit, so the hash covers more than standing still.
  EXPECT_EQ(first.soldiers, kSoldiers);
  EXPECT_EQ(first.zombies, kZombies);
  EXPECT_GT(first.shots, 0);
  EXPECT_GT(first.damage, 0);
  EXPECT_EQ(first.hash, second.hash);
  EXPECT_EQ(first.shots, second.shots);
  EXPECT_EQ(first.kills, second.kills);
  EXPECT_EQ(first.damage, second.damage);
  ExpectNoErrors(log);
}

TEST(Determinism, AFightWithAnotherSeedRunsToTheEnd) {
  Engine::LogCapture log;
  const Outcome other = RunFight(12345);
  ASSERT_TRUE(other.loaded);
  EXPECT_EQ(other.soldiers, kSoldiers);
  EXPECT_EQ(other.zombies, kZombies);
  EXPECT_GT(other.shots, 0);
  ExpectNoErrors(log);
}

}  // namespace
