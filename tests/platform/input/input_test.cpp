// Input injection semantics: frame latching, presses within a frame, held keys, several sources on
// one key, axis smoothing, mouse axes, touches and text.
#include "platform/input/input.h"

#include "testkit/headless_world.h"

#include <gtest/gtest.h>

#include <cmath>

using Engine::Input;
using Engine::TouchPhase;
namespace KeyCode = Engine::KeyCode;

namespace {

// Feeds synthetic input through the Inject functions and checks what the getters report frame by
// frame. Injected events wait until BeginFrame latches them into the state that GetKey, GetAxis,
// GetTouch and the others read. That state is static, so the fixture resets it before and after
// each test. The last test goes without the fixture and lets the frame loop of a world do the
// latching.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }
  // At 0.1 s a frame, an axis that moves 3 per second changes by 0.3, which keeps the expected
  // values easy to follow.
  void Frame(float dt = 0.1f) { Input::BeginFrame(dt); }
};

TEST_F(InputTest, InjectedInputWaitsForTheNextFrame) {
  Input::InjectKey(KeyCode::W, true);
  EXPECT_FALSE(Input::GetKey(KeyCode::W));
  Frame();
  EXPECT_TRUE(Input::GetKey(KeyCode::W));
}

TEST_F(InputTest, PressAndReleaseWithinOneFrameCountAsBothInThatFrame) {
  Input::InjectKey(KeyCode::Space, true);
  Input::InjectKey(KeyCode::Space, false);
  Input::InjectMouseButton(0, true);
  Input::InjectMouseButton(0, false);
  // Both events of each pair fall into this frame: the down and up flags are set together, while
  // the held state ends as released.
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_TRUE(Input::AnyKeyDown());
  // The down and up flags last one frame, so a frame without new input clears them.
  Frame();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
}

TEST_F(InputTest, HeldKeyGoesDownOnceAndUpOnce) {
  Input::InjectKey(KeyCode::LeftShift, true);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::LeftShift));
  for (int i = 0; i < 3; ++i) {
    Frame();
    EXPECT_TRUE(Input::GetKey(KeyCode::LeftShift));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::LeftShift));
    EXPECT_TRUE(Input::AnyKey());
  }
  Input::InjectKey(KeyCode::LeftShift, true);  // a repeated down changes nothing
  Input::InjectKey(KeyCode::LeftShift, false);
  Frame();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::LeftShift));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::LeftShift));
  EXPECT_FALSE(Input::AnyKey());
}

TEST_F(InputTest, GamepadButtonAndKeyboardShareAKeyUntilBothRelease) {
  Input::InjectKey(KeyCode::Space, true);
  // The A button maps to the same key as Space, which now has two sources holding it down.
  Input::InjectGamepadButton(Engine::GamepadButton::A, true);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  Input::InjectGamepadButton(Engine::GamepadButton::A, false);
  Frame();
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  // Letting go of one source is no key-up while the other still holds; the edge comes with the
  // last release.
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
  Input::InjectKey(KeyCode::Space, false);
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
  // The right trigger fires like the left mouse button.
  Input::InjectGamepadAxis(Engine::GamepadAxis::TriggerRight, 0.9f);
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
}

TEST_F(InputTest, HorizontalAxisRisesFallsAndSnapsThroughZeroOnReversal) {
  // 0.1 s frames: 3 per second toward the target, 3 per second back to 0.
  const struct {
    int press;  // key injected down before the frame (0 none)
    int release;
    float expected;
  } steps[] = {
      {KeyCode::D, 0, 0.3f}, {0, 0, 0.6f}, {0, 0, 0.9f},           {0, 0, 1.0f},
      {0, KeyCode::D, 0.7f}, {0, 0, 0.4f}, {KeyCode::A, 0, -0.3f},  // reversing snaps to 0 first
      {0, KeyCode::A, 0.0f},
  };
  int i = 0;
  for (const auto& s : steps) {
    // A key stays down over the following rows until its release, which is why rows with two zeros
    // still move the axis.
    if (s.press) Input::InjectKey(s.press, true);
    if (s.release) Input::InjectKey(s.release, false);
    Frame(0.1f);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), s.expected, 1e-5f) << "step " << i;
    ++i;
  }
  Input::InjectKey(KeyCode::UpArrow, true);
  Frame(0.1f);
  // The raw value jumps to its target in one frame, while the smoothed one has made a single step
  // of 0.3.
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
  EXPECT_NEAR(Input::GetAxis("Vertical"), 0.3f, 1e-5f);
}

TEST_F(InputTest, AxesStayFiniteAndStillAtZeroFrameTime) {
  Input::InjectKey(KeyCode::D, true);
  // A frame of no length gives a smoothing step of 3 * 0 = 0, so only the raw value follows the
  // key.
  Frame(0);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
}

TEST_F(InputTest, StickBeyondTheKeyboardValueDrivesTheAxis) {
  Input::InjectGamepadAxis(Engine::GamepadAxis::LeftX, -0.5f);
  Input::InjectGamepadAxis(Engine::GamepadAxis::LeftY, -0.8f);  // stick y is down positive
  Frame();
  // The stick value arrives whole in its first frame; smoothing at the keyboard's rate would have
  // reached only -0.3.
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -0.5f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.8f);
  Input::InjectGamepadAxis(Engine::GamepadAxis::LeftX, 0.05f);  // inside the dead zone
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f);
}

TEST_F(InputTest, MouseAxesAreThisFramesMotionTimesAFortiethPerPixelWithYUp) {
  Input::InjectMouseMove(10, 20);
  Input::InjectMouseMove(30, -60);
  Frame();
  // The moves of a frame add up: (10 + 30) / 40 = 1.
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1.0f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 1.0f);  // screen dy -40 is upward
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 0.0f);
}

