// The unlock of the next level and the menu's level list.
#include "level_fixture.h"
#include "levels/level_complete_b_ui.h"
#include "levels/level_locker_ui.h"
#include "platform/core/log.h"
#include "platform/store/store.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "progress/stored_keys.h"

#include <gtest/gtest.h>

using Engine::GameObject;
using LevelTests::LevelFixture;
namespace Keys = StoredKeys;

namespace {

// Checks how a win stores the key that opens the next level, and how the menu's list turns such
// keys into open buttons and a stored selection. The store joins the two halves: the tests seed
// keys there, run the unlock or the list, and read the results back. Buttons change only when the
// list gets a frame, so a Step comes between setting a key and looking at a button, while the
// select methods read the store as they are called.
class LevelList : public LevelFixture {
 protected:
  // The list as the menu builds it: nineteen locked buttons with their lock icons.
  LevelLocker_UI* BuildList() {
    GameObject* panel = GameObject::Create("LevelList", true);
    for (size_t i = 0; i < 19; ++i) {
      GameObject* b = GameObject::Create("Level" + std::to_string(i + 2), true);
      auto* button = b->AddComponent<Engine::Button>();
      button->SetInteractable(false);
      locks[i] = b->AddComponent<Engine::Image>();
      buttons[i] = button;
    }
    LevelLocker_UI* list = panel->AddComponent<LevelLocker_UI>();
    list->Story1Chapter1LockImages = locks;
    list->Story1Chapter1Buttons = buttons;
    return list;
  }
  bool Open(int level) const {
    // Slot 0 belongs to level 2 and slot 18 to level 20. Level 1 has no button here, so the
    // argument must stay within 2 to 20.
    const size_t i = static_cast<size_t>(level - 2);
    return buttons[i]->Interactable() && !locks[i]->Enabled();
  }

  std::array<Engine::Handle<Engine::Image>, 19> locks;
  std::array<Engine::Handle<Engine::Button>, 19> buttons;
};

}  // namespace

TEST_F(LevelFixture, WinningStoresTheUnlockKeyOfTheLevelNumberOnceAndNothingOutsideTheRange) {
  // The key is numbered one above the stored level number and padded to two digits: 4 gives
  // "LEVEL05". 29 is the highest number that still unlocks something.
  struct Case {
    int levelNumberUI;
    const char* key;  // null: nothing stored
  } cases[] = {{0, "LEVEL01"},  {4, "LEVEL05"}, {19, "LEVEL20"},
               {29, "LEVEL30"}, {30, nullptr},  {-1, nullptr}};
  GameObject* g = GameObject::Create("LevelComplete");
  LevelCompleteB_UI* unlock = g->AddComponent<LevelCompleteB_UI>();
  Step();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levelNumberUI);
    // Emptied for each case so that the key count below covers this case alone.
    Engine::Store::DeleteAll();
    Keys::LevelNumberUI.Set(c.levelNumberUI);
    // One component serves all the cases, and once would hold back the unlock after the first of
    // them.
    unlock->once = false;
    unlock->LevelCompleteScreen();
    const size_t expected = c.key ? 2 : 1;  // "LevelNumberUI" itself, and the unlock
    EXPECT_EQ(Engine::Store::Instance()->KeyCount(), expected);
    if (c.key) {
      EXPECT_EQ(Engine::Store::GetInt(c.key), 1);
    }
  }
  // Raised twice by one component: the unlock runs once.
  Engine::Store::DeleteAll();
  unlock->once = false;
  Keys::LevelNumberUI.Set(2);
  // The flag is static and the component polls it: the next frame runs the unlock and lowers the
  // flag again.
  LevelCompleteB_UI::levelComplete = true;
  Step();
  EXPECT_EQ(Keys::LEVEL(3).Get(), 1);
  EXPECT_FALSE(LevelCompleteB_UI::levelComplete);
  // Putting 0 back makes a second unlock visible, since it would write 1 here again.
  Keys::LEVEL(3).Set(0);
  LevelCompleteB_UI::levelComplete = true;
  Step();
  EXPECT_EQ(Keys::LEVEL(3).Get(), 0);
  // The panel's buttons.
  unlock->NextLevelButton_1();
  unlock->NextLevelButton_1();
  unlock->FromGameplay();
  EXPECT_EQ(Keys::LevelNumber.Get(), 2);
  EXPECT_EQ(Keys::InGame.Get(), 1);
}

