// The on-screen controls driven by injected touches through the interface's event system: the
// stick and its run lane, the touch pads, hold-to-repeat fire, the pedals and the grenade button,
// and what every control does when its panel is hidden while a finger holds it.
#include "controls_fixture.h"

#include "input/permanent_mobile_input.h"
#include "input/player_mobile_input.h"
#include "input/player_weapon_mobile_input.h"
#include "input/pointer_stay.h"
#include "input/press_button.h"
#include "input/touchpad.h"
#include "input/vehicle_mobile_input.h"
#include "input/virtual_joystick.h"
#include "platform/core/log.h"
#include "progress/save_load.h"

#include <cmath>

namespace {

using namespace ControlsTest;
using Engine::Vec2;
using Gunward::InputController;
using Gunward::UI::PermanentMobileInput;
using Gunward::UI::PlayerMobileInput;
using Gunward::UI::PlayerWeaponMobileInput;
using Gunward::UI::PointerStay;
using Gunward::UI::PressButton;
using Gunward::UI::Touchpad;
using Gunward::UI::VehicleMobileInput;
using Gunward::UI::VirtualJoystick;

class TouchControls : public ControlsWorld {
 protected:
  // A 300-wide stick (radius 150, run lane 100 wide) centred on the screen, on a shown on-foot panel.
  void MakeStick() {
    panelObject = Engine::GameObject::Create("PlayerMobileInput", true);
    panelObject->SetLayer(Engine::LayerMask::UI);
    panelObject->GetTransform().SetParent(&canvas->GetTransform(), false);
    panelObject->GetRectTransform()->SetAnchors({0, 0}, {1, 1});
    panelObject->GetRectTransform()->SetSizeDelta({0, 0});
    Engine::GameObject* background = ImageRect("Stick", {0, 0}, {300, 300}, panelObject);
    Engine::GameObject* knob = ImageRect("Knob", {0, 0}, {100, 100}, background);
    stick = background->AddComponent<VirtualJoystick>();
    stick->_imgBackground = background->GetComponent<Engine::Image>();
    stick->_imgJoystick = knob->GetComponent<Engine::Image>();
    panel = panelObject->AddComponent<PlayerMobileInput>();
    panel->joystick = stick;
    knobObject = knob;
    world.Step();
  }
  // A touch pad at a position; settings applied before it is created.
  Touchpad* MakePad(const char* name, Vec2 position, bool saveData = false) {
    Engine::GameObject* go = ImageRect(name, position, {400, 400});
    go->SetActive(false);
    auto* pad = go->AddComponent<Touchpad>();
    pad->_saveData = saveData;
    go->SetActive(true);
    return pad;
  }

