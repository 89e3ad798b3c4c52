// The monkey on scenes built for it: a button that breaks a stored key, a panel that hides every
// way on, a panel with no way home, and a harmless home screen it must play through the same way
// twice for one seed, with the mouse and with fingers.
#include "monkey/monkey.h"

#include "platform/core/game_object.h"
#include "platform/core/rect_transform.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/store/store.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/window/screen.h"
#include "testkit/headless_world.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Engine::GameObject;

// Lets the monkey play small scenes whose faults are known, and checks that it reports them. Rect
// and AddButton place centred panels and buttons, and MonkeyWorld::Build puts them into a "Home"
// scene with a test's own additions. Play then runs the monkey, which advances the world through a
// callback and writes its log to a string. The tests look for the expected words in the violation,
// the last action and the log, or compare the logs of whole runs.
GameObject* Rect(const std::string& name, GameObject& parent, Engine::Vec2 position, Engine::Vec2 size) {
  GameObject* go = GameObject::Create(name, true);
  go->GetTransform().SetParent(&parent.GetTransform(), false);
  Engine::RectTransform* r = go->GetRectTransform();
  r->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  r->SetPivot({0.5f, 0.5f});
  r->SetSizeDelta(size);
  r->SetAnchoredPosition(position);
  return go;
}

// Buttons are 300 by 120 and carry an image. Without a handler no listener is added, so a press on
// "Play" or "Spin" changes nothing in the scene.
Engine::Button* AddButton(const std::string& name, GameObject& parent, Engine::Vec2 position,
                          std::function<void()> onClick = {}) {
  GameObject* go = Rect(name, parent, position, {300, 120});
  go->AddComponent<Engine::Image>();
  auto* b = go->AddComponent<Engine::Button>();
  if (onClick) b->onClick.AddListener(std::move(onClick));
  return b;
}

// The home scene: a canvas "Canvas" whose panel "Menu" holds "Play" (the main menu's mark) and
// whatever the test adds.
using Dressing = std::function<void(GameObject& canvas, GameObject& menu)>;

// Holds the world, the store's directory and the one scene of a test. Build must come before Play,
// because it installs the event system, opens the store and loads the scene the monkey presses on.
class MonkeyWorld : public ::testing::Test {
 protected:
  void Build(Dressing dressing) {
    Engine::Screen::SetSize(1920, 1080);
    Engine::EventSystem::Install(world.Runtime());
    Engine::Store::Open(store.Path());
    // The dressing is copied into both lambdas because they run when the scene is built and stay
    // in the build list after this function has returned.
    Engine::SceneManager::SetBuildList({{"Home", [dressing](Engine::SceneBuild& b) {
                                           b.Do([dressing] {
                                             GameObject* canvas = GameObject::Create("Canvas", true);
                                             canvas->AddComponent<Engine::Canvas>();
                                             GameObject* menu = Rect("Menu", *canvas, {0, 0}, {1920, 1080});
                                             AddButton("Play", *menu, {500, -300});
                                             dressing(*canvas, *menu);
                                           });
                                         }}});
    Engine::SceneManager::LoadScene(0);
    world.Step();
  }
  // The destructor body runs before the members are destroyed, so the store is closed while its
  // directory still exists. Input is reset so that no held button or finger reaches the next test.
  ~MonkeyWorld() override {
    Engine::Input::Reset();
    Engine::Store::Close();
  }

  Monkey::Result Play(Monkey::Config config, std::string* log = nullptr) {
    std::ostringstream out;
    // The callback advances one frame and always lets the run go on, so it is the monkey that ends
    // it, by its time limit or by a violation.
    Monkey::Player monkey(
        config,
        [this] {
          world.Step();
          return true;
        },
        out);
    const Monkey::Result r = monkey.Run();
    if (log) *log = out.str();
    return r;
  }

  Testkit::HeadlessWorld world;
  Testkit::TempDir store{"monkey"};
};

// The seed is fixed so that a run can be repeated, and the tests look for "seed=7" in the log.
// Time limits here are in seconds of the run, which the world's steps provide.
Monkey::Config Short(bool touch, double seconds = 40) {
  Monkey::Config c;
  c.seed = 7;
  c.seconds = seconds;
  c.touch = touch;
  c.stuckSeconds = 3;
  c.homeSeconds = 10;
  c.homeEvery = 8;
  return c;
}

// What the button "Break" does, and the words of the invariant it breaks.
struct Breakage {
  // Used only to label a failed expectation; the words searched for in the violation are in
  // message.
  const char* what;
  std::function<void()> effect;
  const char* message;
};