TEST_F(InputTest, NonFiniteValuesAreDroppedAndHugeOnesHeldAtTheBounds) {
  const float nan = std::nanf(""), inf = INFINITY;
  Engine::LogCapture log;
  // One bad component drops the whole event: the finite 1 in this move does not reach MouseDelta,
  // and neither touch below begins.
  Input::InjectMouseMove(nan, 1);
  Input::InjectMouseMove(inf, -inf);
  Input::InjectMousePosition(nan, 5);
  Input::InjectTouch(1, 0, nan, 10);
  Input::InjectTouch(2, 0, 10, -inf);
  Input::InjectScroll(nan);
  Input::InjectGamepadAxis(Engine::GamepadAxis::RightX, nan);
  Frame();
  EXPECT_EQ(Input::MouseDelta(), Engine::Vec2(0, 0));
  EXPECT_EQ(Input::TouchCount(), 0);
  EXPECT_EQ(Input::MouseScrollDelta(), 0.0f);
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
  // Seven bad calls share this one warning, so a device that keeps sending such values cannot
  // flood the log.
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "not a finite number"), 1) << "said once";

  // Two moves of 2e38 pixels would overflow any sum downstream; they are held to a screen's worth.
  Input::InjectMouseMove(2e38f, 0);
  Input::InjectMouseMove(2e38f, -3e38f);
  Input::InjectMousePosition(1e30f, -1e30f);
  Input::InjectTouch(4, 0, 1e30f, 5);
  Input::InjectScroll(1e30f);
  Frame();
  // The bounds differ by kind and hold on both sides of zero: 10000 for the motion of a frame, 1e5
  // for positions, 100 for scrolling.
  EXPECT_EQ(Input::MouseDelta(), Engine::Vec2(10000, -10000));
  // The bounded motion gives 10000 / 40 = 250, and 250 * 1e6 is far inside the range of a float.
  EXPECT_TRUE(std::isfinite(Input::GetAxis("Mouse X") * 1e6f));
  EXPECT_EQ(Input::MousePosition(), Engine::Vec2(1e5f, -1e5f));
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).position, Engine::Vec2(1e5f, 5));
  EXPECT_EQ(Input::MouseScrollDelta(), 100.0f);
}

TEST_F(InputTest, UnknownAxisReadsZeroAndIsLoggedOnce) {
  Engine::LogCapture log;
  EXPECT_EQ(Input::GetAxis("Jump"), 0.0f);
  // The second read gives 0 again but adds no error, so code that asks every frame logs just one
  // line.
  EXPECT_EQ(Input::GetAxis("Jump"), 0.0f);
  EXPECT_EQ(log.Count(Engine::LogLevel::Error, "Jump"), 1);
}

TEST_F(InputTest, TouchesKeepTheirIdsAndGoThroughTheirPhases) {
  // The second argument is the event: 0 for down, 1 for move, 2 for up. GetTouch takes a position
  // in the list, so finger 3 is found at 0 and finger 7 at 1.
  Input::InjectTouch(3, 0, 100, 100);
  Input::InjectTouch(7, 0, 500, 300);
  Frame();
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 7);

  Input::InjectTouch(3, 1, 110, 90);
  Input::InjectTouch(3, 1, 120, 95);
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).position, Engine::Vec2(120, 95));
  // Two moves in a frame merge into one: the last position counts, and the delta runs from the
  // previous frame, (120, 95) - (100, 100) = (20, -5).
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Engine::Vec2(20, -5));
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
  EXPECT_EQ(Input::GetTouch(1).deltaPosition, Engine::Vec2(0, 0));

  Input::InjectTouch(3, 2, 120, 95);
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  // An ended touch stays listed for the frame that reports it and is dropped in the next, which
  // moves finger 7 to position 0.
  Frame();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 7);
}

TEST_F(InputTest, TapWithinOneFrameShowsBeganThenEndedNextFrame) {
  Input::InjectTouch(1, 0, 50, 60);
  // A touch shows one phase per frame, so the up is held back a frame; otherwise a quick tap would
  // lose its Began or its Ended.
  Input::InjectTouch(1, 2, 50, 60);
  Frame();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Frame();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(Input::TouchCount(), 0);
  // Moves and ups of a finger never seen down are ignored.
  Input::InjectTouch(9, 1, 1, 1);
  Input::InjectTouch(9, 2, 1, 1);
  Frame();
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, TypedTextLastsOneFrame) {
  // The escapes form one two-byte UTF-8 character. Pieces injected in a frame are joined in order
  // with their bytes unchanged.
  Input::InjectText("h\xC3\xA9");
  Input::InjectText("!");
  Frame();
  EXPECT_EQ(Input::InputString(), "h\xC3\xA9!");
  Frame();
  EXPECT_EQ(Input::InputString(), "");
}

TEST(InputInstall, TheFrameLoopLatchesInjectedInput) {
  Testkit::HeadlessWorld world;
  // BeginFrame is not called in this test: once installed, stepping the world is enough to make
  // injected input visible.
  Input::Install(world.Runtime());
  Input::Install(world.Runtime());  // a second install adds nothing
  Input::InjectKey(KeyCode::Escape, true);
  Input::InjectMousePosition(300, 200);
  world.Step();
  // A frame latched twice would already have cleared this flag, so the check also covers the
  // repeated install.
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_EQ(Input::MousePosition(), Engine::Vec2(300, 200));
  EXPECT_TRUE(Input::MousePresent());
  world.Step();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
  // Without the fixture the test has to clear the static state itself, as Escape is still held.
  Input::Reset();
}

}  // namespace
