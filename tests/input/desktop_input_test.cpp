// The desktop producer driven by injected keys and mouse: the key table, the weapon choice, the
// pause, and releases that happen while keys are not read.
#include "controls_fixture.h"

#include "core/game_manager.h"
#include "input/desktop_input.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "progress/my_audio_manager.h"

namespace {

using namespace ControlsTest;
using Engine::Input;
using Engine::KeyCode::Alpha0;
using Gunward::DesktopInput;
using Gunward::GameManager;
using Gunward::InputController;

class Desktop : public ControlsWorld {
 protected:
  Desktop() {
    // The pause flag is static. It is cleared before the producer's first frame and again in the
    // destructor, so a test that ends or fails while paused does not stop the keys of the next
    // one.
    GameManager::SetIsGamePaused(false);
    desktop = Engine::GameObject::Create("DesktopInput")->AddComponent<DesktopInput>();
    Step();
  }
  ~Desktop() override { GameManager::SetIsGamePaused(false); }
  // Injects the key and runs one frame, and leaves the key down until Release. Tests that need
  // several changes within one frame call InjectKey directly and step once.
  void Press(int key) {
    Input::InjectKey(key, true);
    Step();
  }
  void Release(int key) {
    Input::InjectKey(key, false);
    Step();
  }
  DesktopInput* desktop = nullptr;
};

TEST_F(Desktop, KeysFireTheirRequests) {
  // The grenade key asks for a throw only when the store holds a grenade.
  Engine::Store::SetInt("grenades", 1);
  EXPECT_TRUE(Input::CursorLocked());
  EXPECT_FALSE(Input::CursorVisible());
  struct Case {
    int key;
    // A pointer, so the loop reads the counter's current value before and after the press.
    const int* counter;
  };
  const Case cases[] = {{' ', &Requests::jump},   {'c', &Requests::crouch},
                        {'r', &Requests::reload}, {'f', &Requests::useVehicle},
                        {27, &Requests::pause},   {'g', &Requests::grenadeStart}};
  for (const Case& c : cases) {
    const int before = *c.counter;
    Press(c.key);
    Step();  // held: a press counts once
    EXPECT_EQ(*c.counter, before + 1) << c.key;
    Release(c.key);
  }
  // The last case let go of 'g' in the loop, and that release is what finished the throw.
  EXPECT_EQ(Requests::grenadeFinish, 1);

  Input::InjectMouseButton(0, true);
  Step(3);
  EXPECT_EQ(Requests::fire, 3) << "fire repeats every frame while held";
  Input::InjectMouseButton(0, false);
  Input::InjectMouseButton(1, true);
  // Two frames held give one request: unlike fire, aim counts the press and not the frames.
  Step(2);
  EXPECT_EQ(Requests::aim, 1);
  Input::InjectMouseButton(1, false);

  Press(Engine::KeyCode::LeftShift);
  EXPECT_TRUE(InputController::IsRun);
  // Space was pressed and let go in the loop, so this shows that the brake went off again before
  // the next press.
  EXPECT_TRUE(InputController::IsBrakePressed == false);
  Release(Engine::KeyCode::LeftShift);
  EXPECT_FALSE(InputController::IsRun);
  Press(' ');
  EXPECT_TRUE(InputController::IsBrakePressed) << "Space is the brake as well as the jump";
  Release(' ');
}

TEST_F(Desktop, DigitKeysAskForTheSlotBelowThemAndZeroForNone) {
  // Digit 0 asks for slot -1, digit 1 for slot 0 and digit 9 for slot 8. Ten presses make the ten
  // swaps checked below.
  for (int digit = 0; digit <= 9; ++digit) {
    Press(Alpha0 + digit);
    EXPECT_EQ(Requests::lastSwap, digit - 1);
    Release(Alpha0 + digit);
  }
  EXPECT_EQ(Requests::swap, 10);
}

TEST_F(Desktop, WeaponChoiceReadsMovementButNoRotationAndNoActionKeys) {
  Press('p');
  EXPECT_EQ(Requests::chooseStart, 1);
  EXPECT_TRUE(desktop->IsWeaponChoose());
  EXPECT_TRUE(Input::CursorVisible());
  Input::InjectMouseMove(50, -30);
  Input::InjectKey('w', true);
  // Every key from here on is pressed while the choice is open and stays down, so the zeros below
  // show that action keys are ignored for all ten frames.
  Input::InjectKey(27, true);
  Input::InjectKey(' ', true);
  Input::InjectKey('1', true);
  Input::InjectMouseButton(0, true);
  Step(10);
  EXPECT_GT(InputController::VerticalMovement, 0.0f);
  EXPECT_EQ(InputController::HorizontalRotation, 0.0f);
  EXPECT_EQ(InputController::VerticalRotation, 0.0f);
  EXPECT_EQ(Requests::pause, 0);
  EXPECT_EQ(Requests::jump, 0);
  EXPECT_EQ(Requests::swap, 0);
  EXPECT_EQ(Requests::fire, 0);
  // The frame that sees the release closes the choice first and then reads the action keys. The
  // mouse button is still down, so fire goes from 0 to 1 within this same frame.
  Release('p');
  EXPECT_EQ(Requests::chooseFinish, 1);
  EXPECT_FALSE(Input::CursorVisible());
  EXPECT_EQ(Requests::fire, 1) << "keys work again once the choice closes";
}

TEST_F(Desktop, PausedGameForcesRotationToZeroAndKeepsMovement) {
  Input::InjectKey('w', true);
  // The movement value gets 20 frames to build up, so that it is well away from zero before the
  // pause.
  Step(20);
  const float moving = InputController::VerticalMovement;
  ASSERT_GT(moving, 0.5f);
  GameManager::SetIsGamePaused(true);
  // Set by hand, so that the zero expected below has to be written by the producer and is not
  // merely left over.
  InputController::HorizontalRotation = 3;
  // The key goes up during the pause, yet the movement must keep exactly its earlier value: it is
  // frozen, neither updated nor faded out.
  Input::InjectKey('w', false);
  Input::InjectMouseMove(40, 0);
  Input::InjectKey(' ', true);
  Step(5);
  EXPECT_EQ(InputController::HorizontalRotation, 0.0f);
  EXPECT_EQ(InputController::VerticalMovement, moving);
  EXPECT_EQ(Requests::jump, 0);
}

TEST_F(Desktop, ReleasesMissedWhileKeysWereNotReadAreDeliveredAfterwards) {
  Press('p');
  GameManager::SetIsGamePaused(true);
  Release('p');  // let go during the pause
  GameManager::SetIsGamePaused(false);
  // The release itself was stepped past during the pause, so in this frame the producer has to
  // notice that the key is up while its choice is still open.
  Step();
  EXPECT_FALSE(desktop->IsWeaponChoose());
  EXPECT_EQ(Requests::chooseFinish, 1);

  // Two grenades for the two throws started below.
  Engine::Store::SetInt("grenades", 2);
  Press('g');
  GameManager::SetIsGamePaused(true);
  Release('g');
  GameManager::SetIsGamePaused(false);
  Step();
  EXPECT_EQ(Requests::grenadeFinish, 1) << "a started throw is always finished";

  // A tap within one frame: the throw starts, and finishes on the next frame.
  Input::InjectKey('g', true);
  // Press and release both land before the step, so one frame sees them together. Start goes from
  // 1 to 2 in that frame, finish only in the following one.
  Input::InjectKey('g', false);
  Step();
  EXPECT_EQ(Requests::grenadeStart, 2);
  Step();
  EXPECT_EQ(Requests::grenadeFinish, 2);
}

TEST_F(Desktop, GrenadeKeyWithNoGrenadesPlaysTheErrorSoundAndAsksForNoThrow) {
  ASSERT_EQ(Engine::Audio::Install(world.Runtime(), true), Engine::Audio::DeviceKind::Loopback);
  Engine::GameObject* service = Engine::GameObject::Create("MyAudioManager");
  service->AddComponent<Engine::AudioSource>();
  service->AddComponent<MyAudioManager>();
  Step();
  // Throws away the starts recorded so far, so that the list read below holds only what the key
  // caused.
  Engine::Audio::TakeStarts();
  Engine::Store::SetInt("grenades", 0);
  Press('g');
  Release('g');
  EXPECT_EQ(Requests::grenadeStart, 0);
  // The refused throw must not take the count below zero.
  EXPECT_EQ(Engine::Store::GetInt("grenades"), 0);
  const auto heard = Engine::Audio::TakeStarts();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].clip, "Error");
  EXPECT_EQ(heard[0].source, "MyAudioManager");
  Engine::Destroy(service);
  Step();
}

