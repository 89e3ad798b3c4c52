// The controls a level gets from AddPlayerControls, loaded in a small scene with an armed player:
// the touch panels show on the scene load and answer injected fingers as a phone player gives them
// (taps on the buttons, the stick and its run lane, the look pad, fire held and dragged, the
// grenade, the driving panel); the desktop variant answers keys and the mouse.
#include "content/controls/player_controls.h"
#include "content/player/player_template.h"
#include "core/auto_loader.h"
#include "core/events.h"
#include "input/desktop_input.h"
#include "input/input_controller.h"
#include "input/player_mobile_input.h"
#include "input/touchpad.h"
#include "levels/spawn_controller.h"
#include "platform/animation/animation_system.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/rect_transform.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/window/screen.h"
#include "player/player_behaviour.h"
#include "progress/save_load.h"
#include "progress/stored_keys.h"
#include "testkit/headless_world.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

using Engine::Vec2;
using Gunward::InputController;
using Norvik::Events;
namespace N = Content::ControlNames;

// How often each request was called since the fixture started.
struct Requests {
  static inline int jump, crouch, fire, reload, aim, choose, grenadeStart, grenadeFinish, pause;
  static void Reset() {
    jump = crouch = fire = reload = aim = choose = grenadeStart = grenadeFinish = pause = 0;
  }
  static void Jump() { ++jump; }
  static void Crouch() { ++crouch; }
  static void Fire() { ++fire; }
  static void Reload() { ++reload; }
  static void Aim() { ++aim; }
  static void Choose() { ++choose; }
  static void GrenadeStart() { ++grenadeStart; }
  static void GrenadeFinish() { ++grenadeFinish; }
  static void Pause() { ++pause; }
  static int Total() {
    return jump + crouch + fire + reload + aim + choose + grenadeStart + grenadeFinish + pause;
  }
};

constexpr float LookSensitivity = 25;  // stored before the level loads

// A level of a ground plate, the player carrying an MP5, and the controls from AddPlayerControls.
class ControlsLevel : public Testkit::HeadlessTest {
 protected:
  explicit ControlsLevel(bool touch) {
    Engine::Screen::SetSize(1920, 1080);
    Engine::Physics::Install(world.Runtime());
    Engine::Animation::Install(world.Runtime());
    Engine::Tweens::Install(world.Runtime());
    Engine::EventSystem::Install(world.Runtime());
    Norvik::Core::AutoLoader::LoadAutoLoadableObjects();
    storeDir = tempDir.Path();
    Engine::Store::Open(storeDir);
    Gunward::SaveLoad::SetTouchpadSensitivity(LookSensitivity);
    InputController::Reset();
    Requests::Reset();
    Events::JumpRequested.Subscribe(&Requests::Jump);
    Events::CrouchRequested.Subscribe(&Requests::Crouch);
    Events::FireRequested.Subscribe(&Requests::Fire);
    Events::ReloadRequested.Subscribe(&Requests::Reload);
    Events::AimActivateRequested.Subscribe(&Requests::Aim);
    Events::WeaponChooseStartRequest.Subscribe(&Requests::Choose);
    Events::GrenadeStartThrowRequest.Subscribe(&Requests::GrenadeStart);
    Events::GrenadeFinishThrowRequest.Subscribe(&Requests::GrenadeFinish);
    Events::GamePauseRequested.Subscribe(&Requests::Pause);

    touch_ = touch;
    Engine::SceneManager::SetBuildList(
        {{"ControlsLevel", [](Engine::SceneBuild& build) {
            build.Do([] {
              Engine::GameObject* ground = Engine::GameObject::Create("Ground");
              ground->GetTransform().SetPosition({0, -0.5f, 0});
              ground->AddComponent<Engine::BoxCollider>()->SetSize({40, 1, 40});
              Content::BuildPlayerCharacter({0}, {0, 0.05f, 0});
              Content::AddPlayerControls(touch_);
            });
          }}});
    Engine::SceneManager::LoadSceneAsync(0);
    // Loaded, and the first weapon drawn (the weapon panel shows once the player is armed).
    world.StepUntil(
        [] {
          auto* p = Gunward::PlayerBehaviour::GetInstance();
          return p && p->CurrentWeaponBehaviour() && !p->IsWeaponChangePending();
        },
        300);
    world.Step(2);
    // The player's reactions are not under test here, only the requests the controls send.
    Requests::Reset();
  }
  ~ControlsLevel() override {
    Events::JumpRequested.Unsubscribe(&Requests::Jump);
    Events::CrouchRequested.Unsubscribe(&Requests::Crouch);
    Events::FireRequested.Unsubscribe(&Requests::Fire);
    Events::ReloadRequested.Unsubscribe(&Requests::Reload);
    Events::AimActivateRequested.Unsubscribe(&Requests::Aim);
    Events::WeaponChooseStartRequest.Unsubscribe(&Requests::Choose);
    Events::GrenadeStartThrowRequest.Unsubscribe(&Requests::GrenadeStart);
    Events::GrenadeFinishThrowRequest.Unsubscribe(&Requests::GrenadeFinish);
    Events::GamePauseRequested.Unsubscribe(&Requests::Pause);
    Engine::Input::Reset();
    Engine::Store::Close();
    InputController::Reset();
    Engine::Time::SetTimeScale(1);
  }

