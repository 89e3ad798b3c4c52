// The level controller and the objective counter: set-up of every spawn number, the opening
// cutscene, the count, rewards, scripted endings, deaths around the win, pause purchases, music.
#include "core/events.h"
#include "core/game_manager.h"
#include "enemies/enemy_behaviour.h"
#include "enemies/enemy_generator.h"
#include "level_fixture.h"
#include "levels/level_complete_b_ui.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/templates.h"
#include "platform/store/store.h"
#include "platform/ui/button.h"
#include "progress/stored_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using Engine::Store;
using LevelTests::LevelFixture;
namespace Keys = StoredKeys;

namespace {

// Returns the index of the single active entry, -1 when none is active and -2 when several are.
// Comparing with an index therefore also proves the rest are off. Null entries count as inactive.
int ActiveIndex(const auto& objects) {
  int found = -1;
  for (size_t i = 0; i < objects.size(); ++i) {
    if (!objects[i] || !objects[i]->ActiveSelf()) continue;
    if (found >= 0) return -2;  // more than one
    found = static_cast<int>(i);
  }
  return found;
}

// Counts the level flags that are set from 1 to 20 and leaves the highest such number in `which`.
// With no flag set `which` keeps the caller's value, so it means something only together with a
// count of 1.
int SetFlags(SpawnController& c, int& which) {
  int count = 0;
  for (int n = 1; n <= 20; ++n)
    if (*c.LevelFlag(n)) {
      ++count;
      which = n;
    }
  return count;
}

// Heading in degrees from the forward vector: 0 along +z, 90 along +x, and negative towards -x, so
// the result lies between -180 and 180.
float Yaw(const Engine::GameObject& g) {
  const Engine::Vec3 f = g.GetTransform().Forward();
  return std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
}

// The parameter is the stored spawn number, where 0 stands for a player who has not yet seen the
// opening of level one.
class LevelSetUp : public LevelFixture, public ::testing::WithParamInterface<int> {};

}  // namespace

TEST_P(LevelSetUp, TheSpawnNumberSwitchesOnItsLevelGroupMapAndSpawnPoint) {
  const int spawn = GetParam();
  // Only spawn 0 leaves the cutscene unseen. The other numbers mark it as seen, so the sweep
  // checks plain level set-up for them.
  Keys::startstory1.Set(spawn == 0 ? 0 : 1);
  Keys::spanwer.Set(spawn);
  SpawnController* c = BuildLevel();
  Step();
  // Spawn 0 and spawn 1 both play level 1; they differ in the row of LevelSetups they use, which
  // is why the row below is picked by spawn and not by level.
  const int level = spawn == 0 ? 1 : spawn;
  int which = 0;
  EXPECT_EQ(SetFlags(*c, which), 1);
  EXPECT_EQ(which, level);
  EXPECT_EQ(c->CurrentLevel(), level);
  EXPECT_EQ(ActiveIndex(c->EnemyBundle), level - 1);
  // Five levels share a map, by integer division: level 5 gives 4 / 5 = 0, level 6 gives 5 / 5 = 1
  // and level 20 gives 19 / 5 = 3.
  EXPECT_EQ(ActiveIndex(c->Story1Mapes), (level - 1) / 5);
  EXPECT_EQ(TextOf(c->DoneText), "Get Inside Hostile Area");
  EXPECT_EQ(TextOf(c->NextText), "Eliminate All Hostile");
  EXPECT_FALSE(Active(c->LevelCompletePanel));
  EXPECT_EQ(ActiveIndex(c->Story1EndScene), -1);
  EXPECT_EQ(ActiveIndex(c->Stars), -1);
  EXPECT_EQ(ActiveIndex(c->StarsReward), -1);
  // The checker below the level's group is the one registered.
  ASSERT_NE(Checker(), nullptr);
  EXPECT_EQ(Checker()->GetTransform().Parent(),
            &c->EnemyBundle[static_cast<size_t>(level - 1)]->GetTransform());
  EXPECT_EQ(SpawnController::Spawnerlocation, spawn);
  const SpawnController::LevelSetup& setup = SpawnController::LevelSetups[static_cast<size_t>(spawn)];
  EXPECT_EQ(c->PlayerSpawnPosition->GetTransform().Position(), setup.position);
  // Both angles are brought into one turn before comparing, since Yaw can be negative: a heading
  // of -90 becomes 270, and a table value of 360 is compared as 0.
  EXPECT_NEAR(std::fmod(Yaw(*c->PlayerSpawnPosition) + 360.0f, 360.0f), std::fmod(setup.yaw, 360.0f), 0.01f);
}

