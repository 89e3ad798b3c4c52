// The home scene's layout on a 16:9 screen, a 20:9 phone and a 4:3 tablet: on every panel the
// pressable rectangles stay on screen and apart, and each button's label, icon and key plate stay
// clear of its chamfered rim.
#include "content/interface/interface_kit.h"
#include "content/menu/menu_scene.h"
#include "core/auto_loader.h"
#include "core/ui/base_button.h"
#include "platform/audio/audio_system.h"
#include "platform/core/rect_transform.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/selectable.h"
#include "platform/window/screen.h"
#include "testkit/headless_world.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Engine::GameObject;

// A rectangle in screen pixels with x0 <= x1 and y0 <= y1, which the comparisons in the test rely
// on; the path only names the object in failure messages.
struct Box {
  float x0, y0, x1, y1;
  std::string path;
};

// Climbs from the object to its scene root, putting each parent's name in front, so the path reads
// from the root down.
std::string PathOf(const GameObject& g) {
  std::string p = g.Name();
  for (Engine::Transform* t = g.GetTransform().Parent(); t; t = t->Parent())
    p = t->GetGameObject().Name() + "/" + p;
  return p;
}

// Two opposite corners are enough for an unrotated rectangle, and min/max puts them in order
// whichever comes first. On false, out is left as it was.
bool BoxOf(const GameObject& g, Box& out) {
  const Engine::RectTransform* r = g.GetRectTransform();
  Engine::Vec2 c[4];
  if (!r || !Engine::GetScreenCorners(*r, c)) return false;
  out = {std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x),
         std::max(c[0].y, c[2].y), PathOf(g)};
  return true;
}

bool Pressable(const GameObject& g) {
  return g.GetComponent<Norvik::UI::BaseButton>() || g.GetComponent<Engine::Selectable>();
}

// Every pressable object active under root (a pressable object's own children are its parts).
void CollectPressable(GameObject& g, std::vector<GameObject*>& out) {
  // An inactive object hides its whole subtree, so the walk stops here without looking at the
  // children.
  if (!g.ActiveSelf()) return;
  if (Pressable(g)) {
    out.push_back(&g);
    return;
  }
  for (int i = 0; i < g.GetTransform().ChildCount(); ++i)
    CollectPressable(g.GetTransform().Child(i)->GetGameObject(), out);
}

class MenuLayout : public Testkit::HeadlessTest, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  // The screen size is set before the scene loads, and googletest supplies the parameter before it
  // constructs the fixture, so GetParam works here. The three steps at the end let the scene run
  // before anything is measured.
  MenuLayout() {
    Engine::Screen::SetSize(GetParam().first, GetParam().second);
    Engine::Store::Open(dir.Path());
    Engine::Input::Install(world.Runtime());
    Engine::Tweens::Install(world.Runtime());
    Engine::EventSystem::Install(world.Runtime());
    Engine::Audio::Install(world.Runtime(), true);
    Norvik::Core::AutoLoader::LoadAutoLoadableObjects();
    Engine::SceneManager::SetBuildList({{"MainMenu_UI", Content::BuildMainMenuScene}});
    Engine::SceneManager::LoadScene(0);
    world.Step(3);
  }
  ~MenuLayout() override {
    Engine::Input::Reset();
    Engine::Store::Close();
  }
  // Members are destroyed after the destructor's body, so the store is closed before its directory
  // object goes away.
  Testkit::TempDir dir;
};

