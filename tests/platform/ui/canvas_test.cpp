// Canvas scaling at other screen sizes, screen-to-rectangle conversion, text layout and the
// generated sprites.
#include "ui_fixture.h"

#include "platform/render/camera.h"
#include "platform/ui/sprite.h"
#include "platform/window/screen.h"

using namespace Engine;

namespace {

class CanvasLayout : public UITest::UIWorld {};

TEST_F(CanvasLayout, ScalesWithScreenSizeFromTheReferenceResolution) {
  // A 200 × 100 box anchored to the top right corner, 20 units in from both edges.
  GameObject* box = ImageRect("Box", {0, 0}, {200, 100});
  RectTransform* r = box->GetRectTransform();
  r->SetAnchors({1, 1}, {1, 1});
  r->SetPivot({1, 1});
  r->SetAnchoredPosition({-20, -20});
  const struct {
    int w, h;
    float match;
    float scale;
  } cases[] = {{1920, 1080, 0, 1},        {1280, 720, 0, 2.0f / 3}, {2560, 1440, 0, 4.0f / 3},
               {2560, 1440, 1, 4.0f / 3}, {2160, 1080, 1, 1},       {2160, 1080, 0, 1.125f}};
  for (const auto& c : cases) {
    Screen::SetSize(c.w, c.h);
    canvas->matchWidthOrHeight = c.match;
    Step();
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " match " << c.match);
    EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-4f);
    Vec2 corners[4];
    ASSERT_TRUE(GetScreenCorners(*r, corners));
    // Top right corner (index 2) is 20 units from the right and top edges, in screen pixels.
    EXPECT_NEAR(corners[2].x, static_cast<float>(c.w) - 20 * c.scale, 1e-2f);
    EXPECT_NEAR(corners[2].y, 20 * c.scale, 1e-2f);
    EXPECT_NEAR(corners[0].x, static_cast<float>(c.w) - 220 * c.scale, 1e-2f);
    EXPECT_NEAR(corners[0].y, 120 * c.scale, 1e-2f);
    // And it is hit where it is drawn.
    const Vec2 inside{static_cast<float>(c.w) - 100 * c.scale, 60 * c.scale};
    EXPECT_EQ(EventSystem::Current()->Raycast(inside), box);
  }
}

TEST_F(CanvasLayout, ScreenPointToLocalPointInRectangleUsesPivotScaleAndRotation) {
  GameObject* box = Rect("Box", {100, 50}, {200, 100});
  RectTransform* r = box->GetRectTransform();
  r->SetPivot({0, 0});  // the pivot is now the bottom left corner, at canvas (100, 50) from the centre
  Vec2 local;
  ASSERT_TRUE(ScreenPointToLocalPointInRectangle(*r, Screen({110, 70}), local));
  EXPECT_NEAR(local.x, 10, 1e-3f);
  EXPECT_NEAR(local.y, 20, 1e-3f);
  EXPECT_TRUE(RectangleContainsScreenPoint(*r, Screen({110, 70})));
  EXPECT_FALSE(RectangleContainsScreenPoint(*r, Screen({90, 70})));

  r->SetLocalScale({2, 2, 1});
  ASSERT_TRUE(ScreenPointToLocalPointInRectangle(*r, Screen({110, 70}), local));
  EXPECT_NEAR(local.x, 5, 1e-3f);
  EXPECT_NEAR(local.y, 10, 1e-3f);

  r->SetLocalScale({1, 1, 1});
  r->SetLocalEulerAngles({0, 0, 90});  // the local x axis now points up the screen
  ASSERT_TRUE(ScreenPointToLocalPointInRectangle(*r, Screen({100, 80}), local));
  EXPECT_NEAR(local.x, 30, 1e-3f);
  EXPECT_NEAR(local.y, 0, 1e-3f);

  // At 1280 × 720 the same canvas point lands at two thirds of the pixels.
  r->SetLocalEulerAngles({0, 0, 0});
  Screen::SetSize(1280, 720);
  Step();
  ASSERT_TRUE(ScreenPointToLocalPointInRectangle(*r, {640 + 110 * 2.0f / 3, 360 - 70 * 2.0f / 3}, local));
  EXPECT_NEAR(local.x, 10, 1e-3f);
  EXPECT_NEAR(local.y, 20, 1e-3f);

  GameObject* loose = GameObject::Create("Loose", true);  // under no canvas
  EXPECT_FALSE(ScreenPointToLocalPointInRectangle(*loose->GetRectTransform(), {0, 0}, local));
}

