// The player's controls: the phone's four panels on a canvas of their own, or the desktop input.
//
// Layout, on the 1920 × 1080 reference canvas scaled to the screen's height (so every control keeps
// its size under the thumbs on wide and narrow phones alike): the stick in the bottom left corner
// with its run lane above it; the look pad over the right half, under everything else; fire,
// aim, reload, jump, crouch, grenade and weapon choice in two arcs around the bottom right corner,
// the most used (fire, jump) nearest the thumb; pause at the top. The driving panel puts steering
// under the left thumb and the pedals and hand brake under the right one.
#include "content/controls/player_controls.h"

#include "content/controls/control_widgets.h"
#include "core/ui/base_button.h"
#include "core/ui/canvas_element.h"
#include "input/desktop_input.h"
#include "input/permanent_mobile_input.h"
#include "input/player_mobile_input.h"
#include "input/player_weapon_mobile_input.h"
#include "input/pointer_stay.h"
#include "input/press_button.h"
#include "input/touchpad.h"
#include "input/vehicle_mobile_input.h"
#include "input/virtual_joystick.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/rect_transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"

namespace Content {
namespace {

using Engine::GameObject;
using Engine::Handle;
using Engine::Vec2;
using namespace Controls;
namespace N = ControlNames;

constexpr Vec2 BottomLeft{0, 0};
constexpr Vec2 BottomRight{1, 0};
constexpr Vec2 TopCentre{0.5f, 1};

constexpr float StickDiameter = 320;

// A round button that runs an action when tapped (pressed and released over it), shrinking under
// the finger.
template <class Panel>
GameObject* TapButton(const char* name, GameObject& parent, Vec2 anchor, Vec2 position, float diameter,
                      const char* icon, Panel* panel, void (Panel::*action)()) {
  GameObject* b = RoundButton(name, parent, anchor, position, diameter, icon);
  auto* press = b->AddComponent<Norvik::UI::ButtonScale>();
  Handle<Panel> target(panel);
  press->onClick.AddListener([target, action] {
    if (Panel* p = target.Get()) (p->*action)();
  });
  return b;
}

// Wires a press-and-release control to a pair of panel actions.
template <class Panel>
Gunward::UI::PressButton* PressAndRelease(GameObject& button, Panel* panel, void (Panel::*down)(),
                                          void (Panel::*up)()) {
  auto* press = button.AddComponent<Gunward::UI::PressButton>();
  Handle<Panel> target(panel);
  press->onPointerDown.AddListener([target, down] {
    if (Panel* p = target.Get()) (p->*down)();
  });
  press->onPointerUp.AddListener([target, up] {
    if (Panel* p = target.Get()) (p->*up)();
  });
  return press;
}

GameObject* PanelObject(GameObject& canvas, const char* name) {
  return Stretch(name, canvas);
}

// The look pad over the right half and the pause button. The panel's pads are set once the fire
// button's exists.
Gunward::UI::PermanentMobileInput* BuildPermanent(GameObject& canvas, Gunward::UI::Touchpad*& lookPad) {
  GameObject* panelObject = PanelObject(canvas, N::Permanent);
  auto* panel = panelObject->AddComponent<Gunward::UI::PermanentMobileInput>();

  GameObject* padObject = Stretch(N::LookPad, *panelObject);
  padObject->GetRectTransform()->SetAnchors({0.5f, 0}, {1, 1});
  AddImage(*padObject, nullptr, Invisible, true);
  auto* pad = padObject->AddComponent<Gunward::UI::Touchpad>();
  pad->_saveData = true;  // the player's own sensitivities from the settings

  TapButton(N::Pause, *panelObject, TopCentre, {0, -78}, 104, "pause", panel,
            &Gunward::UI::PermanentMobileInput::OnPauseGameClick);
  lookPad = pad;
  return panel;
}

// The stick, its run lane and the on-foot buttons.
void BuildOnFoot(GameObject& canvas) {
  using Gunward::UI::PlayerMobileInput;
  GameObject* panelObject = PanelObject(canvas, N::OnFoot);
  auto* panel = panelObject->AddComponent<PlayerMobileInput>();

  GameObject* background =
      Rect(N::Joystick, *panelObject, BottomLeft, {310, 300}, {StickDiameter, StickDiameter});
  Engine::Image* backgroundImage = AddImage(*background, "joystick_base", {1, 1, 1, 0.5f}, true);
  // A thumb that lands a little off the rim still takes the stick (pushed that way at once).
  GameObject* catchArea = Stretch("CatchArea", *background);
  catchArea->GetRectTransform()->SetSizeDelta({StickDiameter * 0.4f, StickDiameter * 0.4f});
  AddImage(*catchArea, nullptr, Invisible, true);
  // The run zone: beyond the top of the circle, within a third of the width either side of the
  // centre. Drawn as a lane with an arrow so the player finds it; pressing it runs at once.
  const float laneWidth = StickDiameter / 3 * 2;
  GameObject* lane = Rect(N::RunLane, *background, {0.5f, 1}, {0, 85}, {laneWidth, 170});
  Engine::Image* laneImage = AddImage(*lane, "rounded", {1, 1, 1, 0.16f}, true);
  laneImage->type = Engine::ImageType::Sliced;
  laneImage->preserveAspect = false;
  GameObject* arrow = Rect("Icon", *lane, {0.5f, 0.5f}, {0, 10}, {64, 64});
  AddImage(*arrow, "arrow_up", {1, 1, 1, 0.6f}, false);
  GameObject* knob = Rect("Knob", *background, {0.5f, 0.5f}, {0, 0}, {140, 140});
  Engine::Image* knobImage = AddImage(*knob, "joystick_knob", {1, 1, 1, 0.7f}, false);
  auto* stick = background->AddComponent<Gunward::UI::VirtualJoystick>();
  stick->_imgBackground = backgroundImage;
  stick->_imgJoystick = knobImage;
  panel->joystick = stick;

  TapButton(N::Jump, *panelObject, BottomRight, {-140, 140}, 160, "jump", panel,
            &PlayerMobileInput::OnJumpClick);
  TapButton(N::Crouch, *panelObject, BottomRight, {-520, 115}, 130, "crouch", panel,
            &PlayerMobileInput::OnCrouchClick);
  TapButton(N::WeaponChoose, *panelObject, BottomRight, {-150, 650}, 120, "swap", panel,
            &PlayerMobileInput::OnWeaponChooseRequest);

  // The grenade is held to aim its arc and thrown on release, with the grenades left in a corner.
  GameObject* grenade = RoundButton(N::Grenade, *panelObject, BottomRight, {-480, 545}, 125, "grenade");
  PressAndRelease(*grenade, panel, &PlayerMobileInput::OnGrenadeThrowDown,
                  &PlayerMobileInput::OnGrenadeThrowUp);
  GameObject* badge = Rect("Count", *grenade, {1, 1}, {-14, -14}, {46, 46});
  AddImage(*badge, "circle", {0.05f, 0.06f, 0.08f, 0.75f}, false);
  auto* count = badge->AddComponent<GrenadeCountLabel>();
  count->text = AddLabel(*badge, "Text", 26, Engine::TextAnchor::MiddleCenter);
}

// Fire (held; dragged it also turns the camera), aim and reload. Returns the fire button's pad.
Gunward::UI::Touchpad* BuildWeapon(GameObject& canvas) {
  using Gunward::UI::PlayerWeaponMobileInput;
  GameObject* panelObject = PanelObject(canvas, N::Weapon);
  auto* panel = panelObject->AddComponent<PlayerWeaponMobileInput>();

  GameObject* fire = RoundButton(N::Fire, *panelObject, BottomRight, {-330, 330}, 250, "fire", FireRim, 0.5f);
  auto* hold = fire->AddComponent<Gunward::UI::PointerStay>();
  Handle<PlayerWeaponMobileInput> target(panel);
  hold->pointerStayEvent.AddListener([target] {
    if (PlayerWeaponMobileInput* p = target.Get()) p->OnFireStay();
  });
  fire->AddComponent<Norvik::UI::ButtonScale>();  // press feedback only; the hold does the firing
  auto* pad = fire->AddComponent<Gunward::UI::Touchpad>();
  pad->_saveData = true;

  TapButton(N::Aim, *panelObject, BottomRight, {-590, 330}, 140, "aim", panel,
            &PlayerWeaponMobileInput::OnAimActivateClick);
  TapButton(N::Reload, *panelObject, BottomRight, {-130, 455}, 130, "reload", panel,
            &PlayerWeaponMobileInput::OnReloadClick);
  return pad;
}

// A tall pedal: a rounded plate with an arrow.
GameObject* Pedal(const char* name, GameObject& parent, Vec2 position, Vec2 size, const char* icon) {
  GameObject* pedal = Rect(name, parent, BottomRight, position, size);
  Engine::Image* plate = AddImage(*pedal, "rounded", Disc, true);
  plate->type = Engine::ImageType::Sliced;
  plate->preserveAspect = false;
  GameObject* rim = Stretch("Rim", *pedal);
  Engine::Image* rimImage = AddImage(*rim, "rounded_outline", Rim, false);
  rimImage->type = Engine::ImageType::Sliced;
  rimImage->preserveAspect = false;
  GameObject* glyph = Rect("Icon", *pedal, {0.5f, 0.5f}, {0, 0}, {size.x * 0.5f, size.x * 0.5f});
  AddImage(*glyph, icon, Icon, false);
  return pedal;
}

void BuildVehicle(GameObject& canvas) {
  using Gunward::UI::VehicleMobileInput;
  GameObject* panelObject = PanelObject(canvas, N::Vehicle);
  auto* panel = panelObject->AddComponent<VehicleMobileInput>();

  GameObject* left = RoundButton(N::SteerLeft, *panelObject, BottomLeft, {190, 200}, 200, "arrow_left");
  PressAndRelease(*left, panel, &VehicleMobileInput::OnVehicleLeftDown, &VehicleMobileInput::OnVehicleLeftUp);
  GameObject* right = RoundButton(N::SteerRight, *panelObject, BottomLeft, {440, 200}, 200, "arrow_right");
  PressAndRelease(*right, panel, &VehicleMobileInput::OnVehicleRightDown,
                  &VehicleMobileInput::OnVehicleRightUp);

  GameObject* forward = Pedal(N::Forward, *panelObject, {-170, 260}, {190, 300}, "arrow_up");
  PressAndRelease(*forward, panel, &VehicleMobileInput::OnVehicleFwdDown,
                  &VehicleMobileInput::OnVehicleFwdUp);
  GameObject* reverse = Pedal(N::Reverse, *panelObject, {-400, 200}, {170, 220}, "arrow_down");
  PressAndRelease(*reverse, panel, &VehicleMobileInput::OnVehicleBwdDown,
                  &VehicleMobileInput::OnVehicleBwdUp);
  GameObject* brake = RoundButton(N::Brake, *panelObject, BottomRight, {-300, 540}, 150, nullptr);
  PressAndRelease(*brake, panel, &VehicleMobileInput::OnBrakeDown, &VehicleMobileInput::OnBrakeUp);
  AddLabel(*brake, "Label", 30, Engine::TextAnchor::MiddleCenter)->SetText("BRAKE");
}

GameObject* AddTouchControls() {
  if (!Engine::EventSystem::Current())
    Engine::Log::Warning(
        "PlayerControls: no event system is installed; the touch controls receive no touches.");
  GameObject* canvasObject = GameObject::Create(N::Canvas, true);
  canvasObject->SetLayer(Engine::LayerMask::UI);
  // Built switched off, so that the panels are complete when the canvas manager prepares them.
  canvasObject->SetActive(false);
  auto* canvas = canvasObject->AddComponent<Engine::Canvas>();
  canvas->matchWidthOrHeight = 1;
  // Under the rest of the level's interface: panels opened over play (the weapon choice) take the
  // touches they cover first.
  canvas->sortingOrder = -1;

  // Sibling order is draw order: the look pad lies under every button.
  Gunward::UI::Touchpad* lookPad = nullptr;
  Gunward::UI::PermanentMobileInput* permanent = BuildPermanent(*canvasObject, lookPad);
  BuildOnFoot(*canvasObject);
  Gunward::UI::Touchpad* firePad = BuildWeapon(*canvasObject);
  BuildVehicle(*canvasObject);
  // The look pad first: a finger turning the camera there wins over a thumb dragging fire.
  permanent->touchpads = {lookPad, firePad};

  canvasObject->AddComponent<Norvik::UI::CanvasManager>();
  canvasObject->SetActive(true);
  return canvasObject;
}

}  // namespace

GameObject* AddPlayerControls(bool touch) {
  if (touch) return AddTouchControls();
  GameObject* desktop = GameObject::Create(N::DesktopInput);
  desktop->AddComponent<Gunward::DesktopInput>();
  return desktop;
}

}  // namespace Content
