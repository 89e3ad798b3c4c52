// Drive commands of the story level being played:
//   level                        ok N (1..20) of the level the level controller set up, or ok none
//   get checker.opponentsLeft    the objective checker's count of soldiers still to die
//   damage soldier[i] HP         a blast of HP hit points reaches soldier i (it dies its own death,
//                                counted by the checker and the stored kills, as from a car's blast)
#include "drive.h"
#include "drive_player.h"
#include "enemies/enemy_behaviour.h"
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

DriveReply DamageCommand(const DriveArgs& a) {
  constexpr std::string_view Family = "soldier[";
  float hp = 0;
  int index = -1;
  if (a.Count() != 2 || a[0].rfind(Family, 0) != 0 || a[0].back() != ']' ||
      !App::ParseIndex(std::string_view(a[0]).substr(Family.size(), a[0].size() - Family.size() - 1),
                       index) ||
      !App::ParseFloat(a[1], hp) || !(hp > 0))
    return DriveReply::Error("usage: damage soldier[i] HP (HP above 0)");
  const auto* soldier = App::NthInScene<Gunward::EnemyBehaviour>(index);
  if (!soldier) return DriveReply::Error("no " + App::EscapeText(a[0]));
  const_cast<Gunward::EnemyBehaviour*>(soldier)->OnExplosionHit(hp);
  return DriveReply::Ok();
}

const App::DriveCommand levelCommand("level", LevelCommand);
const App::DriveCommand damageCommand("damage", DamageCommand);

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