TEST_F(Desktop, MouseTurnsATenthOfADegreePerPixelScaledByTheStoredSensitivity) {
  struct Case {
    float stored;   // "TouchS"; 0 leaves it unset
    float degrees;  // turn for 100 pixels to the right and 50 up
  };
  // The turn is 100 pixels × 0.1 × stored / 30, so 60 gives 20 degrees and 15 gives 5. Unset and
  // negative values count as 30 and give 10, and 1e9 is held at ten times the normal turn, 100
  // degrees.
  for (const Case c : {Case{0, 10}, Case{30, 10}, Case{60, 20}, Case{15, 5}, Case{-5, 10}, Case{1e9f, 100}}) {
    // The unset case works only as the first one, because later cases leave their value in the
    // store.
    if (c.stored != 0) Engine::Store::SetFloat("TouchS", c.stored);
    Input::InjectMouseMove(100, -50);
    Step();
    EXPECT_NEAR(InputController::HorizontalRotation, c.degrees, 1e-3f) << c.stored;
    EXPECT_NEAR(InputController::VerticalRotation, c.degrees / 2, 1e-3f) << c.stored;
    // A frame without mouse movement brings the rotation back to zero: the value is the turn of
    // one frame and does not add up.
    Step();
    EXPECT_EQ(InputController::HorizontalRotation, 0.0f);
  }
  // The pointer is locked (raw, relative motion) while playing, so the view turns past the screen's edge.
  EXPECT_TRUE(Input::CursorLocked());
}

TEST_F(Desktop, CursorFollowsPauseAndDeath) {
  // The events are called directly and checked without a step, so the cursor has to change inside
  // the handlers.
  Norvik::Events::GamePaused.Call();
  EXPECT_FALSE(Input::CursorLocked());
  Norvik::Events::GameResumed.Call();
  EXPECT_TRUE(Input::CursorLocked());
  Norvik::Events::PlayerDied.Call();
  EXPECT_TRUE(Input::CursorVisible());
  // The weapon choice opened and closed after the death leaves the pointer to the failure panel.
  Press('p');
  // While the player lives, closing the choice hides the cursor again; after the death it must
  // stay free.
  Release('p');
  EXPECT_FALSE(Input::CursorLocked());
  EXPECT_TRUE(Input::CursorVisible());
  // Left with the cursor locked (resumed while the home scene loads), then gone with the level:
  // the menu gets a free pointer.
  desktop->LockCursor();
  ASSERT_TRUE(Input::CursorLocked());
  // Removing the producer has to free the cursor by itself, since no pause or death event follows.
  // The pointer is cleared because its object is gone.
  Engine::Destroy(&desktop->GetGameObject());
  desktop = nullptr;
  Step();
  EXPECT_FALSE(Input::CursorLocked());
  EXPECT_TRUE(Input::CursorVisible());
}

}  // namespace