TEST_F(CanvasLayout, TextWrapsAtWordsAlignsAndTruncates) {
  GameObject* t = Rect("T", {0, 0}, {300, 200});
  Text* text = t->AddComponent<Text>();
  text->fontSize = 40;
  text->SetText("one two three four five six");
  std::vector<Text::Line> lines;
  text->Layout(lines);
  ASSERT_GE(lines.size(), 2u);
  for (const auto& l : lines) EXPECT_LE(l.width, 300.0f);
  EXPECT_EQ(text->GetText().substr(lines[0].begin, 3), "one");
  EXPECT_NE(text->GetText()[lines[1].begin], ' ');  // a wrapped line starts at a word
  EXPECT_GT(text->Measure("MMMM"), text->Measure("iiii"));

  text->alignment = TextAnchor::MiddleRight;
  text->SetText("x");
  text->Layout(lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0].x + lines[0].width, 300, 1e-3f);
  EXPECT_NEAR(lines[0].top, (200 - text->LineHeight()) / 2, 1e-3f);

  text->verticalOverflow = VerticalWrapMode::Truncate;
  text->SetText("a\nb\nc\nd\ne\nf\ng\nh");
  text->Layout(lines);
  EXPECT_EQ(lines.size(), static_cast<size_t>(200 / text->LineHeight()));
}

TEST(Sprites, EveryNamedSpriteIsBuiltOnceWithSomethingDrawn) {
  for (const std::string& name : Sprites::Names()) {
    const Sprite* s = Sprites::Get(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_EQ(Sprites::Get(name), s);
    int opaque = 0, clear = 0;
    for (size_t i = 3; i < s->Pixels().size(); i += 4) (s->Pixels()[i] > 128 ? opaque : clear)++;
    EXPECT_GT(opaque, 0) << name;
    if (name != "white") {
      EXPECT_GT(clear, 0) << name;
    }
  }
  EXPECT_EQ(Sprites::Get("no such sprite"), nullptr);
  const Sprite* circle = Sprites::Get("circle");
  EXPECT_GT(circle->AlphaAt({0.5f, 0.5f}), 0.9f);
  EXPECT_LT(circle->AlphaAt({0.01f, 0.01f}), 0.1f);
}

}  // namespace

namespace {

class WorldCanvas : public UITest::UIWorld {};

TEST_F(WorldCanvas, BarAboveACharacterIsPlacedAndHitThroughTheMainCamera) {
  GameObject* cam = GameObject::Create("Camera");
  cam->AddComponent<Camera>();  // at the origin, looking along +z
  GameObject* root = GameObject::Create("Bar", true);
  Canvas* c = root->AddComponent<Canvas>();
  c->renderMode = RenderMode::WorldSpace;
  RectTransform* r = root->GetRectTransform();
  r->SetSizeDelta({100, 20});
  r->SetPosition({0, 0, 10});
  r->SetLocalScale({0.01f, 0.01f, 0.01f});  // 1 m × 0.2 m
  GameObject* fill = ImageRect("Fill", {0, 0}, {100, 20}, root);
  Step();
  Vec2 centre;
  ASSERT_TRUE(GetScreenCenter(*fill->GetRectTransform(), centre));
  EXPECT_NEAR(centre.x, 960, 0.5f);
  EXPECT_NEAR(centre.y, 540, 0.5f);
  Vec2 corners[4];
  ASSERT_TRUE(GetScreenCorners(*fill->GetRectTransform(), corners));
  EXPECT_LT(corners[0].x, corners[2].x);  // left stays left
  EXPECT_GT(corners[0].y, corners[2].y);  // and bottom lower on the screen
  EXPECT_EQ(EventSystem::Current()->Raycast(centre), fill);
  r->SetPosition({0, 0, -10});  // behind the camera: not on screen
  EXPECT_FALSE(GetScreenCenter(*fill->GetRectTransform(), centre));
}

}  // namespace