// The upper bound of Range is exclusive, so this runs spawn numbers 0 to 20, one for each row the
// table test may index.
INSTANTIATE_TEST_SUITE_P(EverySpawnNumber, LevelSetUp, ::testing::Range(0, 21),
                         [](const auto& p) { return "Spawn" + std::to_string(p.param); });

// The sweep above takes its expected values from LevelSetups itself, so a changed row would still
// pass there. The literal numbers here pin one row independently.
TEST_F(LevelFixture, LevelSevenPutsThePlayerAtItsSpawnFacingItsYaw) {
  Keys::startstory1.Set(1);
  Keys::spanwer.Set(7);
  SpawnController* c = BuildLevel();
  Step();
  const Engine::Vec3 p = c->PlayerSpawnPosition->GetTransform().Position();
  EXPECT_NEAR(p.x, -34, 1e-4f);
  EXPECT_NEAR(p.y, 0.2f, 1e-4f);
  EXPECT_NEAR(p.z, -312, 1e-4f);
  EXPECT_NEAR(Yaw(*c->PlayerSpawnPosition), 0, 0.01f);
}

// Neither key is set, so the level starts at spawn 0 with the cutscene unseen. The player waits at
// z = 180 during the scene and is moved to (0, 0, 26) when it ends.
TEST_F(LevelFixture, TheFirstPlayOfLevelOneRunsTheNineSecondCutsceneWithTheControlsHidden) {
  SpawnController* c = BuildLevel();
  SoundsStarted("");
  Step();
  EXPECT_TRUE(c->IsCutscenePlaying());
  EXPECT_EQ(ActiveIndex(c->UI_Component), -1);
  EXPECT_TRUE(Active(c->StartCutscene[0]));
  EXPECT_EQ(c->PlayerSpawnPosition->GetTransform().Position().z, 180);
  // The two waits bracket the end of the scene: at 8.9 seconds the controls are still hidden, at
  // 9.1 they are back.
  Seconds(8.9f);
  EXPECT_EQ(ActiveIndex(c->UI_Component), -1);
  // Still 0 this late in the scene: the seen mark is stored when the cutscene finishes, not when
  // it starts.
  EXPECT_EQ(Keys::startstory1.Get(), 0);
  Seconds(0.2f);
  EXPECT_FALSE(c->IsCutscenePlaying());
  for (const auto& group : c->UI_Component) EXPECT_TRUE(Active(group));
  EXPECT_FALSE(Active(c->StartCutscene[0]));
  const Engine::Vec3 p = c->PlayerSpawnPosition->GetTransform().Position();
  EXPECT_EQ(p, Engine::Vec3(0, 0, 26));
  EXPECT_EQ(Keys::startstory1.Get(), 1);
  EXPECT_EQ(Keys::spanwer.Get(), 1);
  EXPECT_EQ(SpawnController::StoryStart1, 1);
  EXPECT_EQ(SpawnController::Spawnerlocation, 1);
  EXPECT_TRUE(c->level1);
}

TEST_F(LevelFixture, ACutsceneNotYetSeenDoesNotCarryAPlayerOfAnotherLevelToLevelOne) {
  Keys::spanwer.Set(7);  // "startstory1" is still 0
  SpawnController* c = BuildLevel();
  Step();
  EXPECT_FALSE(c->IsCutscenePlaying());
  EXPECT_FALSE(Active(c->StartCutscene[0]));
  // Longer than the nine-second cutscene, so an ending that wrongly ran in the background would
  // have moved the player and rewritten the keys by now.
  Seconds(10);
  EXPECT_TRUE(c->level7);
  EXPECT_EQ(c->PlayerSpawnPosition->GetTransform().Position().z, -312);
  EXPECT_EQ(Keys::spanwer.Get(), 7);
  EXPECT_EQ(Keys::startstory1.Get(), 0);
  for (const auto& group : c->UI_Component) EXPECT_TRUE(Active(group));
}

