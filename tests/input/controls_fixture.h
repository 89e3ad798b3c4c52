// A headless world with the interface, tweens and the kit started, a 1920 × 1080 screen-space
// canvas, a store in a temporary directory, and counters of the request events the controls fire.
#pragma once

#include "core/auto_loader.h"
#include "core/events.h"
#include "input/input_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/rect_transform.h"
#include "platform/input/input.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/window/screen.h"
#include "testkit/headless_world.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace ControlsTest {

// How often each request event was called since the fixture started, and the last slot asked for.
struct Requests {
  // Static, because the handlers are plain functions without an object. The values carry over from
  // one test to the next until Reset clears them.
  static inline int jump, crouch, fire, reload, aim, chooseStart, chooseFinish, swap, drop, useVehicle,
      grenadeStart, grenadeFinish, pause;
  static inline int lastSwap;
  static void Reset() {
    jump = crouch = fire = reload = aim = chooseStart = chooseFinish = swap = drop = useVehicle =
        grenadeStart = grenadeFinish = pause = 0;
    // A value outside the slots -1 to 8 that the digit keys ask for, so neither slot 0 nor the "no
    // weapon" request -1 can be mistaken for a call that did not happen.
    lastSwap = -100;
  }
  static void Jump() { ++jump; }
  static void Crouch() { ++crouch; }
  static void Fire() { ++fire; }
  static void Reload() { ++reload; }
  static void Aim() { ++aim; }
  static void ChooseStart() { ++chooseStart; }
  static void ChooseFinish() { ++chooseFinish; }
  static void Swap(int slot) {
    ++swap;
    lastSwap = slot;
  }
  // The event passes an int, which is not kept; only the call is counted.
  static void Drop(int) { ++drop; }
  static void UseVehicle() { ++useVehicle; }
  static void GrenadeStart() { ++grenadeStart; }
  static void GrenadeFinish() { ++grenadeFinish; }
  static void Pause() { ++pause; }
};

class ControlsWorld : public Testkit::HeadlessTest {
 protected:
  // The set-up is done in the constructor rather than in SetUp, so the constructor of a derived
  // fixture already finds the canvas, the open store and the subscribed counters.
  ControlsWorld() {
    // Screen and Touch use half of this size, 960 and 540, as fixed numbers; change them together.
    Engine::Screen::SetSize(1920, 1080);
    Engine::Tweens::Install(world.Runtime());
    Norvik::Core::AutoLoader::LoadAutoLoadableObjects();
    Engine::EventSystem::Install(world.Runtime());
    storeDir = tempDir.Path();
    Engine::Store::Open(storeDir);
    canvas = Engine::GameObject::Create("Canvas", true);
    canvas->SetLayer(Engine::LayerMask::UI);
    canvas->AddComponent<Engine::Canvas>();
    // The controller's values are static, so they are cleared here and again in the destructor.
    // The counters are zeroed before the first subscription, so they start from nothing.
    Gunward::InputController::Reset();
    Requests::Reset();
    using Norvik::Events;
    Events::JumpRequested.Subscribe(&Requests::Jump);
    Events::CrouchRequested.Subscribe(&Requests::Crouch);
    Events::FireRequested.Subscribe(&Requests::Fire);
    Events::ReloadRequested.Subscribe(&Requests::Reload);
    Events::AimActivateRequested.Subscribe(&Requests::Aim);
    Events::WeaponChooseStartRequest.Subscribe(&Requests::ChooseStart);
    Events::WeaponChooseFinishRequest.Subscribe(&Requests::ChooseFinish);
    Events::SwapWeaponRequested.Subscribe(&Requests::Swap);
    Events::DropWeaponRequested.Subscribe(&Requests::Drop);
    Events::UseVehicleRequested.Subscribe(&Requests::UseVehicle);
    Events::GrenadeStartThrowRequest.Subscribe(&Requests::GrenadeStart);
    Events::GrenadeFinishThrowRequest.Subscribe(&Requests::GrenadeFinish);
    Events::GamePauseRequested.Subscribe(&Requests::Pause);
    // One frame runs before the derived fixture or the test adds its own objects.
    world.Step();
  }
  // A derived destructor runs before this one, and the members and the inherited world go after
  // it, so the world is still there during this body. The list must mirror the subscriptions in
  // the constructor: an event added there needs its line here, or its handler stays subscribed
  // after the test.
  ~ControlsWorld() override {
    using Norvik::Events;
    Events::JumpRequested.Unsubscribe(&Requests::Jump);
    Events::CrouchRequested.Unsubscribe(&Requests::Crouch);
    Events::FireRequested.Unsubscribe(&Requests::Fire);
    Events::ReloadRequested.Unsubscribe(&Requests::Reload);
    Events::AimActivateRequested.Unsubscribe(&Requests::Aim);
    Events::WeaponChooseStartRequest.Unsubscribe(&Requests::ChooseStart);
    Events::WeaponChooseFinishRequest.Unsubscribe(&Requests::ChooseFinish);
    Events::SwapWeaponRequested.Unsubscribe(&Requests::Swap);
    Events::DropWeaponRequested.Unsubscribe(&Requests::Drop);
    Events::UseVehicleRequested.Unsubscribe(&Requests::UseVehicle);
    Events::GrenadeStartThrowRequest.Unsubscribe(&Requests::GrenadeStart);
    Events::GrenadeFinishThrowRequest.Unsubscribe(&Requests::GrenadeFinish);
    Events::GamePauseRequested.Unsubscribe(&Requests::Pause);
    // Injected input is shared by the whole process, so a key or touch that a test leaves down
    // must not reach the next test.
    Engine::Input::Reset();
    // The store is closed in the body because tempDir is destroyed right after it, while the
    // directory is still the store's.
    Engine::Store::Close();
    Gunward::InputController::Reset();
  }

  void Step(int frames = 1) { world.Step(frames); }

  // A centred interface rectangle with an image, at a canvas position relative to the screen centre.
  Engine::GameObject* ImageRect(const std::string& name, Engine::Vec2 position, Engine::Vec2 size,
                                Engine::GameObject* parent = nullptr) {
    Engine::GameObject* go = Engine::GameObject::Create(name, true);
    go->SetLayer(Engine::LayerMask::UI);
    // Without a parent the rectangle hangs on the fixture's canvas.
    go->GetTransform().SetParent(&(parent ? parent : canvas)->GetTransform(), false);
    Engine::RectTransform* r = go->GetRectTransform();
    r->SetSizeDelta(size);
    r->SetAnchoredPosition(position);
    go->AddComponent<Engine::Image>();
    return go;
  }
  // Screen point (top-left origin) of a point given relative to the screen centre, y up.
  static Engine::Vec2 Screen(Engine::Vec2 fromCentre) { return {960 + fromCentre.x, 540 - fromCentre.y}; }
  void Touch(int id, int phase, Engine::Vec2 fromCentre) {
    // Touches are given in the same coordinates as ImageRect positions under the canvas, so a test
    // can touch a control at the position it was made with. For example {100, 50} becomes {1060,
    // 490}: 960 + 100 across, and 540 - 50 because screen y grows downwards.
    const Engine::Vec2 s = Screen(fromCentre);
    Engine::Input::InjectTouch(id, phase, s.x, s.y);
  }

  Testkit::TempDir tempDir{"gunward-controls"};  // before storeDir: constructed first
  std::filesystem::path storeDir;
  Engine::GameObject* canvas = nullptr;
};

}  // namespace ControlsTest