  void Step(int frames = 1) { world.Step(frames); }

  // The object at a path below the controls' canvas ("PlayerMobileInput/JumpButton").
  static Engine::GameObject* Control(const std::string& path) {
    Engine::GameObject* canvas = Engine::GameObject::Find(N::Canvas);
    Engine::Transform* t = canvas ? canvas->GetTransform().Find(path) : nullptr;
    return t ? &t->GetGameObject() : nullptr;
  }
  static bool Shown(const char* panel) {
    Engine::GameObject* g = Control(panel);
    return g && g->ActiveInHierarchy();
  }
  // Screen centre of a control (logical pixels, top-left origin).
  static Vec2 Centre(const std::string& path) {
    Engine::GameObject* g = Control(path);
    Vec2 c{-1, -1};
    if (g) Engine::GetScreenCenter(*g->GetRectTransform(), c);
    return c;
  }
  void Finger(int id, int phase, Vec2 at) {
    Engine::Input::InjectTouch(id, phase, at.x, at.y);
    Step();
  }
  void Tap(const std::string& path, int id = 1) {
    const Vec2 c = Centre(path);
    Finger(id, 0, c);
    Finger(id, 2, c);
  }

  Testkit::TempDir tempDir{"gunward-content-controls"};
  std::filesystem::path storeDir;

 private:
  static inline bool touch_ = true;
};

class TouchControls : public ControlsLevel {
 protected:
  TouchControls() : ControlsLevel(true) {}
};

class DesktopControls : public ControlsLevel {
 protected:
  DesktopControls() : ControlsLevel(false) {}
};

TEST_F(TouchControls, SceneLoadShowsTheOnFootPanelsAndLeavesDrivingHidden) {
  EXPECT_TRUE(Shown(N::Permanent));
  EXPECT_TRUE(Shown(N::OnFoot));
  EXPECT_TRUE(Shown(N::Weapon));
  EXPECT_FALSE(Shown(N::Vehicle));
  EXPECT_EQ(Engine::GameObject::Find(N::DesktopInput), nullptr);
  // Every control lies on the screen, clear of the others, and the action buttons sit on the right
  // side, the stick on the left.
  const char* controls[] = {"PlayerMobileInput/Joystick",           "PlayerMobileInput/JumpButton",
                            "PlayerMobileInput/CrouchButton",       "PlayerMobileInput/GrenadeButton",
                            "PlayerMobileInput/WeaponChooseButton", "PlayerWeaponMobileInput/FireButton",
                            "PlayerWeaponMobileInput/AimButton",    "PlayerWeaponMobileInput/ReloadButton",
                            "PermanentMobileInput/PauseButton"};
  for (const char* path : controls) {
    const Vec2 c = Centre(path);
    EXPECT_TRUE(c.x > 0 && c.x < 1920 && c.y > 0 && c.y < 1080) << path;
    Engine::EventSystem* events = Engine::EventSystem::Current();
    Engine::GameObject* hit = events->Raycast(c);
    ASSERT_NE(hit, nullptr) << path;
    // The hit is the control itself (or, for the stick, one of its own parts).
    EXPECT_TRUE(hit == Control(path) || hit->GetTransform().Parent() == &Control(path)->GetTransform())
        << path;
  }
  EXPECT_LT(Centre("PlayerMobileInput/Joystick").x, 960);
  EXPECT_GT(Centre("PlayerWeaponMobileInput/FireButton").x, 960);
}

