// Drawing through the 2D renderer into an offscreen frame: images land where the layout puts them,
// in their colour, sliced and filled images cover what they should, sibling order decides what is on
// top, and text leaves glyph pixels inside its rectangle.
#include "ui_fixture.h"

#include "platform/render/render.h"
#include "platform/ui/sprite.h"
#include "platform/window/screen.h"

#include <string>

using namespace Engine;

namespace {

class Drawing : public UITest::UIWorld {
 protected:
  Drawing() {
    Engine::Screen::SetSize(640, 360);
    canvas->referenceResolution = {640, 360};
    Render::Install(world.Runtime());
  }
  ~Drawing() override { Render::Uninstall(world.Runtime()); }

  // Draws a frame; false (and the test skipped) when no GL context can be made on this machine.
  bool Frame() {
    Step();
    std::string error;
    if (!Render::ReadFrame(pixels, width, height, &error)) {
      reason = error;
      return false;
    }
    return true;
  }
  // The pixel at logical screen coordinates (top-left origin).
  Color At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f, 1};
  }
  static bool Near(Color a, Color b) {
    return std::abs(a.r - b.r) < 0.05f && std::abs(a.g - b.g) < 0.05f && std::abs(a.b - b.b) < 0.05f;
  }

  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
  std::string reason;
};

TEST_F(Drawing, ImagesAndTextAppearWhereTheLayoutPutsThem) {
  // Screen centre is (320, 180); canvas units are pixels at this reference resolution.
  GameObject* red = ImageRect("Red", {-200, 100}, {80, 60});
  red->GetComponent<Image>()->color = Color::Red();
  GameObject* green = ImageRect("Green", {-170, 100}, {40, 40});  // a later sibling: on top
  green->GetComponent<Image>()->color = Color::Green();

  GameObject* bar = ImageRect("Bar", {0, 100}, {200, 20});
  Image* fill = bar->GetComponent<Image>();
  fill->color = Color::Blue();
  fill->type = ImageType::Filled;
  fill->fillMethod = FillMethod::Horizontal;
  fill->SetFillAmount(0.25f);

  GameObject* panel = ImageRect("Panel", {200, 100}, {160, 100});
  Image* sliced = panel->GetComponent<Image>();
  sliced->sprite = Sprites::Get("rounded");
  sliced->type = ImageType::Sliced;
  sliced->color = Color::Yellow();

  GameObject* label = Rect("Label", {0, -100}, {400, 60});
  Text* text = label->AddComponent<Text>();
  text->fontSize = 40;
  text->alignment = TextAnchor::MiddleCenter;
  text->SetText("GUNWARD");

  if (!Frame()) GTEST_SKIP() << "no GL context: " << reason;
  ASSERT_EQ(width, 640);
  ASSERT_EQ(height, 360);
  const Color background = At(5, 355);
  EXPECT_TRUE(Near(At(100, 80), Color::Red()));      // red's left part
  EXPECT_TRUE(Near(At(150, 80), Color::Green()));    // green covers red where they overlap
  EXPECT_TRUE(Near(At(230, 80), Color::Blue()));     // the first quarter of the bar
  EXPECT_TRUE(Near(At(300, 80), background));        // beyond the fill
  EXPECT_TRUE(Near(At(520, 80), Color::Yellow()));   // the sliced panel's middle
  EXPECT_TRUE(Near(At(597, 80), Color::Yellow()));   // near its right edge, inside the border
  EXPECT_FALSE(Near(At(441, 31), Color::Yellow()));  // the rounded corner is cut away
  int lit = 0;
  for (int y = 250; y < 310; ++y)
    for (int x = 120; x < 520; ++x) lit += At(x, y).r > 0.8f && At(x, y).g > 0.8f;
  EXPECT_GT(lit, 200);  // glyph pixels of the white text
  int litOutside = 0;
  for (int y = 320; y < 360; ++y)
    for (int x = 0; x < 640; ++x) litOutside += At(x, y).r > 0.8f && At(x, y).g > 0.8f;
  EXPECT_EQ(litOutside, 0);
}

}  // namespace
