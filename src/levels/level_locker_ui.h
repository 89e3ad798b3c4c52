// LevelLocker_UI: the menu's level list. Level 1 is always open; level n + 1 opens once "LEVELnn" is
// 1. Selecting a level stores which level to set up ("spanwer") and its number ("LevelNumberUI");
// the menu's play flow then loads the gameplay scene.
//
// The panel (twenty buttons, nineteen lock icons) is built by the menu; the buttons of levels 2-20
// start non-interactable with their locks shown, and this component only ever unlocks.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <array>

namespace Engine {
class Image;
class Button;
}  // namespace Engine

class LevelLocker_UI : public Engine::Component {
 public:
  // [i] belongs to level i + 2.
  std::array<Engine::Handle<Engine::Image>, 19> Story1Chapter1LockImages;
  std::array<Engine::Handle<Engine::Button>, 19> Story1Chapter1Buttons;
  // Whether each level ([level - 1]) can be played: a level whose data was rejected stays locked
  // with its lock shown, whatever the store says, and cannot be selected. Set by the menu.
  std::array<bool, 20> Available = {true, true, true, true, true, true, true, true, true, true,
                                    true, true, true, true, true, true, true, true, true, true};

  void Start() override;   // CheckLocks
  void Update() override;  // CheckLocks
  // Opens the button of level i + 1 (and hides its lock) for every stored "LEVELii" = 1, ii 01..19,
  // when that level is available; an unavailable level's button is kept locked.
  void CheckLocks();

  // One per level button.
  void SelectLevel01();
  void SelectLevel02();
  void SelectLevel03();
  void SelectLevel04();
  void SelectLevel05();
  void SelectLevel06();
  void SelectLevel07();
  void SelectLevel08();
  void SelectLevel09();
  void SelectLevel10();
  void SelectLevel11();
  void SelectLevel12();
  void SelectLevel13();
  void SelectLevel14();
  void SelectLevel15();
  void SelectLevel16();
  void SelectLevel17();
  void SelectLevel18();
  void SelectLevel19();
  void SelectLevel20();
  // SelectLevel01 … SelectLevel20 by number; other numbers and unavailable levels log and store
  // nothing.
  void SelectLevel(int level);
};