TEST_F(TouchControls, EachTapSendsItsOwnRequestOnce) {
  struct Case {
    const char* button;
    int* count;
  };
  const Case cases[] = {
      {"PlayerMobileInput/JumpButton", &Requests::jump},
      {"PlayerMobileInput/CrouchButton", &Requests::crouch},
      {"PlayerMobileInput/WeaponChooseButton", &Requests::choose},
      {"PlayerWeaponMobileInput/ReloadButton", &Requests::reload},
      {"PlayerWeaponMobileInput/AimButton", &Requests::aim},
      {"PermanentMobileInput/PauseButton", &Requests::pause},
  };
  for (const Case& c : cases) {
    Requests::Reset();
    Tap(c.button);
    Step(3);
    EXPECT_EQ(*c.count, 1) << c.button;
    EXPECT_EQ(Requests::Total(), 1) << c.button;
    // The look pad under the buttons never saw the finger.
    EXPECT_EQ(InputController::HorizontalRotation, 0.0f) << c.button;
  }
}

TEST_F(TouchControls, ThePauseButtonLowersTheLevelMusicAndAsksForThePause) {
  Engine::Store::SetInt("MUSIC", 1);
  Engine::GameObject* level = Engine::GameObject::Create("SpawnController");
  Engine::AudioSource* music = level->AddComponent<Engine::AudioSource>();
  music->SetVolume(1);
  level->AddComponent<SpawnController>();
  Step();
  Requests::Reset();
  Tap("PermanentMobileInput/PauseButton");
  Step(3);
  EXPECT_EQ(Requests::pause, 1);
  EXPECT_FLOAT_EQ(music->Volume(), SpawnController::LowVolume);
  Engine::Destroy(level);
  Step();
}

TEST_F(TouchControls, DraggingTheStickMovesAndItsRunLaneRuns) {
  const Vec2 c = Centre("PlayerMobileInput/Joystick");
  const float radius = 160;  // a 320-wide stick on a canvas at scale 1
  Finger(1, 0, c);
  Finger(1, 1, c + Vec2(80, 0));  // right, half way out
  EXPECT_NEAR(InputController::HorizontalMovement, 0.5f, 1e-3f);
  EXPECT_NEAR(InputController::VerticalMovement, 0.0f, 1e-3f);
  EXPECT_FALSE(InputController::IsRun);
  Finger(1, 1, c + Vec2(0, -radius - 60));  // straight up beyond the rim (screen y down): run
  EXPECT_NEAR(InputController::VerticalMovement, 1.0f, 1e-3f);
  EXPECT_TRUE(InputController::IsRun);
  Finger(1, 2, c + Vec2(0, -radius - 60));
  EXPECT_EQ(InputController::VerticalMovement, 0.0f);
  EXPECT_FALSE(InputController::IsRun);

  // A thumb landing on the drawn run lane runs at once.
  Finger(2, 0, Centre("PlayerMobileInput/Joystick/RunLane"));
  EXPECT_TRUE(InputController::IsRun);
  EXPECT_NEAR(InputController::VerticalMovement, 1.0f, 1e-3f);
  Finger(2, 2, Centre("PlayerMobileInput/Joystick/RunLane"));
  EXPECT_FALSE(InputController::IsRun);
}

TEST_F(TouchControls, DraggingTheLookPadTurnsTheCameraOncePerMove) {
  const Vec2 start{1500, 300};
  Finger(3, 0, start);
  Finger(3, 1, start + Vec2(30, 0));
  EXPECT_NEAR(InputController::HorizontalRotation, 30 * Gunward::UI::Touchpad::DeltaScale * LookSensitivity,
              1e-4f);
  Step();  // the finger rests: no rotation
  EXPECT_EQ(InputController::HorizontalRotation, 0.0f);
  Finger(3, 1, start + Vec2(30, -20));  // up on the screen looks up
  EXPECT_NEAR(InputController::VerticalRotation, 20 * Gunward::UI::Touchpad::DeltaScale * LookSensitivity,
              1e-4f);
  Finger(3, 2, start + Vec2(30, -20));
  EXPECT_EQ(InputController::VerticalRotation, 0.0f);
  // The left half is not a look pad.
  Finger(4, 0, {700, 300});
  Finger(4, 1, {760, 300});
  EXPECT_EQ(InputController::HorizontalRotation, 0.0f);
  Finger(4, 2, {760, 300});
}