TEST_F(MonkeyWorld, APressThatBreaksAnInvariantStopsTheRunAfterThatPress) {
  // The button's handler looks through this pointer at each press, so one scene, built once,
  // serves every case: the loop only points it at the next breakage.
  const Breakage* current = nullptr;
  Build([&current](GameObject&, GameObject& menu) {
    AddButton("Break", menu, {-500, 0}, [&current] { current->effect(); });
  });
  const std::vector<Breakage> cases = {
      {"a negative balance", [] { Engine::Store::SetInt("cash", -40); }, "\"cash\" holds -40"},
      {"a key of the wrong kind", [] { Engine::Store::SetString("energy", "5"); },
       "\"energy\" is stored with another kind"},
      {"an unknown key", [] { Engine::Store::SetInt("cheat", 1); }, "key(s) the game's table does not know"},
      {"two claimable days",
       [] {
         Engine::Store::SetInt("DAY01", 1);
         Engine::Store::SetInt("DAY02", 1);
       },
       "2 calendar days are claimable"},
      {"a weapon carried but not owned", [] { Engine::Store::SetString("Weapon", "AWM"); },
       "\"AWM\" is not owned"},
      {"a frozen menu", [] { Engine::Time::SetTimeScale(0); }, "the main menu runs at time scale 0"},
  };
  for (bool touch : {false, true})
    for (const Breakage& c : cases) {
      // Undoes the breakage of the previous case. A bad key or a frozen clock left behind would be
      // there before the button is pressed, and the violation could not be tied to that press.
      Engine::Store::DeleteAll();
      Engine::Time::SetTimeScale(1);
      current = &c;
      std::string log;
      const Monkey::Result r = Play(Short(touch, 300), &log);
      EXPECT_NE(r.violation.find(c.message), std::string::npos) << c.what << ": " << r.violation;
      // The action must name the button by its full path, which shows that the check ran right
      // after the press that did the damage.
      EXPECT_NE(r.action.find("Canvas/Menu/Break"), std::string::npos) << c.what << ": " << r.action;
      EXPECT_NE(log.find("VIOLATION seed=7"), std::string::npos);
      EXPECT_NE(log.find(touch ? "touch down" : "mouse down 0"), std::string::npos)
          << "the action as drive lines";
      EXPECT_NE(Monkey::Player::Summary(r).find("violations=1"), std::string::npos);
    }
  // The last case leaves the time scale at 0, and it is set through a static call, so it is
  // restored for the tests that follow.
  Engine::Time::SetTimeScale(1);
}

TEST_F(MonkeyWorld, APanelThatHidesEveryWayOnIsAStuckScreen) {
  Build([](GameObject& canvas, GameObject& menu) {
    GameObject* cover = Rect("Cover", canvas, {0, 0}, {1920, 1080});
    // The cover is visible but takes no presses, so with the menu hidden the screen has nothing
    // left for the monkey to act on.
    cover->AddComponent<Engine::Image>()->raycastTarget = false;
    cover->SetActive(false);
    // Opening the cover takes the menu away and offers nothing in its place.
    AddButton("Open", menu, {-500, 0}, [cover, &menu] {
      cover->SetActive(true);
      menu.SetActive(false);
    });
  });
  // Three seconds without anything to press count as stuck; the 300-second run leaves ample time
  // for the monkey to pick "Open" first.
  const Monkey::Result r = Play(Short(false, 300));
  EXPECT_NE(r.violation.find("offered nothing to press"), std::string::npos) << r.violation;
}

TEST_F(MonkeyWorld, APanelWithNoWayBackToTheMenuFailsTheTripHome) {
  Build([](GameObject& canvas, GameObject& menu) {
    GameObject* trap = Rect("Trap", canvas, {0, 0}, {1920, 1080});
    // The trap fills the screen and the menu stays active under it. There is still a button to
    // press, so this is not the stuck case: the failure has to come from the trip home.
    trap->AddComponent<Engine::Image>();
    AddButton("Spin", *trap, {0, 0});  // something to press, but nothing leads out
    trap->SetActive(false);
    AddButton("Enter", menu, {-500, 0}, [trap] { trap->SetActive(true); });
  });
  const Monkey::Result r = Play(Short(true, 300));
  EXPECT_NE(r.violation.find("no way back to the main menu"), std::string::npos) << r.violation;
  EXPECT_NE(r.violation.find("Canvas/Trap"), std::string::npos) << r.violation;
}

TEST_F(MonkeyWorld, ASeedPlaysTheSameRunAndAnotherSeedAnother) {
  int presses = 0;
  Build([&presses](GameObject& canvas, GameObject& menu) {
    // The page reaches 600 units to either side and 400 up and down, so the centres of "Play" and
    // "Open" lie within its area. "Close", at 200 below the centre, is the way back.
    GameObject* page = Rect("Page", canvas, {0, 0}, {1200, 800});
    page->AddComponent<Engine::Image>();
    page->SetActive(false);
    AddButton("Close", *page, {0, -200}, [page] { page->SetActive(false); });
    AddButton("Open", menu, {-500, 0}, [page, &presses] {
      page->SetActive(true);
      ++presses;
    });
  });
  for (bool touch : {false, true}) {
    std::string first, second, other;
    Monkey::Config c = Short(touch, 60);
    const Monkey::Result a = Play(c, &first);
    const Monkey::Result b = Play(c, &second);
    // Only the seed changes, so a difference between the logs comes from the monkey's choices and
    // not from another setting.
    c.seed = 8;
    Play(c, &other);
    EXPECT_EQ(a.violation, "");
    // Compares the full logs, so one differing press or moment anywhere in the run fails the test.
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
    EXPECT_GT(a.actions, 50);
    EXPECT_GE(a.screens, 2) << "the menu and the page";
    EXPECT_EQ(a.actions, b.actions);
  }
  // Counts over the runs of both input kinds and shows that presses reached the button's handler
  // and were not merely logged.
  EXPECT_GT(presses, 0);
}

}  // namespace
