// The menu's panels: a level start takes 5 energy once, the loading label never reaches 100, and
// coming back from a level opens the mission panel once.
#include "core/events.h"
#include "core/ui/canvas_element.h"
#include "menu/menu_helpers.h"
#include "menu/menu_panels.h"
#include "menu_fixture.h"
#include "platform/core/scene.h"
#include "platform/ui/slider.h"

#include <string>
#include <vector>

using namespace MenuTest;
using namespace Gunward::UI::Menu;

namespace {

// Runs the menu's panels against a two-scene build list, where the level takes many build steps so
// that a load can be watched in progress. MakePanels wires the location panel and the loading
// panel under one canvas; a press on OnPlay then takes the energy and starts the load, and the
// tests step frames while reading the label. The mission panel test needs no canvas and drives
// UI_Controller through the stored "InGame" flag.
class Panels : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    Engine::SceneManager::SetBuildList(
        {{"Menu", [](Engine::SceneBuild& b) { b.Do([] { Engine::GameObject::Create("Menu"); }); }},
         {"Level", [](Engine::SceneBuild& b) {
            for (int i = 0; i < 30; ++i) b.Do([] {});  // a level that takes half a second to build
            b.Do([] { Engine::GameObject::Create("Level"); });
          }}});
    Engine::SceneManager::LoadScene(0);
  }
  void TearDown() override {
    // The handle gives null when MakePanels was not called or the canvas has already gone with its
    // scene. The step after Destroy lets the removal finish while the store is still open.
    if (Engine::GameObject* c = canvas_.Get()) Engine::Destroy(c);
    world.Step(1);
    MenuFixture::TearDown();
  }
  // The panels prepared by a canvas manager, as the menu scene does.
  void MakePanels() {
    // The canvas stays inactive until its children, their label and the canvas manager are in
    // place, and is switched on last. Activated earlier, it could start with parts missing.
    Engine::GameObject* canvas = Obj("Canvas", false);
    canvas_ = canvas;
    location_ = Obj("LocationChoose", true);
    location_->GetTransform().SetParent(&canvas->GetTransform(), false);
    location_->AddComponent<LocationChoose>();
    Engine::GameObject* d = Obj("Downloading", true);
    d->GetTransform().SetParent(&canvas->GetTransform(), false);
    loading_ = d->AddComponent<Downloading>();
    loading_->progressText = d->AddComponent<Engine::Text>();
    canvas->AddComponent<Norvik::UI::CanvasManager>();
    canvas->SetActive(true);
    world.Step(1);
  }
  LocationChoose* Location() { return location_->GetComponent<LocationChoose>(); }
  Engine::Handle<Engine::GameObject> canvas_;
  Engine::GameObject* location_ = nullptr;
  Downloading* loading_ = nullptr;
};

}  // namespace

TEST_F(Panels, ExactlyFiveEnergyStartsTheLevelOnceAndFourShowsTheNotice) {
  MainMenuManager* m = MakeManager();
  MakePanels();
  SetInt("energy", 4);
  Location()->OnPlay();
  EXPECT_EQ(Shortfall(m), MainMenuManager::NeedEnergy);
  EXPECT_EQ(Int("energy"), 4);
  EXPECT_FALSE(Engine::SceneManager::IsLoading());
  CloseShortfall(m);

  SetInt("energy", 5);
  Location()->OnPlay();
  EXPECT_EQ(Int("energy"), 0);
  // Refilled well above the price, so a second charge could not hide behind an empty balance: it
  // would leave 45.
  SetInt("energy", 50);
  Location()->OnPlay();  // a second press while the level loads
  world.Step(3);
  Location()->OnPlay();
  EXPECT_EQ(Int("energy"), 50);
  // The label runs while the level loads and never reaches 100.
  bool sawHundred = false;
  int frames = 0;
  // The cap of 600 frames ends the loop if the level never becomes active; the scene name check
  // below then fails instead of the test hanging.
  while (Engine::SceneManager::GetActiveScene()->Name() != "Level" && frames++ < 600) {
    world.Step(1);
    // The raw loading_ pointer belongs to an object under the canvas, so it is read only while the
    // canvas handle still resolves.
    if (canvas_.Get() && loading_->progressText.Get()->GetText() == "100%") sawHundred = true;
  }
  EXPECT_FALSE(sawHundred);
  EXPECT_EQ(Engine::SceneManager::GetActiveScene()->Name(), "Level");
}

TEST_F(Panels, ASlowLoadStopsTheLabelBelowOneHundred) {
  MakePanels();
  world.SetFrameTime(0.3f);
  world.Step(1);
  SetInt("energy", 5);
  Location()->OnPlay();
  // The first label is taken right after the press, before a frame has run. Frames of 0.3 seconds
  // then add 30 points each, giving 30, 60 and 90; a fourth step would make 120, so the label
  // stays at 90.
  std::vector<std::string> labels{loading_->progressText.Get()->GetText()};
  for (int i = 0; i < 6; ++i) {
    world.Step(1);
    labels.push_back(loading_->progressText.Get()->GetText());
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"0%", "30%", "60%", "90%", "90%", "90%", "90%"}));
  world.SetFrameTime(1.0f / 60.0f);
}

TEST_F(Panels, BackFromALevelTheMissionPanelOpensOnceThenTheMainPanel) {
  // Plays one arrival in the menu: a new controller with both panels hidden, one frame, then the
  // result. The flags are read before the controller is destroyed.
  auto start = [&] {
    auto* c = Obj("UI", true)->AddComponent<UI_Controller>();
    c->MissionPanel = Obj("Mission");
    c->MainMenuPanel = Obj("Main");
    world.Step(1);
    const bool mission = c->MissionPanel.Get()->ActiveSelf() && !c->MainMenuPanel.Get()->ActiveSelf();
    Engine::Destroy(&c->GetGameObject());
    return mission;
  };
  SetInt("InGame", 1);
  EXPECT_TRUE(start());
  // The first start puts the flag back to 0, which is why the second start shows the main panel.
  EXPECT_EQ(Int("InGame"), 0);
  EXPECT_FALSE(start());
}
