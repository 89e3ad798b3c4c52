// SpawnController seam: instance registration and the recorded overlay and star calls.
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

void SpawnController::CriticalDamageShow() {
  Calls().push_back("CriticalDamageShow");
}

void SpawnController::Star1Show() {
  Calls().push_back("Star1Show");
}

void SpawnController::Star2Show() {
  Calls().push_back("Star2Show");
}

void SpawnController::Star3Show() {
  Calls().push_back("Star3Show");
}

void SpawnController::StarShowEffect() {
  Calls().push_back("StarShowEffect");
}
