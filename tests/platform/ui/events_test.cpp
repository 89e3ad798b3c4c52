// Pointer events: order of a tap, nearest handling ancestor, several fingers at once, drags that
// leave the pressed object, the hit-test flag and canvas groups, hover for the mouse.
#include "ui_fixture.h"

#include "platform/ui/button.h"

using namespace Engine;
using UITest::Recorder;
using Seq = std::vector<std::string>;

namespace {

// Tests lay out rectangles by their offset from the screen centre and pass the same offsets
// through Screen to get pointer coordinates, so one set of numbers serves both. Touches and mouse
// input injected into Input take effect at the next Step, while Tap and Raycast are called on the
// event system and checked without one. Results are read from the shared log that Recorder fills,
// from click counters, or from the state of a Button.
class Events : public UITest::UIWorld {};

TEST_F(Events, FingerTapDeliversEnterDownUpClickExitInOrder) {
  GameObject* b = ImageRect("B", {0, 0}, {200, 100});
  b->AddComponent<Recorder>(&log);
  // Touch phase 0 puts the finger down, 1 moves it and 2 lifts it. Here press and lift are both
  // queued before a frame runs, so a tap shorter than a frame must still give the whole sequence.
  Touch(4, 0, Screen({10, 10}));
  Touch(4, 2, Screen({10, 10}));
  Step(3);
  EXPECT_EQ(log, (Seq{"enter:B", "down:B", "up:B", "click:B", "exit:B"}));
  // The parentheses build five copies of 4, one for each logged event; braces would make the
  // two-element list 5, 4.
  EXPECT_EQ(b->GetComponent<Recorder>()->pointerIds, (std::vector<int>(5, 4)));
}

TEST_F(Events, MouseClickDeliversTheSameOrderAndHoverEndsWhenTheMouseLeaves) {
  GameObject* b = ImageRect("B", {0, 0}, {200, 100});
  b->AddComponent<Recorder>(&log);
  Input::InjectMousePosition(Screen({0, 0}).x, Screen({0, 0}).y);
  Step();
  Input::InjectMouseButton(0, true);
  Input::InjectMouseButton(0, false);
  Step();
  // This is a raw screen point, not an offset from the centre. The button covers x 860 to 1060 and
  // y 490 to 590, so (10, 10) is outside it and brings the exit.
  Input::InjectMousePosition(10, 10);
  Step();
  EXPECT_EQ(log, (Seq{"enter:B", "down:B", "up:B", "click:B", "exit:B"}));
}

TEST_F(Events, EventGoesToTheNearestAncestorThatHandlesIt) {
  GameObject* outer = ImageRect("Outer", {0, 0}, {600, 600});
  outer->AddComponent<Recorder>(&log);
  // Middle has no image, so it is reached here as the parent of Inner. Outer records too, which
  // would show a press or click that travelled on past Middle.
  GameObject* middle = Rect("Middle", {0, 0}, {400, 400}, outer);
  middle->AddComponent<Recorder>(&log);
  GameObject* inner = ImageRect("Inner", {0, 0}, {100, 100}, middle);  // hit, but handles nothing
  (void)inner;
  EventSystem::Current()->Tap(Screen({0, 0}));
  // Enter and exit go to every object the pointer is over; press and click to the nearest only.
  EXPECT_EQ(log, (Seq{"enter:Middle", "enter:Outer", "down:Middle", "up:Middle", "click:Middle",
                      "exit:Middle", "exit:Outer"}));
}

TEST_F(Events, TwoFingersOnTwoButtonsEachClickTheirOwn) {
  int clicksA = 0, clicksB = 0;
  GameObject* a = ImageRect("A", {-400, 0}, {200, 200});
  a->AddComponent<Button>()->onClick.AddListener([&] { ++clicksA; });
  GameObject* b = ImageRect("B", {400, 0}, {200, 200});
  b->AddComponent<Button>()->onClick.AddListener([&] { ++clicksB; });
  Touch(0, 0, Screen({-400, 0}));
  Step();
  Touch(1, 0, Screen({400, 0}));
  Step();
  // Both buttons are down at once, so a second finger's press must not cancel the first one's.
  EXPECT_TRUE(a->GetComponent<Button>()->IsPressed());
  EXPECT_TRUE(b->GetComponent<Button>()->IsPressed());
  Touch(0, 2, Screen({-400, 0}));  // the first finger lifts while the second still holds
  Step();
  EXPECT_EQ(clicksA, 1);
  EXPECT_EQ(clicksB, 0);
  Touch(1, 2, Screen({400, 0}));
  Step(2);
  EXPECT_EQ(clicksA, 1);
  EXPECT_EQ(clicksB, 1);
}

TEST_F(Events, PressDraggedOffTheObjectAndReleasedOutsideGivesUpButNoClick) {
  GameObject* b = ImageRect("B", {0, 0}, {200, 100});
  b->AddComponent<Recorder>(&log);
  Touch(2, 0, Screen({0, 0}));
  Step();
  // The button reaches 100 units from the centre, so 500 is well outside. The drag starts only
  // after the pointer has left.
  Touch(2, 1, Screen({500, 0}));
  Step();
  Touch(2, 2, Screen({500, 0}));
  Step(2);
  // The pressed object keeps receiving the drag and the up after the exit; only the click needs
  // the release to be over it.
  EXPECT_EQ(log, (Seq{"enter:B", "down:B", "exit:B", "begindrag:B", "drag:B", "up:B", "enddrag:B"}));
}

TEST_F(Events, DragWithinTheObjectStillClicksAndReportsDeltas) {
  GameObject* b = ImageRect("B", {0, 0}, {400, 400});
  b->AddComponent<Recorder>(&log);
  // Recorder keeps just event kinds and pointer ids, so this second drag handler on the same
  // object stores the positions.
  struct Pad : Component, IDragHandler {
    void OnDrag(PointerEventData& e) override {
      deltas.push_back(e.delta);
      press = e.pressPosition;
    }
    std::vector<Vec2> deltas;
    Vec2 press{0, 0};
  };
  Pad* pad = b->AddComponent<Pad>();
  Touch(0, 0, Screen({0, 0}));
  Step();
  Touch(0, 1, Screen({30, 0}));
  Step();
  Step();  // a still finger sends no drag
  Touch(0, 1, Screen({30, 20}));
  Step();
  Touch(0, 2, Screen({30, 20}));
  Step();
  // Two moves give two drags: neither the still frame nor the lift at an unchanged position adds
  // one. The assert also guards the indexing below.
  ASSERT_EQ(pad->deltas.size(), 2u);
  EXPECT_EQ(pad->deltas[0], Vec2(30, 0));
  // Each delta is measured from the previous position, not from the press: (990, 540) to (990,
  // 520) gives (0, -20).
  EXPECT_EQ(pad->deltas[1], Vec2(0, -20));  // screen y grows downward
  EXPECT_EQ(pad->press, Screen({0, 0}));
  EXPECT_NE(std::find(log.begin(), log.end(), "click:B"), log.end());
}

TEST_F(Events, HitTestFlagOffAndNonBlockingGroupsLetEventsThrough) {
  int clicks = 0;
  GameObject* b = ImageRect("Button", {0, 0}, {200, 200});
  b->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  GameObject* cover = ImageRect("Cover", {0, 0}, {300, 300});  // drawn later: on top
  // Cover handles nothing, yet it still takes the hit: the search for a handler goes up through
  // its parents, never to a sibling underneath.
  EventSystem::Current()->Tap(Screen({0, 0}));
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(EventSystem::Current()->Raycast(Screen({0, 0})), cover);

  cover->GetComponent<Image>()->raycastTarget = false;
  EventSystem::Current()->Tap(Screen({0, 0}));
  EXPECT_EQ(clicks, 1);

  // The flag is switched back on so that only the group can be what lets this tap through.
  cover->GetComponent<Image>()->raycastTarget = true;
  cover->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  EventSystem::Current()->Tap(Screen({0, 0}));
  EXPECT_EQ(clicks, 2);

  cover->SetActive(false);  // inactive objects are never hit
  // Blocking is restored, leaving inactivity as the one reason the cover is missed.
  cover->GetComponent<CanvasGroup>()->blocksRaycasts = true;
  EventSystem::Current()->Tap(Screen({0, 0}));
  EXPECT_EQ(clicks, 3);
}

TEST_F(Events, SiblingOrderDecidesWhatIsOnTop) {
  GameObject* a = ImageRect("A", {0, 0}, {200, 200});
  GameObject* b = ImageRect("B", {0, 0}, {200, 200});
  EXPECT_EQ(EventSystem::Current()->Raycast(Screen({0, 0})), b);
  b->GetTransform().SetAsFirstSibling();
  EXPECT_EQ(EventSystem::Current()->Raycast(Screen({0, 0})), a);
  // Both squares end 100 units from the centre, so 150 misses them, and the bare canvas does not
  // count as a hit.
  EXPECT_EQ(EventSystem::Current()->Raycast(Screen({150, 0})), nullptr);
}

TEST_F(Events, DisabledButtonSwallowsTheClickWithoutCallingListeners) {
  int clicks = 0, parentClicks = 0;
  GameObject* parent = ImageRect("Parent", {0, 0}, {600, 600});
  // The parent listens as well, to catch a click that passes up from the disabled child.
  parent->AddComponent<Button>()->onClick.AddListener([&] { ++parentClicks; });
  GameObject* b = ImageRect("B", {0, 0}, {200, 200}, parent);
  Button* button = b->AddComponent<Button>();
  button->onClick.AddListener([&] { ++clicks; });
  button->SetInteractable(false);
  EventSystem::Current()->Tap(Screen({0, 0}));
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(parentClicks, 0);
  EXPECT_EQ(button->CurrentState(), SelectionState::Disabled);
  button->SetInteractable(true);
  EventSystem::Current()->Tap(Screen({0, 0}));
  EXPECT_EQ(clicks, 1);
}

TEST_F(Events, ButtonTintFollowsPressAndRelease) {
  GameObject* b = ImageRect("B", {0, 0}, {200, 200});
  Button* button = b->AddComponent<Button>();
  // Without a fade the tint reaches the pressed colour at once, so it can be compared exactly.
  button->colors.fadeDuration = 0;
  Image* image = b->GetComponent<Image>();
  Touch(0, 0, Screen({0, 0}));
  Step();
  Step();  // the tint is applied in the frame update after the press
  EXPECT_EQ(button->CurrentState(), SelectionState::Pressed);
  EXPECT_EQ(image->Tint(), button->colors.pressedColor);
  Touch(0, 2, Screen({0, 0}));
  Step(3);
  EXPECT_NE(button->CurrentState(), SelectionState::Pressed);
}

}  // namespace

namespace {

// Covers mouse presses made while the cursor is locked, and the same presses once it is released.
class LockedCursor : public UITest::UIWorld {};

TEST_F(LockedCursor, MouseButtonsPressNoInterfaceWhileTheCursorIsLocked) {
  int clicks = 0;
  GameObject* b = ImageRect("B", {0, 0}, {200, 200});
  b->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  Input::InjectMousePosition(960, 540);
  Input::SetCursorLocked(true);
  Input::InjectMouseButton(0, true);
  Input::InjectMouseButton(0, false);
  Step(2);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(EventSystem::Current()->IsPointerOverGameObject(PointerId::MouseLeft));
  // Repeating the same click unlocked shows that the button was reachable, so the earlier zero
  // came from the lock.
  Input::SetCursorLocked(false);
  Input::InjectMouseButton(0, true);
  Input::InjectMouseButton(0, false);
  Step(2);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
