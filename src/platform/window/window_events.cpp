// Window events: SDL keys, mouse, touches, text, scroll and game controllers become the game's
// input injections; focus, minimise and close become application notices and quit.
#include "platform/core/runtime.h"
#include "platform/sdl/sdl_api.h"
#include "platform/window/screen.h"
#include "platform/window/window_internal.h"

#include "platform/input/input.h"

#include <SDL.h>

#include <vector>

namespace Engine::WindowInternal {
namespace {

// The controllers opened so far. This list owns them: each is closed when its device is removed or
// by CloseGameControllers.
std::vector<SDL_GameController*>& Controllers() {
  static std::vector<SDL_GameController*> list;
  return list;
}

// SDL key symbols → the game's key codes (printable keys by character code, letters lower case).
int GameKeyCode(SDL_Keycode key) {
  // Letters are folded to lower case, so 'A' (65) becomes 'a' (97); other printable keys keep
  // their character code.
  if (key >= 32 && key < 127) return key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : static_cast<int>(key);
  switch (key) {
    case SDLK_ESCAPE:
      return 27;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 13;
    case SDLK_BACKSPACE:
      return 8;
    case SDLK_TAB:
      return 9;
    case SDLK_DELETE:
      return 127;
    case SDLK_UP:
      return 273;
    case SDLK_DOWN:
      return 274;
    case SDLK_RIGHT:
      return 275;
    case SDLK_LEFT:
      return 276;
    case SDLK_INSERT:
      return 277;
    case SDLK_HOME:
      return 278;
    case SDLK_END:
      return 279;
    case SDLK_PAGEUP:
      return 280;
    case SDLK_PAGEDOWN:
      return 281;
    case SDLK_RSHIFT:
      return 303;
    case SDLK_LSHIFT:
      return 304;
    case SDLK_RCTRL:
      return 305;
    case SDLK_LCTRL:
      return 306;
    case SDLK_RALT:
      return 307;
    case SDLK_LALT:
      return 308;
    case SDLK_AC_BACK:
      return 27;  // the phone's back key acts as Escape
    default:
      break;
  }
  // The function keys are consecutive in SDL, so an offset is enough: F5 gives 286.
  if (key >= SDLK_F1 && key <= SDLK_F12) return 282 + static_cast<int>(key - SDLK_F1);
  // Keypad digits count as the ordinary digits. Zero needs its own test because SDL numbers it
  // after 9, not before 1.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return '1' + static_cast<int>(key - SDLK_KP_1);
  if (key == SDLK_KP_0) return '0';
  // No game code for this key; HandleEvent drops it.
  return -1;
}

// Logical screen pixels per SDL window coordinate (1 unless the logical size was set apart).
void WindowToLogicalScale(float& sx, float& sy) {
  // Stays at 1 without a window or while it has no size. With a logical width of 1920 on a window
  // 960 wide, sx is 2 and a mouse x of 100 becomes 200.
  sx = sy = 1.0f;
  auto& s = Get();
  if (!s.window) return;
  int w = 0, h = 0;
  Sdl().GetWindowSize(s.window, &w, &h);
  if (w > 0 && h > 0) {
    sx = static_cast<float>(Screen::Width()) / static_cast<float>(w);
    sy = static_cast<float>(Screen::Height()) / static_cast<float>(h);
  }
}

void Notify(bool focusChange, bool value) {
  // Events can be read before a runtime exists; nobody could receive the notice then.
  if (!Runtime::Exists()) return;
  if (focusChange) {
    Runtime::Get().NotifyFocus(value);
  } else {
    Runtime::Get().NotifyPause(value);
  }
}

void HandleWindowEvent(const SDL_WindowEvent& e) {
  auto& s = Get();
  switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      Notify(true, true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      Notify(true, false);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      // The flag lets one pause through per minimise, even when the going-to-background event
      // reports the same change.
      if (!s.minimised) Notify(false, true);
      s.minimised = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      // These events also come without a minimise before them, such as when the window is first
      // shown; the flag keeps them from sending a resume that has no pause.
      if (s.minimised) Notify(false, false);
      s.minimised = false;
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      int w = 0, h = 0, dw = 0, dh = 0;
      Sdl().GetWindowSize(s.window, &w, &h);
      Sdl().GL_GetDrawableSize(s.window, &dw, &dh);
      // A window without size keeps the previous logical size, which also avoids dividing by zero.
      if (w > 0 && h > 0) {
        Screen::SetSize(w, h);
        Screen::SetPixelScale(static_cast<float>(dw) / static_cast<float>(w));
      }
      break;
    }
    case SDL_WINDOWEVENT_CLOSE:
      // Only asks to quit: PumpEvents then returns false, and the window stays until
      // Window::Close.
      s.quit = true;
      break;
    default:
      break;
  }
}

bool IsFullScreenToggle(const SDL_KeyboardEvent& e) {
  if (e.keysym.sym == SDLK_F11) return true;
  return (e.keysym.sym == SDLK_RETURN || e.keysym.sym == SDLK_KP_ENTER) && (e.keysym.mod & KMOD_ALT);
}

}  // namespace

