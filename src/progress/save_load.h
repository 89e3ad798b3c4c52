// SaveLoad: typed accessors for the stored settings shared by the menu, the settings panel and the
// level (keys "Weapon", "TouchS", "TouchAS", "AutoShot" of StoredKeys). Each reads or writes the
// store at once; nothing is cached.
#pragma once

#include <string>
#include <string_view>

namespace Gunward {

class SaveLoad {
 public:
  // The tag of the weapon chosen in the menu's shop; empty when unset.
  static std::string WeaponTag();
  static void SetWeaponTag(std::string_view tag);
  // Touch-pad look sensitivity; 30 when unset.
  static float TouchpadSensitivity();
  static void SetTouchpadSensitivity(float value);
  // Touch-pad sensitivity while aiming; 14 when unset.
  static float TouchpadAimingSensitivity();
  static void SetTouchpadAimingSensitivity(float value);
  // Automatic fire: on only when the stored value is exactly 1 (stored as 1 or 0).
  static bool IsAutoShoot();
  static void SetIsAutoShoot(bool on);

  SaveLoad() = delete;
};

}  // namespace Gunward