TEST_F(LevelFixture, ASpawnNumberOutsideTheTableSetsUpLevelOneAndSaysSo) {
  // The values sit just below the table, just above its last row 20, and far outside it.
  for (int bad : {-1, 21, 1000}) {
    SCOPED_TRACE(bad);
    Keys::startstory1.Set(1);
    Keys::spanwer.Set(bad);
    // A new capture for each round, so the message found below must come from this round's number.
    Engine::LogCapture log;
    SpawnController* c = BuildLevel();
    Step();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "spawn number " + std::to_string(bad)));
    EXPECT_TRUE(c->level1);
    EXPECT_EQ(ActiveIndex(c->EnemyBundle), 0);
    EXPECT_EQ(ActiveIndex(c->Story1Mapes), 0);
    EXPECT_EQ(c->PlayerSpawnPosition->GetTransform().Position().z, 26);
    // The next scene starts clean.
    for (auto* root : {"SpawnController", "Sounds", "GameManager", "LevelComplete", "Ads"})
      Engine::Destroy(Engine::GameObject::Find(root));
    // The groups are reached through `c`, whose object has already been passed to Destroy, so this
    // loop has to stay ahead of the Step that follows.
    for (const auto& g : c->EnemyBundle) Engine::Destroy(g.Get());
    Step();
  }
}

// A checker set to n needs n + 1 deaths: the setting 4 shows "5", four deaths leave "1", and the
// fifth pays the 500 of level 2 at once, without waiting for a frame.
TEST_F(LevelFixture, TheCounterShowsOneMoreThanItsSettingAndTheLevelEndsOnceAtZero) {
  Keys::startstory1.Set(1);
  Keys::spanwer.Set(2);
  Keys::LevelNumberUI.Set(1);
  SpawnController* c = BuildLevel(4);
  Step(2);
  EXPECT_EQ(TextOf(Checker()->TotalEnemyLeft), "5");
  KillSoldiers(4);
  Step();
  EXPECT_EQ(TextOf(Checker()->TotalEnemyLeft), "1");
  EXPECT_EQ(Keys::cash.Get(), 0);
  KillSoldiers(1);
  EXPECT_EQ(Keys::cash.Get(), 500);
  EXPECT_FALSE(c->level2);  // the checker cleared it
  // A soldier killed after the end, and the count reaching zero a second time, end nothing more.
  KillSoldiers(1);
  // Two arrivals and one more death bring the count to exactly 0 again, which meets the end
  // condition a second time. Cash and energy must stay as the first end left them.
  Checker()->opponentHasAppeared();
  Checker()->opponentHasAppeared();
  KillSoldiers(1);
  EXPECT_EQ(Checker()->opponentsLeft, 0);
  EXPECT_EQ(Keys::cash.Get(), 500);
  EXPECT_EQ(Keys::energy.Get(), 5);
  // The reward is immediate but the completion event follows about three seconds later; 2.9 and
  // 3.1 seconds bracket it.
  Seconds(2.9f);
  EXPECT_EQ(gameCompletd, 0);
  Seconds(0.2f);
  EXPECT_EQ(gameCompletd, 1);
  EXPECT_TRUE(Gunward::GameManager::isGameCompleted());
  // Leaves time for a second completion event, which the deaths after the end could have
  // scheduled.
  Seconds(5);
  EXPECT_EQ(gameCompletd, 1);
  EXPECT_EQ(Keys::LEVEL(2).Get(), 1);
}

