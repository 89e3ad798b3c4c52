// Drive commands of the story level being played:
//   level                        ok N (1..20) of the level the level controller set up, or ok none
//   get checker.opponentsLeft    the objective checker's count of soldiers still to die
#include "drive.h"
#include "drive_player.h"
#include "levels/enemy_check.h"
#include "levels/spawn_controller.h"

#include <string>

namespace {

using App::DriveArgs;
using App::DriveReply;

DriveReply LevelCommand(const DriveArgs& a) {
  if (a.Count() != 0) return DriveReply::Error("usage: level");
  const SpawnController* controller = SpawnController::instance1.Get();
  const int level = controller ? controller->CurrentLevel() : 0;
  return DriveReply::Ok(level > 0 ? std::to_string(level) : "none");
}

const App::DriveCommand levelCommand("level", LevelCommand);

const bool registered = [] {
  using C = Gunward::EnemyCheck;
  App::RegisterDriveObject({"checker",
                            [](int) -> const void* { return C::instance.Get(); },
                            {{"opponentsLeft", [](const void* c) {
                                return std::to_string(static_cast<const C*>(c)->opponentsLeft);
                              }}}});
  return true;
}();

}  // namespace
