// SpawnController seam: instance registration and the recorded overlay call.
#include "levels/spawn_controller.h"

void SpawnController::Awake() {
  instance1 = this;
}

void SpawnController::OnDestroy() {
  if (instance1.Get() == this) instance1.Reset();
}

std::vector<std::string_view>& SpawnController::Calls() {
  static std::vector<std::string_view> calls;
  return calls;
}

void SpawnController::CriticalDamageHide() {
  Calls().push_back("CriticalDamageHide");
}