TEST_F(LevelList, AFreshStoreOpensOnlyLevelOneAndAWinOpensTheNextOnTheListsNextFrame) {
  BuildList();
  Step();
  for (int level = 2; level <= 20; ++level) EXPECT_FALSE(Open(level)) << level;
  // Key n records level n as won and so opens level n + 1. The button is still locked on the next
  // line because no frame has run yet.
  Keys::LEVEL(1).Set(1);
  EXPECT_FALSE(Open(2));
  Step();
  EXPECT_TRUE(Open(2));
  EXPECT_FALSE(Open(3));
  Keys::LEVEL(19).Set(1);
  Step();
  EXPECT_TRUE(Open(20));
  // Nothing locks again.
  Keys::LEVEL(1).Set(0);
  Step();
  EXPECT_TRUE(Open(2));
}

TEST_F(LevelList, AnUnavailableLevelStaysLockedAndCannotBeSelected) {
  LevelLocker_UI* list = BuildList();
  // Available counts from level 1, so level 5 is entry 4, while the button arrays count from level
  // 2 and hold it in slot 3.
  list->Available[4] = false;  // level 5's data was rejected
  Keys::LEVEL(4).Set(1);
  // With both keys set, only Available can keep level 5 locked. Level 6 opens all the same, so an
  // unavailable level does not block the one after it.
  Keys::LEVEL(5).Set(1);
  Step();
  EXPECT_FALSE(Open(5));
  EXPECT_TRUE(Open(6));
  // A value other than 0 shows that the refused selection leaves the earlier choice alone.
  Keys::spanwer.Set(3);
  Engine::LogCapture log;
  list->SelectLevel05();
  EXPECT_EQ(Keys::spanwer.Get(), 3);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "level 5 is not available"));
}

TEST_F(LevelList, SelectingALevelStoresItsSpawnNumberAndItsLevelNumber) {
  LevelLocker_UI* list = BuildList();
  Step();
  list->SelectLevel01();
  EXPECT_EQ(Keys::spanwer.Get(), 0);  // the opening cutscene not seen yet
  EXPECT_EQ(Keys::LevelNumberUI.Get(), 0);
  // The number for level 1 is 0, so only the key's presence tells a stored number from none.
  EXPECT_TRUE(Keys::LevelNumberUI.Present());
  Keys::startstory1.Set(1);
  list->SelectLevel01();
  EXPECT_EQ(Keys::spanwer.Get(), 1);

  // The seeded 3 must survive a selection whose previous level is not won. Once "LEVEL06" is set,
  // the same call stores 6, the level minus one.
  Keys::LevelNumberUI.Set(3);
  list->SelectLevel07();  // "LEVEL06" not won
  EXPECT_EQ(Keys::spanwer.Get(), 7);
  EXPECT_EQ(Keys::LevelNumberUI.Get(), 3);
  Keys::LEVEL(6).Set(1);
  list->SelectLevel07();
  EXPECT_EQ(Keys::LevelNumberUI.Get(), 6);
  Keys::LEVEL(19).Set(1);
  list->SelectLevel20();
  EXPECT_EQ(Keys::spanwer.Get(), 20);
  EXPECT_EQ(Keys::LevelNumberUI.Get(), 19);

  Engine::LogCapture log;
  // One past the last level: the selection of level 20 made above must remain.
  list->SelectLevel(21);
  EXPECT_EQ(Keys::spanwer.Get(), 20);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "no level 21"));
}
