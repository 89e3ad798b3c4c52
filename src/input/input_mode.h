// Which input producer the program uses: the on-screen touch panels or the desktop keys and mouse.
// The program sets it once from its command line before the first scene is built.
#pragma once

namespace Gunward {

class InputMode {
 public:
  InputMode() = delete;

  // true: the scene gets the four mobile panels; false (default): DesktopInput.
  static void SetTouch(bool touch) { touch_ = touch; }
  static bool IsTouch() { return touch_; }

 private:
  static inline bool touch_ = false;
};

}  // namespace Gunward