TEST_P(MenuLayout, OnEveryPanelThePressableRectanglesAreOnScreenApartAndTheirContentClearsTheRim) {
  const float w = static_cast<float>(GetParam().first), h = static_cast<float>(GetParam().second);
  // Turns layout units into pixels by height alone: 1 on the panels 1080 high, 1536 / 1080 = about
  // 1.42 on the tablet.
  const float toScreen = h / 1080.0f;
  Engine::Transform* canvasT = nullptr;
  for (GameObject* root : Engine::SceneManager::GetActiveScene()->Roots())
    if (root && root->Name() == "Canvas") canvasT = &root->GetTransform();
  ASSERT_NE(canvasT, nullptr);
  std::vector<GameObject*> panels;
  for (int i = 0; i < canvasT->ChildCount(); ++i) panels.push_back(&canvasT->Child(i)->GetGameObject());
  GameObject* topBar = canvasT->Find("TopBar") ? &canvasT->Find("TopBar")->GetGameObject() : nullptr;
  int checked = 0;
  auto check = [&](GameObject& panel) {
    // Runs a frame after the caller has switched panels or pages, before any corners are read.
    world.Step(1);
    std::vector<GameObject*> pressable;
    CollectPressable(panel, pressable);
    // The menu and the weapon shop show the top bar with them.
    if (topBar && (panel.Name() == "Menu" || panel.Name() == "WeaponChoose"))
      CollectPressable(*topBar, pressable);
    std::vector<Box> boxes;
    for (GameObject* g : pressable) {
      Box b;
      if (!BoxOf(*g, b)) continue;
      boxes.push_back(b);
      EXPECT_TRUE(b.x0 >= -0.5f && b.y0 >= -0.5f && b.x1 <= w + 0.5f && b.y1 <= h + 0.5f)
          << b.path << " off screen";
      // A button's parts keep clear of its rim.
      if (Engine::Transform* look = g->GetTransform().Find("Look")) {
        for (const char* part : {"Icon", "Label", "Key"}) {
          Engine::Transform* t = look->Find(part);
          Box pb;
          // Icon, label and key are each optional: a missing or hidden one is skipped, not failed.
          if (!t || !t->GetGameObject().ActiveSelf() || !BoxOf(t->GetGameObject(), pb)) continue;
          const float inset = (Content::Interface::ButtonInset - 2) * toScreen;
          // The rim inset applies only to the left and right sides; above and below, the part need
          // only stay within the button, give or take half a pixel.
          EXPECT_TRUE(pb.x0 >= b.x0 + inset && pb.x1 <= b.x1 - inset && pb.y0 >= b.y0 - 0.5f &&
                      pb.y1 <= b.y1 + 0.5f)
              << pb.path << " reaches the rim of its button";
        }
      }
    }
    for (size_t a = 0; a < boxes.size(); ++a)
      for (size_t b = a + 1; b < boxes.size(); ++b) {
        const Box &p = boxes[a], &q = boxes[b];
        // One clear axis is enough. Half a pixel of overlap is forgiven: p ending at 100.4 passes
        // against q starting at 100, while p ending at 101 needs another side to be clear.
        const bool apart =
            p.x1 <= q.x0 + 0.5f || q.x1 <= p.x0 + 0.5f || p.y1 <= q.y0 + 0.5f || q.y1 <= p.y0 + 0.5f;
        EXPECT_TRUE(apart) << p.path << " overlaps " << q.path;
      }
    // Counts rectangles per check, not distinct buttons: the top bar's count again with each panel
    // that shows it.
    checked += static_cast<int>(boxes.size());
  };
  for (GameObject* panel : panels) {
    if (panel == topBar) continue;
    // Active states are saved before the panels are switched and put back at the end of the pass,
    // so each panel starts from the same scene.
    std::vector<bool> was;
    for (GameObject* p : panels) was.push_back(p->ActiveSelf());
    for (GameObject* p : panels) p->SetActive(p == panel || p == topBar);
    check(*panel);
    // The store's second page takes the place of the first.
    Engine::Transform* buyPage = panel->GetTransform().Find("Frame/BuyPage");
    Engine::Transform* freePage = panel->GetTransform().Find("Frame/FreePage");
    if (buyPage && freePage) {
      buyPage->GetGameObject().SetActive(false);
      freePage->GetGameObject().SetActive(true);
      check(*panel);
      freePage->GetGameObject().SetActive(false);
      buyPage->GetGameObject().SetActive(true);
    }
    for (size_t i = 0; i < panels.size(); ++i) panels[i]->SetActive(was[i]);
  }
  // With no rectangles found, every check above would pass without testing anything.
  EXPECT_GT(checked, 60);  // the walk reached the panels' buttons
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuLayout,
                         ::testing::Values(std::pair{1920, 1080}, std::pair{2400, 1080},
                                           std::pair{2048, 1536}));

}  // namespace