TEST_F(LevelFixture, ACheckerWhoseSettingDisagreesWithItsSoldiersCountsTheSoldiersThatCanDie) {
  // Level 3's group: two placed soldiers and a generator of two waves (three and two points, one
  // point missing), and a wave of a template that does not exist.
  Engine::Templates::Register("TestSoldier", [] { return Engine::GameObject::Create("Soldier"); });
  Keys::startstory1.Set(1);
  Keys::spanwer.Set(3);
  SpawnController* c = BuildLevel(0);
  // Groups are stored from index 0, so level 3 owns entry 2.
  Engine::GameObject* group = c->EnemyBundle[2].Get();
  for (int i = 0; i < 2; ++i) {
    Engine::GameObject* soldier = Engine::GameObject::Create("Placed");
    soldier->SetActive(false);  // asleep: only counted
    soldier->GetTransform().SetParent(&group->GetTransform());
    soldier->AddComponent<Gunward::EnemyBehaviour>();
  }
  Engine::GameObject* waves = Engine::GameObject::Create("Waves");
  waves->SetActive(false);
  waves->GetTransform().SetParent(&group->GetTransform());
  auto* generator = waves->AddComponent<Gunward::EnemyGenerator>();
  // The waves add 3 + 1 + 0 soldiers: the null point spawns nobody, and the unknown template makes
  // its whole wave count as nothing. With the two placed ones that is 6.
  generator->generationWaves = {{"TestSoldier",
                                 {Engine::GameObject::Create("P1"), Engine::GameObject::Create("P2"),
                                  Engine::GameObject::Create("P3")}},
                                {"TestSoldier", {Engine::GameObject::Create("P4"), nullptr}},
                                {"NoSuchTemplate", {Engine::GameObject::Create("P5")}}};
  EXPECT_EQ(Gunward::EnemyCheck::SoldiersThatCanDie(*group), 6);
  Engine::LogCapture log;
  Step(2);
  // BuildLevel(0) means one expected death by the setting, against six counted. The count wins, so
  // the level cannot end while five soldiers are still to come.
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "expects 1 soldier deaths but 6 soldiers can die"));
  EXPECT_EQ(TextOf(Checker()->TotalEnemyLeft), "6");
  // Under the setting alone the first of these deaths would already have paid the reward.
  KillSoldiers(5);
  EXPECT_EQ(Keys::cash.Get(), 0);
  KillSoldiers(1);
  EXPECT_EQ(Keys::cash.Get(), 1000);
  // The template registry is shared by the whole process, so the entry is removed before other
  // tests run.
  Engine::Templates::Clear();
}

namespace {

// One ordinary level and what it pays. `playerLevel` tells whether winning also raises the stored
// player level by one.
struct Reward {
  int level;
  int cash;
  bool playerLevel;
};

class OrdinaryReward : public LevelFixture, public ::testing::WithParamInterface<Reward> {};

}  // namespace

// Starts from non-zero stores to show that rewards are added and not assigned. For level 2: cash
// 100 + 500 = 600, energy 3 + 5 = 8, player level 7 to 8, while the label shows only the 500
// earned.
TEST_P(OrdinaryReward, TheLastSoldierPaysCashEnergyAndLevelThenUnlocksAndCompletes) {
  const Reward r = GetParam();
  Keys::startstory1.Set(1);
  Keys::spanwer.Set(r.level);
  Keys::LevelNumberUI.Set(r.level - 1);
  Keys::cash.Set(100);
  Keys::energy.Set(3);
  Keys::playerlevels.Set(7);
  SpawnController* c = BuildLevel(2);
  Step(2);
  // The setting of 2 needs three deaths.
  KillSoldiers(3);
  EXPECT_EQ(Keys::cash.Get(), 100 + r.cash);
  EXPECT_EQ(Keys::energy.Get(), 8);
  EXPECT_EQ(Keys::playerlevels.Get(), r.playerLevel ? 8 : 7);
  EXPECT_EQ(TextOf(c->LevelCompleteCash), std::to_string(r.cash));
  EXPECT_EQ(TextOf(c->DoneText), "Eliminate All Hostile");
  EXPECT_EQ(TextOf(c->NextText), "Level Completed");
  EXPECT_TRUE(c->IsLevelWon());
  EXPECT_EQ(Keys::LEVEL(r.level).Get(), 0);  // stored by the unlock step's next frame
  Step();
  EXPECT_EQ(Keys::LEVEL(r.level).Get(), 1);
  EXPECT_TRUE(LevelCompleteB_UI::levelDone);
  Step();
  EXPECT_EQ(TextOf(c->CashCompleted), std::to_string(100 + r.cash));
  EXPECT_EQ(TextOf(c->EnergyFailed), "8");
  Seconds(3);
  EXPECT_EQ(gameCompletd, 1);
  // Checked again after the completion event, which must not pay a second time.
  EXPECT_EQ(Keys::cash.Get(), 100 + r.cash);
}

// Levels 5, 10, 15 and 20 are absent because their last soldier pays nothing; the scripted endings
// below cover them. From level 16 on the player level no longer rises.
INSTANTIATE_TEST_SUITE_P(EveryOrdinaryLevel, OrdinaryReward,
                         ::testing::Values(Reward{1, 250, true}, Reward{2, 500, true}, Reward{3, 1000, true},
                                           Reward{4, 1500, true}, Reward{6, 350, true}, Reward{7, 750, true},
                                           Reward{8, 1350, true}, Reward{9, 1800, true},
                                           Reward{11, 1000, true}, Reward{12, 1500, true},
                                           Reward{13, 1800, true}, Reward{14, 2500, true},
                                           Reward{16, 1200, false}, Reward{17, 1500, false},
                                           Reward{18, 1800, false}, Reward{19, 2600, false}));

