// NameEditor: the player's name and the one-time welcome gift. Until the gift is collected the menu
// opens on the welcome panel and sound and music are switched on at every start. A name holds at
// most 10 characters (counted as characters, not bytes) and at least 3 to be saved; it is only ever
// shown as text.
#pragma once

#include "core/ui/base_button.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"

#include <string>
#include <string_view>
#include <vector>

class NameEditor : public Engine::Component {
 public:
  static constexpr int MaxNameCharacters = 10;
  static constexpr int MinNameCharacters = 3;

  // Mirrors "welcomes" while the menu is open.
  static inline int welcome = 0;

  Engine::Handle<Engine::InputField> Inputfield;  // found at start on the object named "InputField"
  Engine::Handle<Engine::Text> WelcomePlayer;
  Engine::Handle<Norvik::UI::BaseButton> Done;
  Engine::Handle<Engine::GameObject> WelcomePanel, NamePanel, StartPanel;
  std::vector<Engine::Handle<Engine::GameObject>> Particels;  // entry 0: the gift's effect
  Engine::Handle<Engine::Text> PlayerNameProfile, PlayerNameMenu;
  Engine::Handle<Engine::GameObject> Glow, Arrow1, Arrow2;

  std::string nameofplayer;
  std::string savename;

  void savePlayerName();
  void CollectAll();
  Engine::Routine ActiveParticles();

  // The typed text as a name: control characters removed, spaces at the ends trimmed, cut to
  // MaxNameCharacters characters (never inside a character).
  static std::string CleanName(std::string_view typed);
  // Characters (code points) of UTF-8 text.
  static int CharacterCount(std::string_view utf8);

  void Start() override;
  void Update() override;

 private:
  std::string Typed() const;
};
