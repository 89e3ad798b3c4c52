// Canvas scaling at other screen sizes, screen-to-rectangle conversion, text layout and the
// generated sprites.
#include "ui_fixture.h"

#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/render2d.h"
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

// A scene's texts have their atlases packed as it is activated, hidden ones too, so the frame that
// first shows one packs nothing.
TEST_F(CanvasLayout, ASceneLoadPacksTheAtlasesOfItsTextsHiddenOrNot) {
  GameObject* label = nullptr;
  SceneManager::SetBuildList({{"Panels", [&label](SceneBuild& build) {
                                 build.Do([&label] {
                                   GameObject* c = GameObject::Create("Canvas", true);
                                   c->AddComponent<Canvas>();
                                   label = GameObject::Create("Label", true);
                                   label->GetTransform().SetParent(&c->GetTransform(), false);
                                   auto* text = label->AddComponent<Text>();
                                   text->fontSize = 67;  // a size step nothing else here uses
                                   text->SetText("Later");
                                   label->SetActive(false);
                                 });
                               }}});
  const int before = Render2D::FontAtlasCount();
  SceneManager::LoadScene(0);
  const int afterLoad = Render2D::FontAtlasCount();
  EXPECT_EQ(afterLoad, before + 1);
  ASSERT_NE(label, nullptr);
  label->SetActive(true);
  std::vector<Text::Line> lines;
  label->GetComponent<Text>()->Layout(lines);
  world.Step();
  EXPECT_EQ(Render2D::FontAtlasCount(), afterLoad);
}

// Painting skips the blocks wholly inside or outside a shape; every pixel must still come out as
// asking the shape at each pixel gives, for every kind of shape (the gear's teeth jump, the
// scaled and rotated ones bend the distance) and for sizes not a multiple of the block.
TEST(Sprites, RasterisingByBlocksMatchesThePixelByPixelMask) {
  using namespace Shapes;
  auto reference = [](const Sdf& f, int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255);
    const float pixel = 2.0f / static_cast<float>(std::max(w, h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Vec2 p{(static_cast<float>(x) + 0.5f) * pixel - pixel * static_cast<float>(w) * 0.5f,
                     pixel * static_cast<float>(h) * 0.5f - (static_cast<float>(y) + 0.5f) * pixel};
        px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + 3] =
            static_cast<uint8_t>(std::lround(std::clamp(0.5f - f(p) / pixel, 0.0f, 1.0f) * 255));
      }
    return px;
  };
  const std::vector<std::pair<const char*, Sdf>> shapes = {
      {"circle", Circle({0.1f, -0.2f}, 0.5f)},
      {"rounded box", Box({0, 0}, {0.7f, 0.3f}, 0.1f)},
      {"polygon", Polygon({{-0.9f, -0.5f}, {0.8f, -0.2f}, {0.1f, 0.9f}})},
      {"star", Star(0.9f, 0.4f, 5)},
      {"gear", Gear()},
      {"arc", Arc(0.6f, 0.08f, 30, 250)},
      {"subtract", Subtract(Box({0, 0}, {0.8f, 0.8f}), Circle({0.3f, 0.3f}, 0.4f))},
      {"outline", Outline(Circle({0, 0}, 0.6f), 0.05f)},
      {"rotated scaled", Rotated(Scaled(Box({0, 0}, {0.5f, 0.2f}), {1.6f, 0.5f}), 33)},
      {"thin segments",
       Union({Segment({-0.9f, 0}, {0.9f, 0.1f}, 0.01f), Segment({0, -0.9f}, {0.1f, 0.9f}, 0.02f)})},
  };
  for (const auto& [name, shape] : shapes)
    for (auto [w, h] : {std::pair{128, 128}, std::pair{83, 37}, std::pair{320, 128}}) {
      const std::vector<uint8_t> got = Rasterise(shape, w, h), want = reference(shape, w, h);
      ASSERT_EQ(got.size(), want.size());
      int wrong = 0;
      for (size_t i = 3; i < got.size(); i += 4) wrong += got[i] != want[i];
      EXPECT_EQ(wrong, 0) << name << " at " << w << " x " << h;
    }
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