namespace {

// One level that ends through a door and an enter button. `k` is the index shared by the doors,
// end props, buttons and hidden objects, and `wait` is the time in seconds from the press to the
// reward.
struct Ending {
  int level;
  int k;
  const char* doneAtDoor;
  const char* nextAtDoor;
  const char* doneAtEnter;
  float wait;
  int cash;
  const char* extraSound;  // besides "Enter"
};

class ScriptedEnding : public LevelFixture, public ::testing::WithParamInterface<Ending> {};

}  // namespace

TEST_P(ScriptedEnding, TheDoorOpensThenTheEnterButtonPaysOnceAfterTheEnding) {
  const Ending e = GetParam();
  const size_t k = static_cast<size_t>(e.k);
  Keys::startstory1.Set(1);
  Keys::spanwer.Set(e.level);
  Keys::LevelNumberUI.Set(e.level - 1);
  Keys::MUSIC.Set(1);
  Keys::SOUND.Set(1);
  SpawnController* c = BuildLevel(1);
  Step(2);
  EXPECT_TRUE(Active(c->Level5EndDoors[k]));
  KillSoldiers(2);
  // The last soldier opens the door and shows the end prop; no reward yet.
  EXPECT_FALSE(Active(c->Level5EndDoors[k]));
  EXPECT_TRUE(Active(c->Story1EndScene[k]));
  EXPECT_EQ(TextOf(c->DoneText), e.doneAtDoor);
  EXPECT_EQ(TextOf(c->NextText), e.nextAtDoor);
  EXPECT_FALSE(c->IsLevelWon());
  // Longer than the longest `wait` in the table (6), so a reward that started without the button
  // would have arrived by now.
  Seconds(8);
  EXPECT_EQ(Keys::cash.Get(), 0);
  EXPECT_EQ(Keys::LEVEL(e.level).Get(), 0);
  EXPECT_EQ(gameCompletd, 0);

  // The prop's trigger shows the button; pressing it starts the ending.
  Engine::GameObject* button = c->EnterButton[k].Get();
  button->SetActive(true);
  // Takes the starts recorded so far, so that the counts below cover only the button press.
  SoundsStarted("");
  button->GetComponent<Engine::Button>()->Press();
  Step();
  // Taken once and kept, because two clips are counted from the same batch and a second take would
  // no longer contain it.
  const std::vector<Engine::Audio::StartRecord> sounds = Engine::Audio::TakeStarts();
  auto played = [&](const char* clip) {
    return std::count_if(sounds.begin(), sounds.end(), [&](const auto& r) { return r.clip == clip; });
  };
  EXPECT_EQ(played("Enter"), 1);
  if (e.extraSound) {
    EXPECT_EQ(played(e.extraSound), 1);
  }
  EXPECT_EQ(ActiveIndex(c->UI_Component), -1);
  EXPECT_FALSE(Active(c->EnterButton[k]));
  EXPECT_FALSE(Active(c->HideObjects[k]));
  // Only the first two endings have a camera; Cameras holds two entries, so k of 2 or 3 must not
  // index it.
  if (k < 2) {
    EXPECT_TRUE(Active(c->Cameras[k]));
  }
  EXPECT_EQ(TextOf(c->DoneText), e.doneAtEnter);
  EXPECT_EQ(TextOf(c->NextText), "Level Completed");
  EXPECT_TRUE(c->IsLevelWon());
  // Stepping out of the trigger and back in shows the button again: a second press pays nothing.
  button->SetActive(true);
  button->GetComponent<Engine::Button>()->Press();
  // Every other route into an ending is tried while one is already running. Each must be ignored,
  // whichever level it belongs to, or the reward would be paid twice or early.
  c->OnLevel5Enter();
  c->OnLevel20Enter();
  Checker()->Level15End();  // a button bound to the checker's routine as well
  Checker()->CallMe();
  // Brackets the reward: nothing 0.1 seconds before `wait`, everything just after it. Unlike an
  // ordinary level, the completion event comes together with the cash.
  Seconds(e.wait - 0.1f);
  EXPECT_EQ(Keys::cash.Get(), 0);
  EXPECT_EQ(gameCompletd, 0);
  Seconds(0.2f);
  EXPECT_EQ(Keys::cash.Get(), e.cash);
  EXPECT_EQ(Keys::energy.Get(), 5);
  EXPECT_EQ(Keys::playerlevels.Get(), 1);
  EXPECT_EQ(TextOf(c->LevelCompleteCash), std::to_string(e.cash));
  EXPECT_EQ(gameCompletd, 1);
  Step();
  EXPECT_EQ(Keys::LEVEL(e.level).Get(), 1);
  // Gives a delayed effect of the repeated presses time to show.
  Seconds(10);
  EXPECT_EQ(Keys::cash.Get(), e.cash);
  EXPECT_EQ(Keys::energy.Get(), 5);
  EXPECT_EQ(gameCompletd, 1);
}

