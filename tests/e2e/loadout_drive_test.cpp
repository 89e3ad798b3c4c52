// The menu's loadout in a level, through the real program: a weapon not bought shows locked in the
// weapon choice and is not drawn by its key or its slot; a bought one is, and each scope choice gives
// the aim its own magnification.
#include "program.h"
#include "replies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using E2E::Replies;

namespace {

const std::string Key2 = "key down 50\nstep 2\nkey up 50\nstep 200\n";  // draws slot 1, the AK47
const std::string Slots = "LevelInterface/WeaponChoose/Frame/";

// Starts level 2 on a store prepared by a first run.
E2E::RunResult PlayLevel(const E2E::TempDir& dir, const std::string& prepare, const std::string& script,
                         bool touch = false) {
  const auto prepared =
      E2E::Run({"--headless", "--drive", "--data-dir", dir.Path().string()}, prepare + "quit\n");
  EXPECT_EQ(prepared.exitCode, 0) << prepared.err;
  std::vector<std::string> args = {"--headless", "--drive",    "--level",
                                   "2",          "--data-dir", dir.Path().string()};
  if (touch) args.push_back("--touch");
  return E2E::Run(args, "step 60\n" + script + "quit\n");
}

}  // namespace

TEST(LoadoutDrive, AWeaponNotBoughtShowsLockedAndIsNeverDrawn) {
  E2E::TempDir dir;
  // Desktop: its digit key and the choice (held open with P).
  const auto desk = PlayLevel(dir, "",
                              Key2 + "get weapon.Tag\nkey down 112\nstep 3\nactive " + Slots +
                                  "Slot2/Lock\nactive " + Slots + "Slot1/Lock\nkey up 112\nstep 3\n");
  ASSERT_EQ(desk.exitCode, 0) << desk.err;
  Replies r(desk.out);
  r.Skip(5);
  EXPECT_EQ(r.Next(), "MP5");
  r.Skip(2);
  EXPECT_EQ(r.Next(), "true");   // the AK47's slot
  EXPECT_EQ(r.Next(), "false");  // the MP5's

  // Touch: the open choice's locked slot tapped keeps the choice open and the weapon in hand.
  E2E::TempDir touchDir;
  const auto touch = PlayLevel(touchDir, "",
                               "click PlayerControls/PlayerMobileInput/WeaponChooseButton\nstep 3\nactive " +
                                   Slots + "Slot2/Lock\nclick " + Slots +
                                   "Slot2\nstep 60\nget weapon.Tag\nactive LevelInterface/WeaponChoose\n",
                               true);
  ASSERT_EQ(touch.exitCode, 0) << touch.err;
  Replies t(touch.out);
  t.Skip(3);
  EXPECT_EQ(t.Next(), "true");
  t.Skip(2);
  EXPECT_EQ(t.Next(), "MP5");
  EXPECT_EQ(t.Next(), "true");
}

TEST(LoadoutDrive, ABoughtWeaponIsDrawnAndEachScopeGivesItsZoom) {
  struct Case {
    const char* weapon;  // its tag, owned key and scope key
    const char* owned;
    const char* scopeKey;
    int choice;
    int digit;          // the key that draws its slot
    float fieldOfView;  // the aim's, degrees
  };
  // The AK47's red dot keeps its own over-the-shoulder aim, its 4x shows a quarter of the view's
  // width; the AWM's first-person scope a quarter or a sixth.
  const Case cases[] = {{"AK47", "buyak", "akscope", 0, 2, 45.0f},
                        {"AK47", "buyak", "akscope", 1, 2, 16.43f},
                        {"AWM", "buyawm", "awmscope", 0, 9, 16.43f},
                        {"AWM", "buyawm", "awmscope", 1, 9, 10.99f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.weapon) + " scope " + std::to_string(c.choice));
    E2E::TempDir dir;
    const std::string key = std::to_string('0' + c.digit);
    const auto run = PlayLevel(dir,
                               std::string("store set ") + c.owned + " int 1\nstore set " + c.scopeKey +
                                   " int " + std::to_string(c.choice) + "\n",
                               "key down " + key + "\nstep 2\nkey up " + key +
                                   "\nstep 200\nget weapon.Tag\nget camera.FieldOfView\nmouse down 1\nstep "
                                   "1\nmouse up 1\nstep 60\nget camera.FieldOfView\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Replies r(run.out);
    r.Skip(5);
    EXPECT_EQ(r.Next(), c.weapon);
    EXPECT_NEAR(r.NextFloat(), 60.0f, 0.5f);
    r.Skip(4);
    EXPECT_NEAR(r.NextFloat(), c.fieldOfView, 0.3f);
  }
}
