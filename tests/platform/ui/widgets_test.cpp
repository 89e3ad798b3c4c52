// Widgets: values set from code call no listeners unless asked; user changes do; slider range and
// drag; input field focus, typing, limit and end of editing.
#include "ui_fixture.h"

#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"

using namespace Engine;

namespace {

// Tests attach a widget to an image rectangle, collect listener calls in local vectors or
// counters, and then drive the widget both from code and through touches, taps, text or keys.
// Comparing the whole list of calls catches extra notifications as well as missing ones.
class Widgets : public UITest::UIWorld {};

TEST_F(Widgets, ToggleFromCodeCallsNoListenerUnlessAskedAndClickFlipsIt) {
  GameObject* t = ImageRect("T", {0, 0}, {100, 100});
  Toggle* toggle = t->AddComponent<Toggle>();
  GameObject* check = ImageRect("Check", {0, 0}, {50, 50}, t);
  check->GetComponent<Image>()->raycastTarget = false;
  toggle->graphic = check->GetComponent<Image>();
  std::vector<bool> calls;
  toggle->onValueChanged.AddListener([&](bool on) { calls.push_back(on); });

  // Neither of these two calls may notify: the first leaves out the notify argument, the second is
  // silent by design.
  toggle->SetIsOn(false);
  toggle->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(toggle->IsOn());
  EXPECT_TRUE(calls.empty());
  toggle->SetIsOn(false, true);
  toggle->SetIsOn(false, true);  // unchanged: no call
  EXPECT_EQ(calls, (std::vector<bool>{false}));
  // The toggle shows its value by enabling or disabling the image set as its graphic.
  EXPECT_FALSE(check->GetComponent<Image>()->Enabled());

  EventSystem::Current()->Tap(Screen({0, 0}));
  EXPECT_TRUE(toggle->IsOn());
  EXPECT_EQ(calls, (std::vector<bool>{false, true}));
  EXPECT_TRUE(check->GetComponent<Image>()->Enabled());
}

TEST_F(Widgets, SliderFromCodeCallsNoListenerUnlessAskedAndClampsAndRounds) {
  GameObject* s = ImageRect("S", {0, 0}, {400, 40});
  Slider* slider = s->AddComponent<Slider>();
  std::vector<float> calls;
  slider->onValueChanged.AddListener([&](float v) { calls.push_back(v); });
  slider->SetMinValue(10);
  slider->SetMaxValue(50);
  EXPECT_EQ(slider->Value(), 10);  // clamped into the new range, silently
  slider->SetValue(30);
  // 70 is above the maximum of 50, so the value stops there.
  slider->SetValueWithoutNotify(70);
  EXPECT_EQ(slider->Value(), 50);
  EXPECT_TRUE(calls.empty());
  slider->SetValue(20.5f, true);
  // Switching to whole numbers rounds the stored 20.5 without a call, so the list still holds only
  // the value set with notification.
  slider->SetWholeNumbers(true);
  EXPECT_EQ(calls, (std::vector<float>{20.5f}));
  EXPECT_EQ(slider->Value(), 20);  // rounds half to even
  // (20 - 10) / (50 - 10) = 0.25.
  EXPECT_FLOAT_EQ(slider->NormalizedValue(), 0.25f);
}

TEST_F(Widgets, SliderFollowsPressAndDragAlongItsTrackAndMovesItsFill) {
  GameObject* s = ImageRect("S", {0, 0}, {400, 40});
  Slider* slider = s->AddComponent<Slider>();
  GameObject* fill = ImageRect("Fill", {0, 0}, {0, 0}, s);
  fill->GetComponent<Image>()->raycastTarget = false;
  // The fill is stretched between its anchors with a zero size delta, so its width follows from
  // the right anchor, which the slider moves.
  fill->GetRectTransform()->SetAnchors({0, 0}, {1, 1});
  slider->fillRect = fill;
  std::vector<float> calls;
  slider->onValueChanged.AddListener([&](float v) { calls.push_back(v); });
  // The track runs from x = -200 to 200 around the screen centre.
  Touch(0, 0, Screen({-100, 0}));
  Step();
  // The press alone sets the value, before any move: (-100 + 200) / 400 = 0.25.
  EXPECT_FLOAT_EQ(slider->Value(), 0.25f);
  Touch(0, 1, Screen({100, 0}));
  Step();
  EXPECT_FLOAT_EQ(slider->Value(), 0.75f);
  Touch(0, 1, Screen({900, 0}));  // beyond the end clamps
  Step();
  EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
  Touch(0, 2, Screen({900, 0}));
  Step();
  // Lifting the finger at the clamped end changes nothing, so it adds no fourth call.
  EXPECT_EQ(calls, (std::vector<float>{0.25f, 0.75f, 1.0f}));
  EXPECT_FLOAT_EQ(fill->GetRectTransform()->AnchorMax().x, 1.0f);
  slider->SetValue(0.5f);
  EXPECT_FLOAT_EQ(fill->GetRectTransform()->AnchorMax().x, 0.5f);
  // Half of the 400-wide track, so a value set from code moves the fill too.
  EXPECT_FLOAT_EQ(fill->GetRectTransform()->Size().x, 200.0f);
}

TEST_F(Widgets, InputFieldTakesTypedTextWhileFocusedUpToItsLimit) {
  GameObject* f = ImageRect("Field", {0, 0}, {400, 80});
  InputField* field = f->AddComponent<InputField>();
  GameObject* label = Rect("Label", {0, 0}, {380, 60}, f);
  field->textComponent = label->AddComponent<Text>();
  field->characterLimit = 5;
  std::vector<std::string> changes, ends;
  field->onValueChanged.AddListener([&](const std::string& s) { changes.push_back(s); });
  field->onEndEdit.AddListener([&](const std::string& s) { ends.push_back(s); });

  // Text typed without focus is dropped, not kept for later: none of it appears once the field is
  // tapped.
  Input::InjectText("ignored");  // not focused yet
  Step();
  EXPECT_EQ(field->GetText(), "");

  EventSystem::Current()->Tap(Screen({0, 0}));
  EXPECT_TRUE(field->IsFocused());
  Input::InjectText("h\xC3\xA9llo world");  // é is one character
  Step();
  // The limit counts characters, not bytes: this is five characters in six bytes, and the rest of
  // the typed text is cut off.
  EXPECT_EQ(field->GetText(), "h\xC3\xA9llo");
  EXPECT_EQ(label->GetComponent<Text>()->GetText(), "h\xC3\xA9llo");
  Input::InjectKey(KeyCode::Backspace, true);
  Input::InjectKey(KeyCode::Backspace, false);
  Step();
  // Backspace removes one character and counts as a user change, so it calls onValueChanged.
  EXPECT_EQ(field->GetText(), "h\xC3\xA9ll");
  // Return ends the editing and adds nothing to the text; the end listener receives the final text
  // once.
  Input::InjectKey(KeyCode::Return, true);
  Step();
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(changes, (std::vector<std::string>{"h\xC3\xA9llo", "h\xC3\xA9ll"}));
  EXPECT_EQ(ends, (std::vector<std::string>{"h\xC3\xA9ll"}));

  field->SetText("from code");
  // Text set from code obeys the limit as well: four letters and the space make five. It calls no
  // change listener, so the count stays at two.
  EXPECT_EQ(field->GetText(), "from ");
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(Widgets, PressingElsewhereEndsEditing) {
  GameObject* f = ImageRect("Field", {0, 0}, {400, 80});
  InputField* field = f->AddComponent<InputField>();
  int ends = 0;
  field->onEndEdit.AddListener([&](const std::string&) { ++ends; });
  EventSystem::Current()->Tap(Screen({0, 0}));
  EXPECT_TRUE(field->IsFocused());
  // This point is 700 across and 400 up from the centre, while the field reaches only 200 and 40.
  // The press hits no widget, yet it must still take the focus away.
  EventSystem::Current()->Tap(Screen({700, 400}));  // empty space
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(ends, 1);
}

}  // namespace
