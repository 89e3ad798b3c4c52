// The menu played through the drive protocol of the real program from a fresh store: the starting
// figures, the welcome gift and the name, every purchase at its price minus one and at its price,
// the calendar and the free spin with the clock set and moved, the paid spin, and the mission
// panel after a level.
#include "program.h"
#include "replies.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using E2E::Replies;

namespace {

// A script and its replies, read back in order.
class Script {
 public:
  Script& operator<<(const std::string& line) {
    text_ += line + "\n";
    return *this;
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

constexpr const char* Shortfall = "Canvas/ErrorPoints/Frame/Text";

}  // namespace

TEST(MenuDrive, AFreshPlayerBuysAtThePriceOnlyCollectsTheGiftOnceAndTheTimersFollowTheClock) {
  E2E::TempDir dir;
  Script s;
  s << "step 3"                                     // 1
    << "text Canvas/TopBar/Cash/Value"              // 2
    << "text Canvas/TopBar/Gold/Value"              // 3
    << "text Canvas/TopBar/Energy/Value"            // 4
    << "text Canvas/TopBar/Profile/Name"            // 5
    << "text Canvas/ProfilePanel/Frame/Stat/Value"  // 6 (the level row is first)
    << "active Canvas/WelcomePanel"                 // 7
    // The name, then the gift collected twice within its effect.
    << "click Canvas/WelcomePanel/Frame/NamePanel/InputField"  // 8
    << "type Zoë"                                              // 9
    << "step 2"                                                // 10
    << "click Canvas/WelcomePanel/Frame/NamePanel/Done"        // 11
    << "step 2"                                                // 12
    << "store get name text"                                   // 13
    << "click Canvas/WelcomePanel/Frame/StartPanel/Collect"    // 14
    << "step 30"                                               // 15
    << "click Canvas/WelcomePanel/Frame/StartPanel/Collect"    // 16
    << "step 240"                                              // 17
    << "store get cash int"                                    // 18
    << "store get gold int"                                    // 19
    << "store get energy int"                                  // 20
    << "active Canvas/WelcomePanel"                            // 21
    // The store's energy for cash at 199 and at 200.
    << "click Canvas/Menu/Shop"                              // 22
    << "store set cash int 199"                              // 23
    << "click Canvas/Store/Frame/BuyPage/EnergyForCash/Buy"  // 24
    << "text " + std::string(Shortfall)                      // 25
    << "store get energy int"                                // 26
    << "click Canvas/ErrorPoints/Frame/Ok"                   // 27
    << "store set cash int 200"                              // 28
    << "click Canvas/Store/Frame/BuyPage/EnergyForCash/Buy"  // 29
    << "store get cash int"                                  // 30
    << "store get energy int"                                // 31
    << "store set gold int 9"                                // 32
    << "click Canvas/Store/Frame/BuyPage/EnergyForGold/Buy"  // 33
    << "text " + std::string(Shortfall)                      // 34
    << "click Canvas/ErrorPoints/Frame/Ok"                   // 35
    << "click Canvas/Store/Frame/Close"                      // 36
    // The weapon shop: the AK47 at 4999 and 5000, its skin and its scope.
    << "click Canvas/Menu/Play"                      // 37
    << "step 2"                                      // 38
    << "click Canvas/WeaponChoose/AK47"              // 39
    << "store get Weapon text"                       // 40
    << "store set cash int 4999"                     // 41
    << "click Canvas/WeaponChoose/Info_AK47/Buy"     // 42
    << "text " + std::string(Shortfall)              // 43
    << "store get buyak int"                         // 44
    << "click Canvas/ErrorPoints/Frame/Ok"           // 45
    << "store set cash int 5000"                     // 46
    << "click Canvas/WeaponChoose/Info_AK47/Buy"     // 47
    << "store get cash int"                          // 48
    << "store get buyak int"                         // 49
    << "store get Weapon text"                       // 50
    << "store get totalweaponsbuy int"               // 51
    << "store set cash int 1500"                     // 52
    << "click Canvas/WeaponChoose/Info_AK47/Skin"    // 53
    << "store get cash int"                          // 54
    << "store get weaponskinsAk47 int"               // 55
    << "click Canvas/WeaponChoose/Info_AK47/Scope1"  // 56
    << "store get akscope int";                      // 57
  auto run = E2E::Run({"--headless", "--drive", "--offline", "--clock", "2026-06-01T12:00:00+00:00",
                       "--data-dir", dir.Path().string()},
                      s.Text());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  Replies r(run.out);
  r.Next();
  EXPECT_EQ(r.Next(), "0");
  EXPECT_EQ(r.Next(), "0");
  EXPECT_EQ(r.Next(), "0");
  EXPECT_EQ(r.Next(), "none");
  EXPECT_EQ(r.Next(), "0");
  EXPECT_EQ(r.Next(), "true");
  r.Skip(5);
  EXPECT_EQ(r.Next(), "Zoë");
  r.Skip(4);
  EXPECT_EQ(r.Next(), "300");
  EXPECT_EQ(r.Next(), "75");
  EXPECT_EQ(r.Next(), "100");
  EXPECT_EQ(r.Next(), "false");
  r.Skip(3);
  EXPECT_EQ(r.Next(), "opp's .! You need more cash");
  EXPECT_EQ(r.Next(), "100");
  r.Skip(3);
  EXPECT_EQ(r.Next(), "0");
  EXPECT_EQ(r.Next(), "200");
  r.Skip(2);
  EXPECT_EQ(r.Next(), "opp's .! You need more Gold");
  r.Skip(5);
  EXPECT_EQ(r.Next(), "MP5");  // an AK47 not owned is shown but not carried
  r.Skip(2);
  EXPECT_EQ(r.Next(), "opp's .! You need more cash");
  EXPECT_EQ(r.Next(), "0");
  r.Skip(3);
  EXPECT_EQ(r.Next(), "0");
  EXPECT_EQ(r.Next(), "1");
  EXPECT_EQ(r.Next(), "AK47");
  EXPECT_EQ(r.Next(), "2");
  r.Skip(2);
  EXPECT_EQ(r.Next(), "0");
  EXPECT_EQ(r.Next(), "1");
  r.Skip(1);
  EXPECT_EQ(r.Next(), "1");

  // A second session on the same store: the calendar day by day with the clock, the wheel's free
  // spin and its wait, the paid spin, the gift not paid again, and the mission panel after a level.
  Script t;
  t << "step 3"                               // 1
    << "store get DAY01 int"                  // 2
    << "click Canvas/Menu/Daily"              // 3
    << "click Canvas/Daily/Frame/Claim"       // 4
    << "store get cash int"                   // 5
    << "clock advance 86399"                  // 6
    << "load 0"                               // 7
    << "store get DAY02 int"                  // 8
    << "clock advance 1"                      // 9
    << "load 0"                               // 10
    << "store get DAY02 int"                  // 11
    << "clock advance -604800"                // 12
    << "load 0"                               // 13
    << "store get DAY03 int"                  // 14
    << "click Canvas/Menu/Spin"               // 15
    << "click Canvas/Spin/Frame/FreeSpin"     // 16
    << "step 2"                               // 17
    << "store get spin int"                   // 18
    << "text Canvas/Spin/Frame/Countdown"     // 19
    << "step 150"                             // 20
    << "active Canvas/Spin/Frame/RewardMain"  // 21
    << "clock advance 43199"                  // 22
    << "step 2"                               // 23
    << "store get spin int"                   // 24
    << "clock advance 1"                      // 25
    << "step 2"                               // 26
    << "store get spin int"                   // 27
    << "store set gold int 10"                // 28
    << "click Canvas/Spin/Frame/GoldSpin"     // 29
    << "click Canvas/Spin/Frame/GoldSpin"     // 30
    << "store get gold int"                   // 31
    << "store get welcomes int"               // 32
    << "active Canvas/WelcomePanel"           // 33
    << "store set InGame int 1"               // 34
    << "load 0"                               // 35
    << "active Canvas/LevelsPanel"            // 36
    << "store get InGame int"                 // 37
    << "load 0"                               // 38
    << "active Canvas/LevelsPanel"            // 39
    << "active Canvas/Menu";                  // 40
  auto second = E2E::Run({"--headless", "--drive", "--offline", "--clock", "2026-06-01T12:00:00+00:00",
                          "--data-dir", dir.Path().string()},
                         t.Text());
  ASSERT_EQ(second.exitCode, 0) << second.err;
  Replies q(second.out);
  q.Next();
  EXPECT_EQ(q.Next(), "1");
  q.Skip(2);
  EXPECT_EQ(q.Next(), "200");
  q.Skip(2);
  EXPECT_EQ(q.Next(), "0");  // a second short of a day
  q.Skip(2);
  EXPECT_EQ(q.Next(), "1");  // a day after the first start
  q.Skip(2);
  EXPECT_EQ(q.Next(), "0");  // the clock a week back opens nothing
  q.Skip(3);
  EXPECT_EQ(q.Next(), "0");
  EXPECT_EQ(q.Next(), "11:59:59");
  q.Skip(1);
  EXPECT_EQ(q.Next(), "true");
  q.Skip(2);
  EXPECT_EQ(q.Next(), "0");
  q.Skip(2);
  EXPECT_EQ(q.Next(), "1");
  q.Skip(3);
  EXPECT_EQ(q.Next(), "0");  // two presses inside the lock: one spin, 10 gold
  EXPECT_EQ(q.Next(), "1");
  EXPECT_EQ(q.Next(), "false");
  q.Skip(2);
  EXPECT_EQ(q.Next(), "true");
  EXPECT_EQ(q.Next(), "0");
  q.Skip(1);
  EXPECT_EQ(q.Next(), "false");
  EXPECT_EQ(q.Next(), "true");
}

// The play flow with the keyboard and the mouse: Enter on play, continue and missions, clicks on the
// weapon, its purchase, scope and skin and the level; the level starts holding the bought weapon,
// and Escape then home on the pause panel come back to the menu.
TEST(MenuDrive, FromTheMenuThroughTheShopIntoALevelWithTheBoughtWeaponAndBackHome) {
  E2E::TempDir dir;
  const std::string enter = "key down 13\nstep 1\nkey up 13\nstep 3\n";
  std::string s =
      "store set welcomes int 1\nstore set cash int 6500\nstore set energy int 5\n"
      "store set startstory1 int 1\nload 0\nstep 3\n";
  s += enter + "active Canvas/WeaponChoose\n";
  s += "click Canvas/WeaponChoose/AK47\nclick Canvas/WeaponChoose/Info_AK47/Buy\n"
       "click Canvas/WeaponChoose/Info_AK47/Scope1\nclick Canvas/WeaponChoose/Info_AK47/Skin\n";
  s += "store get Weapon text\nstore get akscope int\nstore get weaponskinsAk47 int\n";
  s += enter + "active Canvas/LocationChoose\n" + enter + "active Canvas/LevelsPanel\n";
  s += "click Canvas/LevelsPanel/Frame/Level01\nstore get energy int\nawait scene 1\nstep 30\nlevel\nget "
       "weapon.Tag\n";
  s += "key down 27\nstep 1\nkey up 27\nstep 30\nactive LevelPanels/Pause\nclick "
       "LevelPanels/Pause/Frame/Home\n"
       "await scene 0\nactive Canvas/Menu\n";
  const auto run = E2E::Run({"--headless", "--drive", "--offline", "--data-dir", dir.Path().string()}, s);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  Replies r(run.out);
  r.Skip(6 + 4);
  EXPECT_EQ(r.Next(), "true");  // Enter on play opened the shop
  r.Skip(4);
  EXPECT_EQ(r.Next(), "AK47");
  EXPECT_EQ(r.Next(), "1");
  EXPECT_EQ(r.Next(), "1");
  r.Skip(4);
  EXPECT_EQ(r.Next(), "true");
  r.Skip(4);
  EXPECT_EQ(r.Next(), "true");
  r.Skip(1);
  EXPECT_EQ(r.Next(), "0");  // the level took its 5 energy
  r.Skip(2);
  EXPECT_EQ(r.Next(), "1");
  EXPECT_EQ(r.Next(), "AK47");
  r.Skip(4);
  EXPECT_EQ(r.Next(), "true");
  r.Skip(2);
  EXPECT_EQ(r.Next(), "true");
}

// The settings panel stores what the player sets: automatic fire by its switch, and both touch-pad
// sensitivities by their sliders (a press at a slider's middle picks the middle of its 1-100 range);
// the stored values are read back on the next start of the program.
TEST(MenuDrive, TheSettingsPanelStoresAutomaticFireAndBothSensitivities) {
  E2E::TempDir dir;
  const std::string s =
      "store set welcomes int 1\nload 0\nstep 3\n"
      "store get AutoShot int\nstore get TouchS float\nstore get TouchAS float\n"
      "click Canvas/Menu/Settings\nstep 30\nactive Canvas/Settings\n"
      "click Canvas/Settings/Frame/AutoShoot\nclick Canvas/Settings/Frame/LookSensitivity\n"
      "click Canvas/Settings/Frame/AimSensitivity\nstep 2\n";
  const auto run = E2E::Run({"--headless", "--drive", "--offline", "--data-dir", dir.Path().string()}, s);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  Replies r(run.out);
  r.Skip(3);
  EXPECT_EQ(r.Next(), "0");   // automatic fire is off on a fresh store
  EXPECT_EQ(r.Next(), "30");  // the look pad's default
  EXPECT_EQ(r.Next(), "14");  // the aiming pad's default
  r.Skip(2);
  EXPECT_EQ(r.Next(), "true");

  const auto again = E2E::Run({"--headless", "--drive", "--offline", "--data-dir", dir.Path().string()},
                              "store get AutoShot int\nstore get TouchS float\nstore get TouchAS float\n");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  Replies stored(again.out);
  EXPECT_EQ(stored.Next(), "1");
  EXPECT_EQ(stored.Next(), "50.5");
  EXPECT_EQ(stored.Next(), "50.5");
}

// The whole play flow in one run, from the menu: the shop sells the AK47 with its 4x scope and its
// skin, the location and the mission list lead to the loading panel and level 1, which starts with
// the bought weapon and its zoom; the level is won (its four soldiers die), the completion panel pays
// and unlocks level 2, and its home button comes back to the menu on the mission list, once.
TEST(MenuDrive, FromTheMenuIntoALevelWonThroughItsCompletionAndHomeToTheMissionList) {
  E2E::TempDir dir;
  std::string s =
      "store set welcomes int 1\nstore set name text Ace\nstore set cash int 6500\nstore set energy int 5\n"
      "store set startstory1 int 1\nload 0\nstep 3\n"                                          // 1-7
      "click Canvas/Menu/Play\nstep 2\nclick Canvas/WeaponChoose/AK47\n"                       // 8-10
      "click Canvas/WeaponChoose/Info_AK47/Buy\nclick Canvas/WeaponChoose/Info_AK47/Scope1\n"  // 11-12
      "click Canvas/WeaponChoose/Info_AK47/Skin\nclick Canvas/WeaponChoose/Play\nstep 2\n"     // 13-15
      "click Canvas/LocationChoose/Frame/Missions\nstep 2\n"                                   // 16-17
      "click Canvas/LevelsPanel/Frame/Level01\nstep 1\nactive Canvas/Downloading\n"            // 18-20
      "await scene 1\nstep 60\nlevel\nget weapon.Tag\nget checker.opponentsLeft\n"             // 21-25
      "mouse down 1\nstep 1\nmouse up 1\nstep 60\nget camera.FieldOfView\n"                    // 26-30
      "mouse down 1\nstep 1\nmouse up 1\nstep 30\n";                                           // 31-34
  for (int i = 0; i < 4; ++i) s += "damage soldier[" + std::to_string(i) + "] 1000\n";         // 35-38
  // The completion's interstitial closes by itself six seconds after the win.
  s += "step 600\nget checker.opponentsLeft\nactive LevelPanels/Completed\n"         // 39-41
       "store get LEVEL01 int\nstore get cash int\nstore get totalenemykills int\n"  // 42-44
       "click LevelPanels/Completed/Frame/Home\nawait scene 0\n"                     // 45-46
       "active Canvas/LevelsPanel\nactive Canvas/Menu\nstore get InGame int\n"       // 47-49
       "load 0\nactive Canvas/LevelsPanel\nactive Canvas/Menu\n";                    // 50-52
  const auto run = E2E::Run({"--headless", "--drive", "--offline", "--data-dir", dir.Path().string()}, s);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  Replies r(run.out);
  r.Skip(19);
  EXPECT_EQ(r.Next(), "true");  // the loading panel
  r.Skip(2);
  EXPECT_EQ(r.Next(), "1");
  EXPECT_EQ(r.Next(), "AK47");
  EXPECT_EQ(r.Next(), "4");
  r.Skip(4);
  EXPECT_NEAR(r.NextFloat(), 16.43f, 0.3f);  // the 4x scope's view
  r.Skip(9);
  EXPECT_EQ(r.Next(), "0");
  EXPECT_EQ(r.Next(), "true");
  EXPECT_EQ(r.Next(), "1");   // level 2 is open
  EXPECT_GT(r.NextInt(), 0);  // the level's reward, on a balance the shop emptied
  EXPECT_EQ(r.Next(), "4");
  r.Skip(2);
  EXPECT_EQ(r.Next(), "true");  // the mission list
  EXPECT_EQ(r.Next(), "false");
  EXPECT_EQ(r.Next(), "0");
  r.Skip(1);
  EXPECT_EQ(r.Next(), "false");  // once
  EXPECT_EQ(r.Next(), "true");
}

// Fingers alone (--touch, 1920 × 1080): a tap on play opens the weapon shop, a tap on its back
// button the main panel again, and the buttons' key hints are left out.
TEST(MenuDrive, TouchesAloneOpenTheShopAndComeBack) {
  E2E::TempDir dir;
  auto tap = [](int x, int y) {
    const std::string at = std::to_string(x) + " " + std::to_string(y);
    return "touch down 0 " + at + "\nstep 2\ntouch up 0 " + at + "\nstep 5\n";
  };
  const std::string s = "store set welcomes int 1\nload 0\nstep 3\n" + tap(1620, 930) +
                        "active Canvas/WeaponChoose\nactive Canvas/Menu\n" + tap(186, 960) +
                        "active Canvas/WeaponChoose\nactive Canvas/Menu\nactive Canvas/Menu/Play/Look/Key\n";
  const auto run = E2E::Run({"--headless", "--drive", "--touch", "--data-dir", dir.Path().string()}, s);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> lines = E2E::Lines(run.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "error no object Canvas/Menu/Play/Look/Key");  // no key hint
  Replies r(run.out);
  r.Skip(7);
  EXPECT_EQ(r.Next(), "true");
  EXPECT_EQ(r.Next(), "false");
  r.Skip(4);
  EXPECT_EQ(r.Next(), "false");
  EXPECT_EQ(r.Next(), "true");
}

// The menu's music plays its two clips in turn for as long as the menu lives.
TEST(MenuDrive, TheMenuMusicAlternatesItsTwoClips) {
  E2E::TempDir dir;
  const auto run =
      E2E::Run({"--headless", "--drive", "--frame-time", "0.1", "--data-dir", dir.Path().string()},
               "store set welcomes int 1\nstep 2\nsound\nstep 2000\nsound\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  Replies r(run.out);
  r.Skip(2);
  std::string played = r.Next();
  r.Skip(1);
  played += r.Next();
  std::vector<std::string> clips;
  const std::string entry = "{\"clip\":\"Music_Menu_";
  for (size_t at = played.find(entry); at != std::string::npos; at = played.find(entry, at + 1))
    clips.push_back(played.substr(at + entry.size(), 1));
  ASSERT_GE(clips.size(), 4u) << played;  // 200 s of menu
  for (size_t i = 0; i < clips.size(); ++i) EXPECT_EQ(clips[i], i % 2 == 0 ? "1" : "2") << played;
}
