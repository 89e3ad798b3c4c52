// The interface kit: every piece of art exists and has ink, buttons keep the touch size and show
// their key only to keyboard players, and a button's key presses it like a click, but not with the
// press that showed it.
#include "content/interface/interface_kit.h"

#include "content/weapons/weapon_catalogue.h"
#include "core/ui/base_button.h"
#include "input/input_mode.h"
#include "platform/core/game_object.h"
#include "platform/core/rect_transform.h"
#include "platform/input/input.h"
#include "platform/tween/tween.h"
#include "platform/ui/event_system.h"
#include "platform/ui/sprite.h"
#include "platform/window/screen.h"
#include "testkit/headless_world.h"

#include <gtest/gtest.h>

namespace {

using namespace Content::Interface;

// Pixels are four bytes each with alpha last, so the walk starts at byte 3 and steps by 4. A pixel
// counts as ink above alpha 200; a sprite with nothing but faint, translucent pixels fails, as
// does an empty pixel buffer.
bool HasInk(const Engine::Sprite& s) {
  const auto& px = s.Pixels();
  for (size_t i = 3; i < px.size(); i += 4)
    if (px[i] > 200) return true;
  return false;
}

TEST(InterfaceArt, EveryKitSpriteAndAllNineWeaponSilhouettesAreDrawn) {
  // The lookups below go by name and need the sprites registered first.
  RegisterSprites();
  for (const char* name :
       {Art::Frame,      Art::FrameEdge, Art::Button,    Art::ButtonEdge,     Art::Chip,
        Art::Vignette,   Art::RadarDisc, Art::RadarCone, Art::RadarPlayer,    Art::BlipSoldier,
        Art::BlipZombie, Art::HitArrow,  Art::Crosshair, Art::CrosshairEnemy, Art::Skull,
        Art::Home,       Art::Replay,    Art::Next,      Art::Resume,         Art::Cash,
        Art::Energy,     Art::Star,      Art::Medkit,    Art::Grenade}) {
    const Engine::Sprite* s = Engine::Sprites::Get(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_TRUE(HasInk(*s)) << name;
  }
  for (const Content::WeaponStats& w : Content::WeaponCatalogue()) {
    const Engine::Sprite* s = Engine::Sprites::Get(WeaponSilhouette(w.tag));
    ASSERT_NE(s, nullptr) << w.tag;
    EXPECT_TRUE(HasInk(*s)) << w.tag;
    // The comparison is strict: a silhouette 50 high has to be at least 101 wide.
    EXPECT_GT(s->Size().x, s->Size().y * 2) << w.tag;  // side on, wide
  }
  EXPECT_EQ(WeaponSilhouette("Slingshot"), "");
  // A kit name cannot be taken a second time.
  EXPECT_FALSE(Engine::Sprites::Register(Art::Frame, [] { return nullptr; }));
}

class KitButtons : public Testkit::HeadlessTest {
 protected:
  KitButtons() {
    Engine::Screen::SetSize(1920, 1080);
    Engine::Tweens::Install(world.Runtime());
    Engine::EventSystem::Install(world.Runtime());
  }
  // Key state and touch mode are static and outlive the world. Without this a test could start
  // with Escape still held or with touch mode left on by the test before it.
  ~KitButtons() override {
    Engine::Input::Reset();
    Gunward::InputMode::SetTouch(false);
  }
};

TEST_F(KitButtons, AButtonIsAtLeastTheTouchSizeAndShowsItsKeyOnlyToKeyboardPlayers) {
  Engine::GameObject* canvas = CreateCanvas("Canvas", 0);
  Gunward::InputMode::SetTouch(false);
  auto* keyed = TextButton(*canvas, "Keyed", {0.5f, 0.5f}, {0, 200}, {400, 90}, "RESUME", Art::Resume,
                           ButtonStyle::Primary, "Esc");
  // Touch mode changes between the two constructions and stays on for the checks, so the first
  // button still having its key label shows that the choice is made when a button is built, not
  // when it is shown.
  Gunward::InputMode::SetTouch(true);
  auto* touch = TextButton(*canvas, "Touch", {0.5f, 0.5f}, {0, -200}, {400, 90}, "RESUME", Art::Resume,
                           ButtonStyle::Primary, "Esc");
  canvas->SetActive(true);
  EXPECT_GE(keyed->GetGameObject().GetRectTransform()->Size().y, MinTouch);
  EXPECT_NE(keyed->GetGameObject().GetTransform().Find("Look/Key"), nullptr);
  EXPECT_EQ(touch->GetGameObject().GetTransform().Find("Look/Key"), nullptr);
}

TEST_F(KitButtons, AKeyPressesItsButtonButNotInTheFrameTheButtonAppeared) {
  Engine::GameObject* canvas = CreateCanvas("Canvas", 0);
  auto* button = TextButton(*canvas, "Resume", {0.5f, 0.5f}, {0, 0}, {400, MinTouch}, "RESUME", nullptr,
                            ButtonStyle::Primary, "Esc");
  int clicks = 0;
  button->onClick.AddListener([&clicks] { ++clicks; });
  // The key is assigned before the canvas is activated below, so the shortcut already knows its
  // key in the first frame the button is visible.
  button->GetGameObject().AddComponent<KeyShortcut>()->keyCode = Engine::KeyCode::Escape;
  world.Step();
  // The key that opens the panel arrives in the frame the button is shown.
  Engine::Input::InjectKey(Engine::KeyCode::Escape, true);
  canvas->SetActive(true);
  world.Step();
  EXPECT_EQ(clicks, 0);
  // A click needs a new press. The key is released for one whole step first, since holding it on
  // from the opening frame would not count as pressing it again.
  Engine::Input::InjectKey(Engine::KeyCode::Escape, false);
  world.Step();
  Engine::Input::InjectKey(Engine::KeyCode::Escape, true);
  world.Step();
  EXPECT_EQ(clicks, 1);
  // Released once more so that the next injection is a real press; with the key still down, the
  // last check would pass even if a hidden button listened to its key.
  Engine::Input::InjectKey(Engine::KeyCode::Escape, false);
  world.Step();
  // Hidden, the button takes no key.
  canvas->SetActive(false);
  Engine::Input::InjectKey(Engine::KeyCode::Escape, true);
  world.Step();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
