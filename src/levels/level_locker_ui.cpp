// LevelLocker_UI: unlocking the level buttons from the store and storing the chosen level.
#include "levels/level_locker_ui.h"

#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "progress/stored_keys.h"

void LevelLocker_UI::Start() {
  CheckLocks();
}

void LevelLocker_UI::Update() {
  CheckLocks();
}

// Runs every frame, so a change in the store or in Available shows on the next one. Key i opens
// level i + 1: for i = 4, LEVEL(4) is read, slot 3 holds the lock and button of level 5, and
// Available[4] is that level's entry.
void LevelLocker_UI::CheckLocks() {
  for (int i = 1; i <= 19; ++i) {
    const size_t slot = static_cast<size_t>(i - 1);
    // Availability is tested before the store, so a stored unlock cannot open a level that is
    // marked unavailable.
    if (!Available[slot + 1]) {
      if (Engine::Image* lock = Story1Chapter1LockImages[slot].Get()) lock->SetEnabled(true);
      if (Engine::Button* button = Story1Chapter1Buttons[slot].Get()) button->SetInteractable(false);
      continue;
    }
    // A key that is not 1 leaves lock and button as they are, so this path never closes a button
    // again.
    if (StoredKeys::LEVEL(i).Get() != 1) continue;
    if (Engine::Image* lock = Story1Chapter1LockImages[slot].Get()) lock->SetEnabled(false);
    if (Engine::Button* button = Story1Chapter1Buttons[slot].Get()) button->SetInteractable(true);
  }
}

void LevelLocker_UI::SelectLevel(int level) {
  // The range check must come first, because level - 1 indexes Available below.
  if (level < 1 || level > 20) {
    Engine::Log::Errorf("LevelLocker_UI: there is no level {} to select.", level);
    return;
  }
  if (!Available[static_cast<size_t>(level - 1)]) {
    Engine::Log::Warningf("LevelLocker_UI: level {} is not available; nothing is selected.", level);
    return;
  }
  // Level 1 has no earlier key to test, so it is handled apart. Storing 0 as its number makes
  // LevelCompleteScreen write LEVEL(1), the key that opens level 2.
  if (level == 1) {
    StoredKeys::LevelNumberUI.Set(0);
    // Spawn number 0 is level 1 with its opening cutscene, 1 the same level without it.
    StoredKeys::spanwer.Set(StoredKeys::startstory1.Get() == 1 ? 1 : 0);
    return;
  }
  StoredKeys::spanwer.Set(level);
  // The number is stored only when the previous level's key is 1. Level 7 with LEVEL(6) set stores
  // spawn number 7 and level number 6, so winning it writes LEVEL(7) and opens level 8.
  if (StoredKeys::LEVEL(level - 1).Get() == 1) StoredKeys::LevelNumberUI.Set(level - 1);
}

void LevelLocker_UI::SelectLevel01() {
  SelectLevel(1);
}
void LevelLocker_UI::SelectLevel02() {
  SelectLevel(2);
}
void LevelLocker_UI::SelectLevel03() {
  SelectLevel(3);
}
void LevelLocker_UI::SelectLevel04() {
  SelectLevel(4);
}
void LevelLocker_UI::SelectLevel05() {
  SelectLevel(5);
}
void LevelLocker_UI::SelectLevel06() {
  SelectLevel(6);
}
void LevelLocker_UI::SelectLevel07() {
  SelectLevel(7);
}
void LevelLocker_UI::SelectLevel08() {
  SelectLevel(8);
}
void LevelLocker_UI::SelectLevel09() {
  SelectLevel(9);
}
void LevelLocker_UI::SelectLevel10() {
  SelectLevel(10);
}
void LevelLocker_UI::SelectLevel11() {
  SelectLevel(11);
}
void LevelLocker_UI::SelectLevel12() {
  SelectLevel(12);
}
void LevelLocker_UI::SelectLevel13() {
  SelectLevel(13);
}
void LevelLocker_UI::SelectLevel14() {
  SelectLevel(14);
}
void LevelLocker_UI::SelectLevel15() {
  SelectLevel(15);
}
void LevelLocker_UI::SelectLevel16() {
  SelectLevel(16);
}
void LevelLocker_UI::SelectLevel17() {
  SelectLevel(17);
}
void LevelLocker_UI::SelectLevel18() {
  SelectLevel(18);
}
void LevelLocker_UI::SelectLevel19() {
  SelectLevel(19);
}
void LevelLocker_UI::SelectLevel20() {
  SelectLevel(20);
}