void HandleEvent(const SDL_Event& event) {
  auto& s = Get();
  float sx = 1, sy = 1;
  // Worked out for every event, because a resize earlier in the same queue changes the scale for
  // the mouse events after it.
  WindowToLogicalScale(sx, sy);
  switch (event.type) {
    case SDL_QUIT:
      s.quit = true;
      return;
    case SDL_APP_WILLENTERBACKGROUND:
      if (!s.minimised) Notify(false, true);
      s.minimised = true;
      return;
    case SDL_APP_DIDENTERFOREGROUND:
      if (s.minimised) Notify(false, false);
      s.minimised = false;
      return;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(event.window);
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Tested before the key reaches the game, for releases as well as presses. Only a first
      // press toggles, so holding the key does not flip the mode back and forth.
      if (IsFullScreenToggle(event.key)) {
        // The toggle keystroke is the window's, not the game's (Alt+Enter must not "press enter").
        if (event.type == SDL_KEYDOWN && !event.key.repeat) Screen::SetFullScreen(!Screen::FullScreen());
        return;
      }
      break;
    default:
      break;
  }
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat is dropped, so a held key is one press and one release; repeated characters
      // still arrive through SDL_TEXTINPUT.
      if (event.key.repeat) return;
      const int code = GameKeyCode(event.key.keysym.sym);
      if (code >= 0) Input::InjectKey(code, event.type == SDL_KEYDOWN);
      return;
    }
    case SDL_TEXTINPUT:
      Input::InjectText(event.text.text);
      return;
    case SDL_MOUSEMOTION:
      Input::InjectMousePosition(static_cast<float>(event.motion.x) * sx,
                                 static_cast<float>(event.motion.y) * sy);
      // The relative movement is passed on separately because the position says nothing useful
      // while the cursor is locked.
      Input::InjectMouseMove(static_cast<float>(event.motion.xrel) * sx,
                             static_cast<float>(event.motion.yrel) * sy);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int button = event.button.button == SDL_BUTTON_LEFT     ? 0
                         : event.button.button == SDL_BUTTON_RIGHT  ? 1
                         : event.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                    : -1;
      // The position goes first so the click lands where it happened. It is updated for extra
      // buttons too, though their clicks are ignored.
      Input::InjectMousePosition(static_cast<float>(event.button.x) * sx,
                                 static_cast<float>(event.button.y) * sy);
      if (button >= 0) Input::InjectMouseButton(button, event.type == SDL_MOUSEBUTTONDOWN);
      return;
    }
    case SDL_MOUSEWHEEL: {
      float dy = event.wheel.preciseY;
      // SDL reports the wheel reversed under "natural" scrolling; turning it back gives the sign
      // one meaning on every system.
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
      Input::InjectScroll(dy);
      return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Phase 0 is down, 1 is moved and 2 is up. SDL gives finger positions as fractions of the
      // window, so they are multiplied by the logical size and not by sx and sy: 0.5 on a width of
      // 1920 is 960.
      const int phase = event.type == SDL_FINGERDOWN ? 0 : event.type == SDL_FINGERMOTION ? 1 : 2;
      Input::InjectTouch(static_cast<int>(event.tfinger.fingerId), phase,
                         event.tfinger.x * static_cast<float>(Screen::Width()),
                         event.tfinger.y * static_cast<float>(Screen::Height()));
      return;
    }
    case SDL_CONTROLLERAXISMOTION:
      // SDL's axis values run from -32768 to 32767, so the far negative end comes out a trifle
      // below -1.
      Input::InjectGamepadAxis(event.caxis.axis, static_cast<float>(event.caxis.value) / 32767.0f);
      return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      Input::InjectGamepadButton(event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
      return;
    default:
      break;
  }
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // SDL sends axis and button events only for opened controllers. Here cdevice.which is a
      // device index; one that cannot be opened is not listed.
      if (SDL_GameController* c = Sdl().GameControllerOpen(event.cdevice.which)) Controllers().push_back(c);
      return;
    case SDL_CONTROLLERDEVICEREMOVED:
      for (auto it = Controllers().begin(); it != Controllers().end(); ++it) {
        // On removal cdevice.which is an instance id, not the index used for opening, so it is
        // compared through each controller's joystick.
        if (Sdl().JoystickInstanceID(Sdl().GameControllerGetJoystick(*it)) == event.cdevice.which) {
          Sdl().GameControllerClose(*it);
          // Erasing invalidates the iterator, so the loop has to end right after it.
          Controllers().erase(it);
          break;
        }
      }
      return;
    default:
      return;
  }
}

void ApplyCursorState() {
  auto& s = Get();
  const bool locked = Input::CursorLocked();
  const bool visible = Input::CursorVisible();
  // The game's wish is compared with the state last applied, so SDL is called only when something
  // changed.
  if (locked != s.cursorLocked) {
    Sdl().SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
    s.cursorLocked = locked;
  }
  if (visible != s.cursorVisible) {
    Sdl().ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    s.cursorVisible = visible;
  }
}

void CloseGameControllers() {
  // StopVideo calls this before it shuts the controller subsystem down; the emptied list leaves no
  // stale pointers for a later start.
  for (SDL_GameController* c : Controllers()) Sdl().GameControllerClose(c);
  Controllers().clear();
}

}  // namespace Engine::WindowInternal
