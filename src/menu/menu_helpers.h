// The menu's small components: UI_Controller picks the first panel when the player comes back from
// a level, ButtonHANDLER keeps a button from being pressed again for 3 seconds, Text_Managers turns
// through five texts.
#pragma once

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

#include <array>

// Reads "InGame" when it starts: 1 (back from a level) opens the mission panel once and clears the
// flag; otherwise the main panel shows. The menu scene carries exactly one of these, as two readers
// of the flag would race to clear it.
class UI_Controller : public Engine::Component {
 public:
  Engine::Handle<Engine::GameObject> MissionPanel;
  Engine::Handle<Engine::GameObject> MainMenuPanel;
  int GameStatus = 0;
  void Start() override;
};

class ButtonHANDLER : public Engine::Component {
 public:
  void BtnOnClick();
  Engine::Routine ButonTimer();
};

class Text_Managers : public Engine::Component {
 public:
  std::array<Engine::Handle<Engine::GameObject>, 5> Text;
  float delay = 3;
  void OnEnable() override;
  Engine::Routine _Start();
};
