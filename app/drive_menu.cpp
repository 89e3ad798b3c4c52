// Drive commands for the menu's text fields:
//   type TEXT   the text (the rest of the line, UTF-8) typed into the focused field at the next step
#include "drive.h"
#include "platform/input/input.h"

namespace {

App::DriveReply Type(const App::DriveArgs& a) {
  if (a.Count() == 0) return App::DriveReply::Error("usage: type TEXT");
  Engine::Input::InjectText(a.Rest(0));
  return App::DriveReply::Ok();
}

const App::DriveCommand typeCommand("type", Type);

}  // namespace
