// Buttons of the kit: interactability through the own image, press styles and their timing, the
// appearance animations ignoring touches, and the text wrapper.
#include "core/ui/base_button.h"
#include "core/ui/base_text.h"
#include "panel_fixture.h"
#include "platform/ui/sprite.h"

#include <gtest/gtest.h>

namespace {

using Engine::GameObject;
using Engine::Image;
using namespace Norvik::UI;

class KitButtons : public PanelTest::PanelWorld {
 protected:
  // A button with its own image and a child target image.
  template <class B>
  B* MakeButton(const std::string& name) {
    GameObject* g = Make(name, {200, 200});
    g->AddComponent<Image>();
    GameObject* icon = Make(name + "Icon", {100, 100}, g);
    Image* iconImage = icon->AddComponent<Image>();
    g->SetActive(false);  // configure before creation, as a scene does
    // Added while the object is inactive, so target is already assigned when SetActive(true)
    // brings the button to life.
    B* b = g->template AddComponent<B>();
    b->target = iconImage;
    g->SetActive(true);
    return b;
  }
  // The middle of the 1920 by 1080 screen, where Make centres its objects, so the tap lands on the
  // button and its icon alike.
  void Tap() { Engine::EventSystem::Current()->Tap({960, 540}); }
  // Reads the scale of the target, not of the button's own object, because the press and show
  // animations work on the target.
  float Scale(BaseButton* b) { return b->target->GetTransform().LocalScale().x; }
};

TEST_F(KitButtons, CreationMakesTheOwnImageTheOnlyHitTargetAndClicksCallListenersInOrder) {
  auto* b = MakeButton<ButtonScale>("B");
  EXPECT_TRUE(b->IsInteractable());
  EXPECT_TRUE(b->image->raycastTarget);
  // The icon covers the tap point, so it must not take hits itself; the touch goes to the button's
  // own image.
  EXPECT_FALSE(b->target->raycastTarget);
  std::vector<int> calls;
  b->onClick.AddListener([&] { calls.push_back(1); });
  b->onClick.AddListener([&] { calls.push_back(2); });
  Tap();
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  b->SetIsInteractable(false);
  // Interactability is carried by the own image's raycastTarget, so switching it off leaves the
  // tap nothing to hit and the call count stays at two.
  EXPECT_FALSE(b->image->raycastTarget);
  Tap();
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(KitButtons, ScalePressShrinksToFourFifthsInATenthAndReleaseRestoresFromWhereItIs) {
  auto* b = MakeButton<ButtonScale>("B");
  // In these calls the second argument is 0 for a press and 2 for a release; the later press uses
  // a new first argument, 1.
  Engine::Input::InjectTouch(0, 0, 960, 540);
  world.Step(1);  // the press; the tween starts on the next update
  // Eight frames at 60 per second are about 0.13 s, longer than the tenth of a second the press
  // takes, so the scale has settled at 0.8.
  world.Step(8);
  EXPECT_NEAR(Scale(b), 0.8f, 1e-4f);
  Engine::Input::InjectTouch(0, 2, 960, 540);
  world.Step(3);  // part of the way back
  const float mid = Scale(b);
  EXPECT_GT(mid, 0.8f);
  EXPECT_LT(mid, 1.0f);
  Engine::Input::InjectTouch(1, 0, 960, 540);  // pressed again during the release
  // Two frames are too few to finish. A scale between 0.8 and mid rules out both a restart from 1
  // and a jump straight to the pressed size.
  world.Step(2);
  EXPECT_LT(Scale(b), mid);  // shrinking again from the current scale, no jump back to 1
  EXPECT_GT(Scale(b), 0.8f);
  world.Step(10);
  EXPECT_NEAR(Scale(b), 0.8f, 1e-4f);
  Engine::Input::InjectTouch(1, 2, 960, 540);
  world.Step(12);
  EXPECT_NEAR(Scale(b), 1.0f, 1e-4f);
}

TEST_F(KitButtons, ColorPressTweensTheOwnImageToThePressedGreyAndBack) {
  GameObject* g = Make("B", {200, 200});
  // The colour is set before the button is added, because the button takes its normalColor from
  // the image when it is created.
  g->AddComponent<Image>()->color = {0.2f, 0.4f, 0.6f, 1};
  auto* b = g->AddComponent<ButtonColor>();
  EXPECT_EQ(b->normalColor, Engine::Color(0.2f, 0.4f, 0.6f, 1));
  Engine::Input::InjectTouch(0, 0, 960, 540);
  world.Step(16);
  // The pressed grey is 200/255, about 0.784314. Red rises to it from 0.2, and after the release
  // blue is checked for its return to 0.6.
  EXPECT_NEAR(b->image->color.r, 0.784314f, 1e-4f);
  Engine::Input::InjectTouch(0, 2, 960, 540);
  world.Step(16);
  EXPECT_NEAR(b->image->color.b, 0.6f, 1e-4f);
}

TEST_F(KitButtons, ImagePressSwapsTheTargetsSprite) {
  GameObject* g = Make("B", {200, 200});
  g->AddComponent<Image>();
  g->SetActive(false);
  auto* b = g->AddComponent<ButtonImage>();
  b->normalImage = Engine::Sprites::Get("circle");
  b->pressedImage = Engine::Sprites::Get("ring");
  // Both sprites are assigned by now, so creation can already put normalImage on the target.
  g->SetActive(true);
  EXPECT_EQ(b->target->sprite, b->normalImage);  // the own image is the target; it stays hittable
  EXPECT_TRUE(b->IsInteractable());
  Engine::Input::InjectTouch(0, 0, 960, 540);
  // One frame is enough, as the sprite is swapped at once and not tweened.
  world.Step();
  EXPECT_EQ(b->target->sprite, b->pressedImage);
  Engine::Input::InjectTouch(0, 2, 960, 540);
  world.Step();
  EXPECT_EQ(b->target->sprite, b->normalImage);
}

TEST_F(KitButtons, ScaleShowIgnoresTouchesUntilItsSequenceEnds) {
  auto* b = MakeButton<ButtonScale>("B");
  int clicks = 0;
  b->onClick.AddListener([&] { ++clicks; });
  b->AnimateScaleShow(0.1f, 0.2f);
  // The scale drops to 0 within the call itself, so the button is never drawn at full size before
  // the animation begins.
  EXPECT_EQ(Scale(b), 0.0f);
  world.Step(6);
  // Only the target is scaled down and the own image keeps its size, so a missing click means the
  // touch was ignored, not that it missed.
  Tap();
  EXPECT_EQ(clicks, 0);
  // Together with the six frames above this makes about 0.43 s, more than 0.1 and 0.2 added up, so
  // the sequence has ended and touches count again.
  world.Step(20);
  EXPECT_NEAR(Scale(b), 1.0f, 1e-4f);
  Tap();
  EXPECT_EQ(clicks, 1);
}

TEST_F(KitButtons, FadeShowRaisesTheTargetsAlphaFromZero) {
  auto* b = MakeButton<ButtonScale>("B");
  b->AnimateFadeShow(0, 0.2f);
  EXPECT_EQ(b->target->color.a, 0.0f);
  // Touches are shut out from the call on, before any frame has run, and are let in again once the
  // fade is over.
  EXPECT_FALSE(b->IsInteractable());
  world.Step(20);
  EXPECT_NEAR(b->target->color.a, 1.0f, 1e-4f);
  EXPECT_TRUE(b->IsInteractable());
}

TEST_F(KitButtons, TextWrapperSetsNumbersAndTypesTextOut) {
  GameObject* g = Make("Label");
  auto* text = g->AddComponent<Engine::Text>();
  auto* t = g->AddComponent<BaseText>();
  EXPECT_EQ(t->GetTextComponent(), text);
  t->SetText(-42);
  EXPECT_EQ(text->GetText(), "-42");
  // The accented letter takes two bytes in UTF-8, so the text has five characters in six bytes. At
  // 0.4 of the time two characters are due, which is three bytes; counting bytes would cut the
  // letter in half.
  t->TweenText("h\xC3\xA9llo", 1.0f).SetUpdate(true);
  // The first frame only starts the tween, so the 24 that follow measure its running time.
  world.Step(1);
  world.Step(24);  // 0.4 s: two of five characters
  EXPECT_EQ(text->GetText(), "h\xC3\xA9");
  world.Step(60);
  EXPECT_EQ(text->GetText(), "h\xC3\xA9llo");
  t->TweenFade(0, 0.1f);
  world.Step(10);
  EXPECT_NEAR(text->color.a, 0.0f, 1e-4f);
}

}  // namespace
