// The name editor and welcome gift, the rate prompt's counter, sharing and the outside links.
#include "core/ui/base_button.h"
#include "menu/name_editor.h"
#include "menu/rater.h"
#include "menu/share_network.h"
#include "menu_fixture.h"
#include "platform/core/log.h"
#include "platform/ui/input_field.h"

#include <vector>

using namespace MenuTest;

namespace {

// Covers what a player sees around their profile: the name and welcome gift, the rate prompt, and
// links and sharing. MakeEditor builds a name editor with its panels, button and labels and steps
// one frame, after which tests type into field_ and step again to let the editor react. The rate
// and link tests build their own objects. Payments and counters are checked in the store, since
// they have to outlast the component that wrote them.
class Profile : public MenuFixture {
 protected:
  NameEditor* MakeEditor() {
    Engine::GameObject* g = Engine::GameObject::Create("NameEditor", true);
    auto* e = g->AddComponent<NameEditor>();
    field_ = Obj("InputField", true)->AddComponent<Engine::InputField>();
    Engine::GameObject* done = Obj("Done", true);
    done->AddComponent<Engine::Image>();
    e->Done = done->AddComponent<Norvik::UI::ButtonScale>();
    e->WelcomePanel = Obj("WelcomePanel");
    e->NamePanel = Obj("NamePanel", true);
    e->StartPanel = Obj("StartPanel");
    e->Particels = {Obj("Gift")};
    e->WelcomePlayer = Label("WelcomePlayer");
    e->PlayerNameMenu = Label("PlayerNameMenu");
    world.Step(1);
    return e;
  }
  Engine::InputField* field_ = nullptr;
};

}  // namespace

TEST(Names, AreCutByCharacterNeverInsideOneAndLoseControlCharacters) {
  // Ten characters are kept, counting the space. The result is 12 bytes long in UTF-8, because two
  // of its letters take two bytes each.
  EXPECT_EQ(NameEditor::CleanName("Zoë Łukasiewicz"), "Zoë Łukasi");
  EXPECT_EQ(NameEditor::CharacterCount(NameEditor::CleanName("ÄÖÜßäöüéèêëç")), 10);
  EXPECT_EQ(NameEditor::CleanName("ЖЖЖЖЖЖЖЖЖЖЖЖ"), "ЖЖЖЖЖЖЖЖЖЖ");
  // Outer blanks, line breaks and the tab go, while percent signs and braces stay as ordinary
  // characters of the name.
  EXPECT_EQ(NameEditor::CleanName("  %s%n\n{}\t "), "%s%n{}");
  // Only the escape character itself is dropped; the printable rest of the colour sequence stays.
  EXPECT_EQ(NameEditor::CleanName("\x1b[31mRed"), "[31mRed");
  EXPECT_EQ(NameEditor::CleanName("   "), "");
}

TEST_F(Profile, AFreshStartForcesSoundOnAndShowsTheWelcome) {
  EXPECT_EQ(Int("SOUND"), 0);
  NameEditor* e = MakeEditor();
  EXPECT_EQ(Int("SOUND"), 1);
  EXPECT_EQ(Int("MUSIC"), 1);
  EXPECT_TRUE(e->WelcomePanel.Get()->ActiveSelf());
  EXPECT_EQ(field_->characterLimit, 10);
  EXPECT_EQ(e->PlayerNameMenu.Get()->GetText(), "none");
}

TEST_F(Profile, ANameNeedsThreeCharactersAndIsSavedAsTyped) {
  NameEditor* e = MakeEditor();
  // Two characters but three bytes in UTF-8, so a check that counted bytes would wrongly accept
  // it.
  field_->SetText("Zé");
  world.Step(1);
  EXPECT_FALSE(e->Done.Get()->IsInteractable());
  // Called directly, past the disabled button, to show that saving checks the length itself.
  e->savePlayerName();
  EXPECT_FALSE(Engine::Store::HasKey("name"));
  field_->SetText("Zoë");
  world.Step(1);
  EXPECT_TRUE(e->Done.Get()->IsInteractable());
  e->savePlayerName();
  EXPECT_EQ(Engine::Store::GetString("name"), "Zoë");
  EXPECT_EQ(e->WelcomePlayer.Get()->GetText(), "Welcome Zoë");
  EXPECT_FALSE(e->NamePanel.Get()->ActiveSelf());
  EXPECT_TRUE(e->StartPanel.Get()->ActiveSelf());
  world.Step(1);
  EXPECT_EQ(e->PlayerNameMenu.Get()->GetText(), "Zoë");
}

