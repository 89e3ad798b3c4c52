// SaveLoad: the settings accessors over the key-value store.
#include "progress/save_load.h"

#include "progress/stored_keys.h"

namespace Gunward {

// Passes each setting straight to its key in StoredKeys, which supplies the value for an unset
// key; only automatic fire is converted, between a bool and a number.
std::string SaveLoad::WeaponTag() {
  return StoredKeys::Weapon.Get();
}
void SaveLoad::SetWeaponTag(std::string_view tag) {
  StoredKeys::Weapon.Set(tag);
}

float SaveLoad::TouchpadSensitivity() {
  return StoredKeys::TouchS.Get();
}
void SaveLoad::SetTouchpadSensitivity(float value) {
  StoredKeys::TouchS.Set(value);
}

float SaveLoad::TouchpadAimingSensitivity() {
  return StoredKeys::TouchAS.Get();
}
void SaveLoad::SetTouchpadAimingSensitivity(float value) {
  StoredKeys::TouchAS.Set(value);
}

bool SaveLoad::IsAutoShoot() {
  return StoredKeys::AutoShot.Get() == 1;
}
void SaveLoad::SetIsAutoShoot(bool on) {
  // Off is written as 0 and the key stays present.
  StoredKeys::AutoShot.Set(on ? 1 : 0);
}

}  // namespace Gunward
