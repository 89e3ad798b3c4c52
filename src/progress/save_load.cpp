// SaveLoad: the settings accessors over the key-value store.
#include "progress/save_load.h"

#include "platform/store/store.h"

namespace Gunward {

std::string SaveLoad::WeaponTag() {
  return Engine::Store::GetString(WeaponTagKey);
}
void SaveLoad::SetWeaponTag(std::string_view tag) {
  Engine::Store::SetString(WeaponTagKey, tag);
}

float SaveLoad::TouchpadSensitivity() {
  return Engine::Store::GetFloat(TouchpadSensitivityKey, 30);
}
void SaveLoad::SetTouchpadSensitivity(float value) {
  Engine::Store::SetFloat(TouchpadSensitivityKey, value);
}

float SaveLoad::TouchpadAimingSensitivity() {
  return Engine::Store::GetFloat(TouchpadAimingSensitivityKey, 14);
}
void SaveLoad::SetTouchpadAimingSensitivity(float value) {
  Engine::Store::SetFloat(TouchpadAimingSensitivityKey, value);
}

bool SaveLoad::IsAutoShoot() {
  return Engine::Store::GetInt(IsAutoShootKey, 0) == 1;
}
void SaveLoad::SetIsAutoShoot(bool on) {
  Engine::Store::SetInt(IsAutoShootKey, on ? 1 : 0);
}

}  // namespace Gunward