  Engine::GameObject* panelObject = nullptr;
  Engine::GameObject* knobObject = nullptr;
  VirtualJoystick* stick = nullptr;
  PlayerMobileInput* panel = nullptr;
};

TEST_F(TouchControls, StickValuesAndRunLaneFollowTheFinger) {
  MakeStick();
  struct Case {
    Vec2 finger;
    float horizontal, vertical;
    bool run;
  };
  const Case cases[] = {
      {{0, 30}, 0.0f, 0.2f, false},              // no dead zone: a small push moves the player
      {{-75, 0}, -0.5f, 0.0f, false},            // left half way
      {{0, 200}, 0.0f, 1.0f, true},              // straight up beyond the rim: run
      {{60, 200}, 0.2873f, 0.9578f, true},       // beyond the rim, inside the central third
      {{120, 200}, 0.5145f, 0.8575f, false},     // beyond the rim but |x| >= width / 3
      {{0, 140}, 0.0f, 140.0f / 150.0f, false},  // inside the circle: no run
  };
  for (const Case& c : cases) {
    Touch(1, 0, {0, 0});  // the finger lands on the stick, then slides
    Step();
    Touch(1, 1, c.finger);
    Step();
    EXPECT_NEAR(stick->HorizontalValue(), c.horizontal, 1e-3f) << c.finger.x << "," << c.finger.y;
    EXPECT_NEAR(stick->VerticalValue(), c.vertical, 1e-3f) << c.finger.x << "," << c.finger.y;
    EXPECT_EQ(stick->IsRun(), c.run) << c.finger.x << "," << c.finger.y;
    EXPECT_LE(std::hypot(stick->HorizontalValue(), stick->VerticalValue()), 1.0f + 1e-5f);
    EXPECT_FLOAT_EQ(InputController::VerticalMovement, stick->VerticalValue());
    EXPECT_EQ(InputController::IsRun, c.run);
    Touch(1, 2, c.finger);
    Step();
    EXPECT_EQ(stick->VerticalValue(), 0.0f);
    EXPECT_FALSE(stick->IsRun());
    EXPECT_EQ(InputController::VerticalMovement, 0.0f);
  }
}

TEST_F(TouchControls, StickFollowsADragAndCentresTheKnobOnLift) {
  MakeStick();
  Touch(1, 0, {0, 20});
  Step();
  Touch(1, 1, {-200, 0});
  Step();
  EXPECT_NEAR(stick->HorizontalValue(), -1.0f, 1e-4f);
  EXPECT_NEAR(knobObject->GetTransform().LocalPosition().x, -150.0f, 1e-3f);
  EXPECT_FLOAT_EQ(InputController::HorizontalMovement, -1.0f);
  Touch(1, 2, {-200, 0});
  Step();
  EXPECT_EQ(stick->HorizontalValue(), 0.0f);
  EXPECT_NEAR(knobObject->GetTransform().LocalPosition().x, 0.0f, 1e-4f);
}

TEST_F(TouchControls, SecondFingerOnAHeldStickDoesNotStealOrReleaseIt) {
  MakeStick();
  Touch(1, 0, {0, 60});
  Step();
  Touch(2, 0, {-100, 0});
  Step();
  EXPECT_NEAR(stick->VerticalValue(), 0.4f, 1e-4f);
  Touch(2, 2, {-100, 0});
  Step();
  EXPECT_NEAR(stick->VerticalValue(), 0.4f, 1e-4f);
}

TEST_F(TouchControls, StickHiddenWhileHeldLetsGoAndShowsNeutralAgain) {
  MakeStick();
  Touch(1, 0, {0, 0});
  Step();
  Touch(1, 1, {0, 200});
  Step();
  ASSERT_TRUE(InputController::IsRun);
  panel->InstantHide();
  EXPECT_EQ(InputController::VerticalMovement, 0.0f);
  EXPECT_FALSE(InputController::IsRun);
  Touch(1, 2, {0, 200});  // the lift happens while the panel is away
  Step();
  panel->InstantShow();
  Step(2);
  EXPECT_EQ(stick->VerticalValue(), 0.0f);
  EXPECT_EQ(InputController::VerticalMovement, 0.0f);
  EXPECT_FALSE(InputController::IsRun);
}

TEST_F(TouchControls, JoystickWithoutHitTestLogsOnce) {
  Engine::LogCapture capture;
  Engine::GameObject* background = ImageRect("Stick", {0, 0}, {300, 300});
  background->GetComponent<Engine::Image>()->raycastTarget = false;
  background->AddComponent<VirtualJoystick>()->_imgBackground = background->GetComponent<Engine::Image>();
  Step(2);
  EXPECT_EQ(
      capture.Count(Engine::LogLevel::Error,
                    "VirtualJoystick (ImgBackground): UI gameObject raycastTarger value has to be true."),
      1);
}

TEST_F(TouchControls, TouchpadHandsOutEachDragDeltaOnce) {
  Touchpad* pad = MakePad("Pad", {400, 0});
  Engine::GameObject* panelObject2 = Engine::GameObject::Create("Permanent", true);
  auto* permanent = panelObject2->AddComponent<PermanentMobileInput>();
  permanent->touchpads = {pad};
  Step();
  Touch(3, 0, {400, 0});
  Step();
  Touch(3, 1, {420, 0});  // past the drag threshold: the first drag reports 20 px
  Step();
  const float expected = 20 * Touchpad::DeltaScale * 20;
  EXPECT_NEAR(InputController::HorizontalRotation, expected, 1e-5f);
  Step();  // the finger rests: no drag event, no rotation
  EXPECT_EQ(InputController::HorizontalRotation, 0.0f);
  Touch(3, 1, {440, 0});  // the same delta again reads as 0 (each value is handed out once)
  Step();
  EXPECT_EQ(InputController::HorizontalRotation, 0.0f);
  Touch(3, 1, {450, 10});  // up by 10 (screen y down): looks up
  Step();
  EXPECT_NEAR(InputController::HorizontalRotation, 10 * Touchpad::DeltaScale * 20, 1e-5f);
  EXPECT_NEAR(InputController::VerticalRotation, 10 * Touchpad::DeltaScale * 20, 1e-5f);
  Touch(3, 2, {450, 10});
  Step();
  EXPECT_FALSE(pad->IsPressed());
  EXPECT_EQ(InputController::HorizontalRotation, 0.0f);
}

TEST_F(TouchControls, TouchpadSensitivityFromStoreAndAim) {
  Gunward::SaveLoad::SetTouchpadSensitivity(40);
  Gunward::SaveLoad::SetTouchpadAimingSensitivity(9);
  Touchpad* stored = MakePad("Stored", {-400, 0}, true);
  Touchpad* plain = MakePad("Plain", {400, 0});
  EXPECT_FLOAT_EQ(stored->CurrentSensitivity(), 40);
  EXPECT_FLOAT_EQ(plain->CurrentSensitivity(), 20);
  Norvik::Events::PlayerAimActivated.Call();
  EXPECT_FLOAT_EQ(stored->CurrentSensitivity(), 9);
  EXPECT_FLOAT_EQ(plain->CurrentSensitivity(), 6);
  Norvik::Events::PlayerAimDeactivated.Call();
  EXPECT_FLOAT_EQ(stored->CurrentSensitivity(), 40);
}

TEST_F(TouchControls, FirstPressedPadWinsAndAHiddenPanelStopsTheCamera) {
  Touchpad* first = MakePad("First", {-400, 0});
  Touchpad* second = MakePad("Second", {400, 0});
  auto* permanent = Engine::GameObject::Create("Permanent", true)->AddComponent<PermanentMobileInput>();
  permanent->touchpads = {first, second};
  Step();
  Touch(1, 0, {400, 0});
  Step();
  Touch(1, 1, {430, 0});
  Step();
  EXPECT_NEAR(InputController::HorizontalRotation, 30 * Touchpad::DeltaScale * 20, 1e-5f);
  Touch(2, 0, {-400, 0});
  Step();
  Touch(2, 1, {-450, 0});
  Touch(1, 1, {470, 0});
  Step();
  EXPECT_NEAR(InputController::HorizontalRotation, -50 * Touchpad::DeltaScale * 20, 1e-5f);

  // Pause while dragging: the stale delta must not keep turning the camera, and the pad must not
  // stay pressed (it would block the other pad for good).
  Touch(2, 1, {-470, 0});
  Step();
  ASSERT_NE(InputController::HorizontalRotation, 0.0f);
  permanent->InstantHide();
  EXPECT_EQ(InputController::HorizontalRotation, 0.0f);
  EXPECT_FALSE(first->IsPressed());
  EXPECT_FALSE(second->IsPressed());
}

TEST_F(TouchControls, FireRepeatsWhileHeldAndStopsWhenItsPanelHides) {
  Engine::GameObject* panelObject2 = Engine::GameObject::Create("Weapon", true);
  panelObject2->SetLayer(Engine::LayerMask::UI);
  panelObject2->GetTransform().SetParent(&canvas->GetTransform(), false);
  auto* weaponPanel = panelObject2->AddComponent<PlayerWeaponMobileInput>();
  Engine::GameObject* fire = ImageRect("Fire", {600, 0}, {160, 160}, panelObject2);
  auto* stay = fire->AddComponent<PointerStay>();
  stay->pointerStayEvent.AddListener([weaponPanel] { weaponPanel->OnFireStay(); });
  Step();
  Touch(4, 0, {600, 0});
  Step(3);
  EXPECT_EQ(Requests::fire, 3);
  weaponPanel->InstantHide();
  Touch(4, 2, {600, 0});
  Step(2);
  weaponPanel->InstantShow();
  Step(5);
  EXPECT_EQ(Requests::fire, 3) << "fire must not resume by itself";
}

TEST_F(TouchControls, PedalsSetMovementAndLetGoWhenThePanelHides) {
  Engine::GameObject* panelObject2 = Engine::GameObject::Create("Vehicle", true);
  panelObject2->SetLayer(Engine::LayerMask::UI);
  panelObject2->GetTransform().SetParent(&canvas->GetTransform(), false);
  auto* vehicle = panelObject2->AddComponent<VehicleMobileInput>();
  auto pedal = [&](const char* name, Vec2 at, void (VehicleMobileInput::*down)(),
                   void (VehicleMobileInput::*up)()) {
    auto* b = ImageRect(name, at, {150, 150}, panelObject2)->AddComponent<PressButton>();
    b->onPointerDown.AddListener([vehicle, down] { (vehicle->*down)(); });
    b->onPointerUp.AddListener([vehicle, up] { (vehicle->*up)(); });
  };
  pedal("Fwd", {700, 0}, &VehicleMobileInput::OnVehicleFwdDown, &VehicleMobileInput::OnVehicleFwdUp);
  pedal("Bwd", {500, 0}, &VehicleMobileInput::OnVehicleBwdDown, &VehicleMobileInput::OnVehicleBwdUp);
  pedal("Brake", {600, -300}, &VehicleMobileInput::OnBrakeDown, &VehicleMobileInput::OnBrakeUp);
  Step();
  Touch(1, 0, {700, 0});
  Step();
  EXPECT_EQ(InputController::VerticalMovement, 1.0f);
  Touch(2, 0, {500, 0});
  Step();
  EXPECT_EQ(InputController::VerticalMovement, -1.0f);
  Touch(1, 2, {700, 0});  // releasing forward while reverse is held stops the car
  Step();
  EXPECT_EQ(InputController::VerticalMovement, 0.0f);
  Touch(2, 2, {500, 0});
  Step();

  Touch(1, 0, {700, 0});
  Touch(3, 0, {600, -300});
  Step();
  ASSERT_EQ(InputController::VerticalMovement, 1.0f);
  ASSERT_TRUE(InputController::IsBrakePressed);
  vehicle->InstantHide();  // pause while the pedal and the brake are held
  EXPECT_EQ(InputController::VerticalMovement, 0.0f);
  EXPECT_FALSE(InputController::IsBrakePressed);
  Touch(1, 2, {700, 0});
  Touch(3, 2, {600, -300});
  Step();
  InputController::VerticalMovement = 0.5f;  // anything left from another producer
  vehicle->InstantShow();
  EXPECT_EQ(InputController::VerticalMovement, 0.0f);
}

TEST_F(TouchControls, GrenadeButtonAsksOnlyWithGrenadesAndAlwaysFinishesTheThrow) {
  MakeStick();
  auto* button = ImageRect("Grenade", {-600, 300}, {140, 140}, panelObject)->AddComponent<PressButton>();
  button->onPointerDown.AddListener([this] { panel->OnGrenadeThrowDown(); });
  button->onPointerUp.AddListener([this] { panel->OnGrenadeThrowUp(); });
  Step();

  Engine::Store::SetInt("grenades", 0);
  Touch(1, 0, {-600, 300});
  Step();
  Touch(1, 2, {-600, 300});
  Step();
  EXPECT_EQ(Requests::grenadeStart, 0);
  EXPECT_EQ(Requests::grenadeFinish, 1);
  EXPECT_EQ(Engine::Store::GetInt("grenades"), 0);

  Engine::Store::SetInt("grenades", 2);
  Touch(1, 0, {-600, 300});
  Step();
  EXPECT_EQ(Requests::grenadeStart, 1);
  // The player spends it once the throw starts; with no player here none is spent.
  EXPECT_EQ(Engine::Store::GetInt("grenades"), 2);
  panel->InstantHide();  // hidden mid-throw: the throw still finishes
  EXPECT_EQ(Requests::grenadeFinish, 2);
}

}  // namespace