// The four rows follow k = level / 5 - 1, so level 15 uses index 2.
INSTANTIATE_TEST_SUITE_P(
    EveryScriptedLevel, ScriptedEnding,
    ::testing::Values(Ending{5, 0, "Eliminate All Hostile", "Find Computer | Open Door",
                             "Find Computer | Open Door", 4, 2000, "GateOpen"},
                      Ending{10, 1, "Eliminate All Hostile", "Find Computer | Destroy Truck",
                             "Find Computer | Destroy Truck", 6, 2500, "Explosion"},
                      Ending{15, 2, "Pickup Laptop", "Level Completed", "Pickup Laptop", 3, 3000, nullptr},
                      Ending{20, 3, "Pickup Laptop", "Level Completed", "Pickup Laptop", 3, 3200, nullptr}),
    [](const auto& p) { return "Level" + std::to_string(p.param.level); });

TEST_F(LevelFixture, TheEnterButtonOfAnotherLevelStartsNoEnding) {
  Keys::startstory1.Set(1);
  Keys::spanwer.Set(3);
  SpawnController* c = BuildLevel();
  Step(2);
  c->OnLevel5Enter();
  c->OnLevel20Enter();
  // As long as the slowest scripted ending takes, so one started by mistake would have paid by
  // now.
  Seconds(6);
  EXPECT_FALSE(c->IsLevelWon());
  EXPECT_EQ(Keys::cash.Get(), 0);
  EXPECT_EQ(gameCompletd, 0);
}

TEST_F(LevelFixture, ADeathAfterTheWinNeitherFinishesTheGameNorTakesTheRewardBack) {
  Keys::startstory1.Set(1);
  Keys::spanwer.Set(4);
  BuildLevel();
  Step(2);
  KillSoldiers(1);
  // An assertion that stops the test, since a death after the win can only be examined once the
  // win has been paid.
  ASSERT_EQ(Keys::cash.Get(), 1500);
  Step(30);
  Norvik::Events::PlayerDied.Call();  // a zombie got the player before the panel opened
  // Covers the rest of the three-second delay, so the completion event must have come despite the
  // death.
  Seconds(4);
  EXPECT_EQ(gameFinished, 0);
  EXPECT_FALSE(Gunward::GameManager::IsGameFinished());
  EXPECT_EQ(gameCompletd, 1);
  EXPECT_EQ(Keys::cash.Get(), 1500);
}

// The reverse order of the test above: once the player is dead, the count reaching zero neither
// pays nor completes, and the game counts as finished instead.
TEST_F(LevelFixture, ADeadPlayerIsNotPaidForTheLastSoldierDyingAfterwards) {
  Keys::startstory1.Set(1);
  Keys::spanwer.Set(4);
  BuildLevel();
  Step(2);
  Norvik::Events::PlayerDied.Call();
  KillSoldiers(1);  // the player's grenade, thrown before the death
  Seconds(3);
  EXPECT_EQ(Keys::cash.Get(), 0);
  EXPECT_EQ(gameFinished, 1);
  EXPECT_EQ(gameCompletd, 0);
}

