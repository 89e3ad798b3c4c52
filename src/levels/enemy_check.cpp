// EnemyCheck seam: instance registration and the recorded kill report.
#include "levels/enemy_check.h"

namespace Gunward {

void EnemyCheck::Awake() {
  instance = this;
}

void EnemyCheck::OnDestroy() {
  if (instance.Get() == this) instance.Reset();
}

std::vector<std::string_view>& EnemyCheck::Calls() {
  static std::vector<std::string_view> calls;
  return calls;
}

void EnemyCheck::opponentHasDied() {
  Calls().push_back("opponentHasDied");
}

}  // namespace Gunward