TEST_F(TouchControls, HeldFireRepeatsEveryFrameAndADragOnItAimsTheCamera) {
  const Vec2 fire = Centre("PlayerWeaponMobileInput/FireButton");
  Finger(5, 0, fire);
  const int first = Requests::fire;
  EXPECT_GE(first, 1);
  Step(10);
  EXPECT_EQ(Requests::fire, first + 10);
  Finger(5, 1, fire + Vec2(-40, 0));  // sliding the thumb on fire turns left and keeps firing
  EXPECT_LT(InputController::HorizontalRotation, 0.0f);
  EXPECT_EQ(Requests::fire, first + 11);
  Finger(5, 2, fire + Vec2(-40, 0));
  const int released = Requests::fire;
  Step(5);
  EXPECT_EQ(Requests::fire, released);
}

TEST_F(TouchControls, GrenadeThrowsOnlyWhileGrenadesAreLeftAndShowsTheCount) {
  StoredKeys::grenades.Set(1);
  Step();
  auto* count = Control("PlayerMobileInput/GrenadeButton/Count/Text")->GetComponent<Engine::Text>();
  EXPECT_EQ(count->GetText(), "1");
  const Vec2 g = Centre("PlayerMobileInput/GrenadeButton");
  Finger(6, 0, g);
  EXPECT_EQ(Requests::grenadeStart, 1);
  EXPECT_EQ(Requests::grenadeFinish, 0);  // held: aiming the throw
  Finger(6, 2, g);
  EXPECT_EQ(Requests::grenadeFinish, 1);
  EXPECT_EQ(count->GetText(), "0");
  // None left: the press is refused, the release still finishes.
  Finger(6, 0, g);
  Finger(6, 2, g);
  EXPECT_EQ(Requests::grenadeStart, 1);
  EXPECT_EQ(Requests::grenadeFinish, 2);
  EXPECT_EQ(StoredKeys::grenades.Get(), 0);
}

TEST_F(TouchControls, PauseHidesEveryPanelAndDrivingSwapsToThePedals) {
  Events::GamePaused.Call();
  Step(2);
  for (const char* panel : {N::Permanent, N::OnFoot, N::Weapon, N::Vehicle})
    EXPECT_FALSE(Shown(panel)) << panel;
  Events::GameResumed.Call();
  Step(2);
  EXPECT_TRUE(Shown(N::Permanent));
  EXPECT_TRUE(Shown(N::OnFoot));
  EXPECT_TRUE(Shown(N::Weapon));

  Events::PlayerGetInVehicle.Call();
  Step(2);
  EXPECT_TRUE(Shown(N::Vehicle));
  EXPECT_FALSE(Shown(N::OnFoot));
  EXPECT_FALSE(Shown(N::Weapon));
  EXPECT_TRUE(Shown(N::Permanent));
  const Vec2 forward = Centre("VehicleMobileInput/ForwardPedal");
  const Vec2 left = Centre("VehicleMobileInput/SteerLeftButton");
  const Vec2 brake = Centre("VehicleMobileInput/BrakeButton");
  Finger(1, 0, forward);
  Finger(2, 0, left);
  Finger(3, 0, brake);
  EXPECT_EQ(InputController::VerticalMovement, 1.0f);
  EXPECT_EQ(InputController::HorizontalMovement, -1.0f);
  EXPECT_TRUE(InputController::IsBrakePressed);
  Finger(1, 2, forward);
  Finger(2, 2, left);
  Finger(3, 2, brake);
  EXPECT_EQ(InputController::VerticalMovement, 0.0f);
  EXPECT_EQ(InputController::HorizontalMovement, 0.0f);
  EXPECT_FALSE(InputController::IsBrakePressed);
}

TEST_F(DesktopControls, KeysAndMouseDriveTheSameInputs) {
  EXPECT_NE(Engine::GameObject::Find(N::DesktopInput), nullptr);
  EXPECT_EQ(Engine::GameObject::Find(N::Canvas), nullptr);
  Engine::Input::InjectKey(' ', true);
  Step();
  Engine::Input::InjectKey(' ', false);
  Step();
  EXPECT_EQ(Requests::jump, 1);
  Engine::Input::InjectKey('w', true);
  world.StepUntil([] { return InputController::VerticalMovement >= 1.0f; }, 60);
  EXPECT_FLOAT_EQ(InputController::VerticalMovement, 1.0f);
  Engine::Input::InjectKey('w', false);
  Engine::Input::InjectMouseMove(30, 0);
  Step();
  EXPECT_GT(InputController::HorizontalRotation, 0.0f);
  // The stored look sensitivity scales the mouse as it scales the touch pad.
  EXPECT_FLOAT_EQ(InputController::HorizontalRotation, Engine::Input::GetAxis("Mouse X") * 4 *
                                                           LookSensitivity /
                                                           Gunward::DesktopInput::DefaultStoredSensitivity);
}

}  // namespace