// The price is 300 for two items: 300 becomes 0 and one kit becomes 3, 1000 leaves 700, and 299 is
// refused with nothing changed. `kits` selects which of the two purchases is made.
TEST_F(LevelFixture, PausePurchasesNeedThreeHundredCashAndGrantTwoInOneWrite) {
  struct Case {
    int cash;
    bool kits;
    int cashAfter, kitsAfter, grenadesAfter;
    const char* sound;
  } cases[] = {
      {299, true, 299, 1, 1, "Error"}, {300, true, 0, 3, 1, "Buy"},    {299, false, 299, 1, 1, "Error"},
      {300, false, 0, 1, 3, "Buy"},    {1000, true, 700, 3, 1, "Buy"},
  };
  Keys::startstory1.Set(1);
  Keys::spanwer.Set(2);
  Keys::SOUND.Set(1);
  Keys::MUSIC.Set(1);
  SpawnController* c = BuildLevel();
  Step(2);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.cash);
    // Each row resets all three stores, because the purchase before it has changed them.
    Keys::cash.Set(k.cash);
    Keys::healthkits.Set(1);
    Keys::grenades.Set(1);
    SoundsStarted("");
    k.kits ? c->BuyKitPause() : c->BuyGrenadePause();
    Step();
    EXPECT_EQ(Keys::cash.Get(), k.cashAfter);
    EXPECT_EQ(Keys::healthkits.Get(), k.kitsAfter);
    EXPECT_EQ(Keys::grenades.Get(), k.grenadesAfter);
    EXPECT_EQ(SoundsStarted(k.sound), 1);
    Step();
    // The labels are read a frame after the purchase, since they follow the store from frame to
    // frame.
    EXPECT_EQ(TextOf(c->CashPause), std::to_string(k.cashAfter));
    EXPECT_EQ(TextOf(c->HealthKit), std::to_string(k.kitsAfter));
    EXPECT_EQ(TextOf(c->GrenadeCounter), std::to_string(k.grenadesAfter));
  }
}

TEST_F(LevelFixture, MusicOffKeepsBothSourcesMutedAndTheVolumesUntouched) {
  Keys::startstory1.Set(1);
  Keys::spanwer.Set(2);
  SpawnController* c = BuildLevel();
  Step();
  Engine::AudioSource* music = c->BackgroundMusic.Get();
  // BuildLevel does not assign BackgroundMusic; the controller takes the source on its own object.
  ASSERT_EQ(music, c->GetComponent<Engine::AudioSource>());
  EXPECT_TRUE(music->Mute());
  EXPECT_TRUE(c->DamageVolume->Mute());
  c->LowMusicVolume();
  EXPECT_FLOAT_EQ(music->Volume(), 1);
  EXPECT_FLOAT_EQ(c->DamageVolume->Volume(), 1);
  c->NormalMusicVolume();
  c->LevelCompleteMusicVolume();
  c->StarShowEffect();
  EXPECT_FLOAT_EQ(music->Volume(), 1);
  EXPECT_FLOAT_EQ(c->DamageVolume->Volume(), 1);
  EXPECT_TRUE(music->Mute());

  // With music on, the same calls do change the volumes. The level-complete call lowers only the
  // background source, so the damage source keeps the 0.5 set just before.
  Keys::MUSIC.Set(1);
  c->LowMusicVolume();
  EXPECT_FLOAT_EQ(music->Volume(), 0.01f);
  EXPECT_FLOAT_EQ(c->DamageVolume->Volume(), 0.01f);
  c->NormalMusicVolume();
  EXPECT_FLOAT_EQ(music->Volume(), 0.4f);
  EXPECT_FLOAT_EQ(c->DamageVolume->Volume(), 0.5f);
  c->LevelCompleteMusicVolume();
  EXPECT_FLOAT_EQ(music->Volume(), 0.01f);
  EXPECT_FLOAT_EQ(c->DamageVolume->Volume(), 0.5f);
}

TEST_F(LevelFixture, TheCountersFollowTheStoreAndTheNameIsShownAsStored) {
  Keys::startstory1.Set(1);
  Keys::spanwer.Set(2);
  Keys::name.Set("Ana");
  Keys::totalheads.Set(12);
  SpawnController* c = BuildLevel();
  Step();
  EXPECT_EQ(TextOf(c->GameplayPlyerName), "Ana");
  EXPECT_EQ(TextOf(c->HeadShotCounter), "12");
  EXPECT_EQ(TextOf(c->CashPause), "0");
  // The store is written directly, with no call to the controller. One frame must be enough for
  // each group of three labels to pick up its value.
  Keys::cash.Set(42);
  Keys::energy.Set(9);
  Keys::totalheads.Add(1);
  Step();
  for (const auto& t : {c->CashPause, c->CashFailed, c->CashCompleted}) EXPECT_EQ(TextOf(t), "42");
  for (const auto& t : {c->EnergyPause, c->EnergyFailed, c->EnergyCompleted}) EXPECT_EQ(TextOf(t), "9");
  EXPECT_EQ(TextOf(c->HeadShotCounter), "13");
}