TEST_F(Profile, TheWelcomeGiftIsPaidOnceHoweverOftenItIsCollected) {
  NameEditor* e = MakeEditor();
  // Collects three times: at the start, again half a second later, and once more after a further
  // four seconds. The sums below must match a single payment; a second one would make 600 cash.
  e->CollectAll();
  world.Step(30);
  e->CollectAll();
  world.Step(4 * 60);
  e->CollectAll();
  world.Step(4 * 60);
  EXPECT_EQ(Int("welcomes"), 1);
  EXPECT_EQ(Int("cash"), 300);
  EXPECT_EQ(Int("gold"), 75);
  EXPECT_EQ(Int("energy"), 100);
  EXPECT_EQ(Int("grenades"), 3);
  EXPECT_EQ(Int("healthkits"), 2);
  EXPECT_EQ(Int("totalweaponsbuy"), 1);
  EXPECT_EQ(Int("playerlevels"), 1);
  EXPECT_FALSE(e->WelcomePanel.Get()->ActiveSelf());
  // A later run does not pay it again either.
  NameEditor::welcome = 0;
  // The static counter is back at 0 and the first editor is removed, but the store is kept, so the
  // new editor has to learn from stored values that the gift was paid.
  Engine::Destroy(&e->GetGameObject());
  world.Step(1);
  NameEditor* again = MakeEditor();
  again->CollectAll();
  world.Step(4 * 60);
  EXPECT_EQ(Int("cash"), 300);
}

TEST_F(Profile, TheRatePromptShowsFromTheThirdStartUntilAnswered) {
  Engine::GameObject* canvas = Obj("Canvas", true);
  Engine::GameObject* prompt = Obj("RateUs", true);
  prompt->GetTransform().SetParent(&canvas->GetTransform(), false);
  // Stands for one start of the game. No prompt is handed to the Rater, so it has to find the
  // object in the scene; it is destroyed again so that the next start gets a new one.
  auto start = [&] {
    auto* r = Obj("Rater", true)->AddComponent<Rater>();
    world.Step(1);
    Engine::Destroy(&r->GetGameObject());
  };
  std::vector<bool> shown;
  for (int i = 0; i < 4; ++i) {
    start();
    shown.push_back(prompt->ActiveSelf());
    world.Step(1);
  }
  EXPECT_EQ(shown, (std::vector<bool>{false, false, true, true}));
  // A plain local object is enough to press the answers. With the reminder set to 10, the next
  // nine starts stay quiet and the tenth shows the prompt again.
  Rater answer;
  answer.remindLaterLaunchCount = 10;
  answer.btnRatingRemindMeLater();
  for (int i = 0; i < 9; ++i) {
    start();
    EXPECT_FALSE(prompt->ActiveSelf()) << i;
    world.Step(1);
  }
  start();
  EXPECT_TRUE(prompt->ActiveSelf());
  answer.BelowStarPress();
  EXPECT_EQ(Engine::Store::GetString("CountRate"), "10000000");
}

TEST_F(Profile, AnUnreadableRateCounterStartsAgainWithALogLine) {
  Engine::Store::SetString("FirstRater", "no");
  Engine::Store::SetString("CountRate", "ten");
  // The capture has to exist before the call, since the warning is logged while canShowRateIt
  // reads the counters.
  Engine::LogCapture capture;
  Rater r;
  EXPECT_FALSE(r.canShowRateIt());
  EXPECT_EQ(Engine::Store::GetString("CountRate"), "2");
  EXPECT_TRUE(capture.Contains(Engine::LogLevel::Warning, "not a number"));
}

TEST_F(Profile, WithoutInternetLinksAndSharingShowTheNoticeAndOpenNothing) {
  MainMenuManager* m = MakeManager();
  std::vector<std::string> opened;
  Engine::Device::SetLinkOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  auto* share = Obj("Share", true)->AddComponent<ShareNetwork>();
  Engine::Device::SetReachabilityOverride(0);
  m->RateUsLink();
  share->ShareGame();
  EXPECT_TRUE(m->NoInternetInfo.Get()->ActiveSelf());
  EXPECT_TRUE(opened.empty());
  // Just over three seconds, by which time the notice must have hidden itself.
  world.Step(int(3.1f * 60));
  EXPECT_FALSE(m->NoInternetInfo.Get()->ActiveSelf());

  Engine::Device::SetReachabilityOverride(1);
  m->RateUsLink();
  // Three calls follow the return of the connection, yet one link is opened: the file address is
  // refused, and sharing copies its link instead of opening it.
  m->PrivacyPolicyLinkUrl = "file:///etc/passwd";
  m->PrivecyPolicyLink();
  share->ShareGame();
  // The opener holds a reference to the local list, so it is taken out before the test ends.
  Engine::Device::SetLinkOpener({});
  EXPECT_EQ(opened, (std::vector<std::string>{m->RateUsLinkUrl}));
  EXPECT_EQ(Engine::Device::LastCopiedText(), share->link);
}
