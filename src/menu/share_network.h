// ShareNetwork: the share button. The share text is the game's store page address in double quotes;
// on the desktop it goes to the clipboard and a notice says so.
#pragma once

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

#include <string>

class ShareNetwork : public Engine::Component {
 public:
  std::string link = "\"https://play.google.com/store/apps/details?id=com.gunward.shooter\"";
  // The notice shown for 3 seconds once the text is on the clipboard.
  Engine::Handle<Engine::GameObject> CopiedNotice;

  void ShareGame();
  void shareText();

 private:
  Engine::Routine ShowCopied();
};
