// The campaign's ledger: the game's tables applied to what the pilot did, against a store written by
// hand as the game should have left it; a value the game got wrong, or a key it should have left
// alone, is reported with what the tables expect.
#include "autopilot/campaign_ledger.h"

#include "platform/store/store.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

namespace {

namespace Autopilot = Gunward::Autopilot;
namespace K = StoredKeys;

class LedgerTest : public ::testing::Test {
 protected:
  void SetUp() override { Engine::Store::Open(dir.Path()); }
  void TearDown() override { Engine::Store::Close(); }

  // The store as the game leaves it after the welcome gift, day 2 of the calendar, a pack of kits,
  // one kit and two grenades used.
  static void WriteWhatTheGameDid() {
    K::cash.Set(300 - 500 + 1000);
    K::gold.Set(75);
    K::energy.Set(100);
    K::grenades.Set(3 + 2 - 2);
    K::healthkits.Set(2 + 2 - 1);
    K::totalweaponsbuy.Set(1);
    K::playerlevels.Set(1);
    K::welcomes.Set(1);
    K::name.Set("Pilot");
    K::DAY(2).Set(-1);
    K::NEXTDAY.Set(3);
  }

  Testkit::TempDir dir;
};

TEST_F(LedgerTest, GiftsPacksAndUseAddUpToTheStoreAndEveryDifferenceIsNamed) {
  K::cash.Set(1000);  // a returning player's cash
  Autopilot::Ledger ledger;
  ledger.Begin();
  ledger.WelcomeGiftCollected("Pilot");
  ledger.DailyClaimed(2);
  ledger.KitsBought();
  ledger.Used(1, 2);
  WriteWhatTheGameDid();
  EXPECT_TRUE(ledger.Check().empty());

  // A gift one grenade short, a skin worn that nobody chose, and the music switched off.
  K::grenades.Set(2);
  K::weaponskinsAk47.Set(1);
  K::MUSIC.Set(K::MUSIC.Get() + 1);
  const std::vector<Autopilot::Mismatch> found = ledger.Check();
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].key, "grenades");
  EXPECT_EQ(found[0].expected, "3");
  EXPECT_EQ(found[0].stored, "2");
  EXPECT_EQ(found[1].key, "weaponskinsAk47");
  EXPECT_EQ(found[2].key, "MUSIC");
}

}  // namespace
