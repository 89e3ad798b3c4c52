// Panels: the timing of the show and hide hooks, showing and hiding cancelling each other, real time
// while paused, and the manager's set-up and tear-down of the panels of a screen.
#include "panel_fixture.h"

#include <gtest/gtest.h>

namespace {

using Engine::GameObject;
using Norvik::UI::CanvasManager;
using PanelTest::Panel;
using Seq = std::vector<std::string>;

class Panels : public PanelTest::PanelWorld {
 protected:
  Panel* MakePanel(const std::string& name, float showTime = 0, float hideTime = 0) {
    GameObject* g = Make(name);
    auto* p = g->AddComponent<Panel>();
    p->log = &log;
    p->showTime = showTime;
    p->hideTime = hideTime;
    return p;
  }
};

TEST_F(Panels, ShowFinishesOneFrameLaterAtShowTimeZeroAndInstantShowWithinTheCall) {
  Panel* p = MakePanel("P");
  p->GetGameObject().SetActive(false);
  InFrame([&] {
    p->Show();
    EXPECT_TRUE(p->GetGameObject().ActiveSelf());
    EXPECT_EQ(log, (Seq{"P:startShow"}));
  });
  EXPECT_EQ(log, (Seq{"P:startShow"}));
  world.Step();
  EXPECT_EQ(log, (Seq{"P:startShow", "P:finishShow"}));

  log.clear();
  p->InstantShow();
  EXPECT_EQ(log, (Seq{"P:startShow", "P:finishShow"}));
}

TEST_F(Panels, HideFinishesAfterHideTimeOfRealTimeAlsoWhilePaused) {
  Panel* p = MakePanel("P", 0, 0.5f);
  Engine::Time::SetTimeScale(0);
  InFrame([&] { p->Hide(); });
  EXPECT_EQ(log, (Seq{"P:startHide"}));
  EXPECT_TRUE(p->GetGameObject().ActiveSelf());  // still visible while hiding
  world.Step(20);                                // 1/3 s of real time
  EXPECT_EQ(log, (Seq{"P:startHide"}));
  world.Step(20);
  EXPECT_EQ(log, (Seq{"P:startHide", "P:finishHide"}));
  EXPECT_FALSE(p->GetGameObject().ActiveSelf());
  Engine::Time::SetTimeScale(1);
}

TEST_F(Panels, ShowDuringAPendingHideKeepsThePanelAndNeverFinishesTheHide) {
  Panel* p = MakePanel("P", 0.1f, 0.5f);
  InFrame([&] { p->Hide(); });
  world.Step(5);
  InFrame([&] { p->Show(); });
  world.Step(60);
  EXPECT_EQ(log, (Seq{"P:startHide", "P:startShow", "P:finishShow"}));
  EXPECT_TRUE(p->GetGameObject().ActiveSelf());
  EXPECT_FALSE(p->hideRoutine.IsRunning());

  // And a hide during a pending show cancels the show's finish.
  log.clear();
  InFrame([&] { p->Show(); });
  InFrame([&] { p->Hide(); });
  world.Step(60);
  EXPECT_EQ(log, (Seq{"P:startShow", "P:startHide", "P:finishHide"}));
  EXPECT_FALSE(p->GetGameObject().ActiveSelf());
}

TEST_F(Panels, HideOrInstantHideOfAHiddenPanelDoesNothing) {
  Panel* p = MakePanel("P");
  p->GetGameObject().SetActive(false);
  p->Hide();
  p->InstantHide();
  world.Step(3);
  EXPECT_TRUE(log.empty());
  p->InstantShow();
  log.clear();
  p->InstantHide();
  EXPECT_EQ(log, (Seq{"P:startHide", "P:finishHide"}));
  EXPECT_FALSE(p->GetGameObject().ActiveSelf());
}

TEST_F(Panels, ManagerSubscribesEveryPanelOnceAndStartsThemHidden) {
  GameObject* screen = Make("Screen");
  screen->SetActive(false);  // built inactive, as a scene would, then switched on
  auto* manager = screen->AddComponent<CanvasManager>();
  GameObject* a = Make("A", {10, 10}, screen);
  a->AddComponent<Panel>()->log = &log;
  GameObject* group = Make("Group", {10, 10}, screen);
  group->SetActive(false);
  GameObject* b = Make("B", {10, 10}, group);
  b->AddComponent<Panel>()->log = &log;
  GameObject* c = Make("C", {10, 10}, screen);
  c->SetActive(false);
  c->AddComponent<Panel>()->log = &log;

  screen->SetActive(true);
  // Each panel is created before it subscribes; B's inactive group keeps it from being created yet.
  EXPECT_EQ(log, (Seq{"A:awake", "A:subscribe", "B:subscribe", "C:awake", "C:subscribe"}));
  ASSERT_EQ(manager->canvasElements.size(), 3u);
  for (GameObject* g : {a, b, c}) EXPECT_FALSE(g->ActiveSelf()) << g->Name();

  log.clear();
  Engine::Destroy(screen);
  world.Step();
  EXPECT_EQ(log, (Seq{"A:unsubscribe", "B:unsubscribe", "C:unsubscribe"}));
}

TEST_F(Panels, APanelDestroyedBeforeItsManagerStillUnsubscribes) {
  GameObject* screen = Make("Screen");
  screen->SetActive(false);
  screen->AddComponent<CanvasManager>();
  GameObject* a = Make("A", {10, 10}, screen);
  a->AddComponent<Panel>()->log = &log;
  screen->SetActive(true);
  Engine::Destroy(a);
  world.Step();
  EXPECT_EQ(log, (Seq{"A:awake", "A:subscribe", "A:unsubscribe"}));
  log.clear();
  Engine::Destroy(screen);
  world.Step();
  EXPECT_TRUE(log.empty());  // not twice
}

}  // namespace
