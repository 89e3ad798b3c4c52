// The level's interface in the fight scene, headless: the HUD shows the player's exact state
// (crosshair, ammunition after firing and reloading, health after a hit, hit arrows toward the
// shooter, the headshot banner and its count, soldiers and zombies on the radar at their bearing),
// and every state of the level can be left through its panel, clicked by path as a player would.
#include "content/hud/level_interface.h"
#include "content/fight/fight_scene.h"
#include "core/auto_loader.h"
#include "core/events.h"
#include "core/game_manager.h"
#include "drive.h"
#include "drive_session.h"
#include "enemies/enemy_behaviour.h"
#include "input/input_controller.h"
#include "input/input_mode.h"
#include "platform/animation/animation_system.h"
#include "platform/audio/audio_system.h"
#include "platform/core/rect_transform.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/window/screen.h"
#include "player/player_behaviour.h"
#include "testkit/headless_world.h"
#include "testkit/temp_dir.h"
#include "ui/combat_hud.h"
#include "ui/level_panels.h"
#include "ui/radar.h"
#include "ui/weapon_choose.h"
#include "zombies/zombie_behaviour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Engine::GameObject;
using Gunward::PlayerBehaviour;
using Norvik::Events;

// The members are static so that plain functions can be subscribed to the events. They outlive a
// single test, so the fixture's constructor clears each one before it subscribes the function that
// writes it.
struct Heard {
  static inline std::vector<int> swaps;
  static void OnSwap(int slot) { swaps.push_back(slot); }
  static inline int paused = 0;
  // Both hold game time, the clock the finish panel test reads when it measures its delay. A value
  // of -1 means the event has not been heard since the fixture was built.
  static inline double diedAt = -1, finishedAt = -1;
  static void OnPaused() { ++paused; }
  static void OnDied() { diedAt = Engine::Time::GameTimeAsDouble(); }
  static void OnFinished() { finishedAt = Engine::Time::GameTimeAsDouble(); }
};

// Index 0 stands for the home scene, index 1 is the fight.
class LevelInterfaceTest : public Testkit::HeadlessTest {
 protected:
  // Brings the fight up before the test body runs. The touch mode is chosen before anything is
  // installed or loaded, so the scene is built under the mode the test asks for.
  explicit LevelInterfaceTest(bool touch = false) {
    Gunward::InputMode::SetTouch(touch);
    Engine::Screen::SetSize(1920, 1080);
    // The store opens in this test's own fresh directory, so cash and headshot counts saved by one
    // test do not reach the next.
    Engine::Store::Open(dir.Path());
    Engine::Physics::Install(world.Runtime());
    Engine::Navigation::Install(world.Runtime());
    Engine::Animation::Install(world.Runtime());
    Engine::Input::Install(world.Runtime());
    Engine::Tweens::Install(world.Runtime());
    Engine::Audio::Install(world.Runtime(), true);
    Engine::EventSystem::Install(world.Runtime());
    Norvik::Core::AutoLoader::LoadAutoLoadableObjects();
    Gunward::InputController::Reset();
    Heard::paused = 0;
    Heard::swaps.clear();
    Events::SwapWeaponRequested.Subscribe(&Heard::OnSwap);
    Heard::diedAt = Heard::finishedAt = -1;
    Events::GamePaused.Subscribe(&Heard::OnPaused);
    Events::PlayerDied.Subscribe(&Heard::OnDied);
    Events::GameFinished.Subscribe(&Heard::OnFinished);
    // The lambda captures this fixture, so every fixture has to set its own stepper over the one
    // left by the test before it.
    App::DriveSession::Get().SetStepper([this] { world.Step(); });
    // The home scene is a single empty object, because the finish test checks only that build
    // index 0 became the active scene.
    Engine::SceneManager::SetBuildList(
        {{"Home", [](Engine::SceneBuild& b) { b.Do([] { GameObject::Create("Home"); }); }},
         {"Fight", Content::BuildFightScene}});
    Engine::SceneManager::LoadSceneAsync(1);
    LoadFight();
  }
  // The events outlive the fixture, so the same functions are taken off again. Input, touch mode
  // and time scale are shared by the whole process and go back to their defaults for the next
  // test.
  ~LevelInterfaceTest() override {
    Events::SwapWeaponRequested.Unsubscribe(&Heard::OnSwap);
    Events::GamePaused.Unsubscribe(&Heard::OnPaused);
    Events::PlayerDied.Unsubscribe(&Heard::OnDied);
    Events::GameFinished.Unsubscribe(&Heard::OnFinished);
    Gunward::InputController::Reset();
    Gunward::InputMode::SetTouch(false);
    Engine::Input::Reset();
    Engine::Time::SetTimeScale(1);
    Engine::Store::Close();
  }

  // Steps the world until the player exists, holds a weapon and has no weapon change pending.
  // Tests fire, reload and swap straight away, so they need that settled state.
  void LoadFight() {
    world.StepUntil(
        [] {
          PlayerBehaviour* p = PlayerBehaviour::GetInstance();
          return p && p->CurrentWeaponBehaviour() && !p->IsWeaponChangePending();
        },
        200000);
    world.Step(3);
  }

  // A reply that is not ok fails the test with the command and its text in the message, but the
  // test runs on with whatever text came back.
  std::string Drive(const std::string& line) {
    App::DriveReply r = App::RunDriveLine(line);
    EXPECT_TRUE(r.ok) << line << ": " << r.text;
    return r.text;
  }
  // Any reply other than the exact word true counts as inactive. Drive has its own check, so a
  // failed command is still reported when the caller expects a hidden panel.
  bool Active(const std::string& path) { return Drive("active " + path) == "true"; }
  static GameObject* At(const std::string& path) { return App::FindObjectByPath(path); }

  // As a member it is built before the constructor's body opens the store in it, and it is removed
  // only after the destructor's body has closed the store.
  Testkit::TempDir dir;
};

TEST_F(LevelInterfaceTest, TheHudShowsTheCrosshairAmmunitionAfterFiringAndReloadingAndHealthAfterAHit) {
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  ASSERT_NE(p, nullptr);
  // Nobody comes for the player on hearing the shots.
  for (GameObject* root : Engine::SceneManager::GetActiveScene()->Roots())
    if (root->GetComponentInChildren<Gunward::EnemyBehaviour>(true) ||
        root->GetComponent<Gunward::ZombieBehaviour>())
      root->SetActive(false);
  EXPECT_TRUE(Active("LevelInterface/PlayerCrosshair/Peaceful"));
  Gunward::PlayerWeapon* w = p->CurrentWeaponBehaviour();
  ASSERT_NE(w, nullptr);
  // Expected values come from the weapon itself, so the test holds for other starting amounts.
  // With 90 in reserve and 30 in the magazine the label goes 90/30, then 90/27 after three shots,
  // then 87/30 after the reload.
  const int reserve = w->BulletsAmount, magazine = w->BulletsInMag;
  EXPECT_EQ(Drive("text LevelInterface/PlayerBulletsCount/Count"),
            std::to_string(reserve) + "/" + std::to_string(magazine));  // reserve first
  // The frames after each request let one shot finish before the next is asked for; three requests
  // have to cost exactly three rounds.
  for (int shot = 0; shot < 3; ++shot) {
    Events::FireRequested.Call();
    world.Step(20);
  }
  // The weapon is checked before the label, so a failure on the next line points at the HUD and
  // not at the shooting.
  ASSERT_EQ(w->BulletsInMag, magazine - 3);
  EXPECT_EQ(Drive("text LevelInterface/PlayerBulletsCount/Count"),
            std::to_string(reserve) + "/" + std::to_string(magazine - 3));
  Events::ReloadRequested.Call();
  // No frame is stepped after the request, so the reload must already have begun when the call
  // returns.
  ASSERT_TRUE(p->IsReloading());
  ASSERT_TRUE(world.StepUntil([p] { return !p->IsReloading(); }, 400));
  EXPECT_EQ(Drive("text LevelInterface/PlayerBulletsCount/Count"),
            std::to_string(reserve - 3) + "/" + std::to_string(magazine));

  // No frame passes between the damage and the two reads, so the bar has to follow the health at
  // once: 100 - 35 = 65, and 65 / 100 fills 0.65 of it.
  p->DecreaseHP(35);
  ASSERT_FLOAT_EQ(p->GetCurrentHP(), 65);
  auto* bar = At("LevelInterface/PlayerHP/Bar/Fill")->GetComponent<Engine::Image>();
  EXPECT_FLOAT_EQ(bar->FillAmount(), 0.65f);
}

TEST_F(LevelInterfaceTest,
       ASoldierAheadAndAZombieBehindAreOnTheRadarAtTheirBearingAndHitArrowsPointAtTheShooter) {
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  Gunward::UI::Radar* radar = Gunward::UI::Radar::GetInstance();
  ASSERT_NE(radar, nullptr);
  ASSERT_FALSE(radar->RadarableObjects().empty());
  const Engine::Vec3 at = p->GetTransform().Position();
  const Engine::Vec3 forward = p->GetTransform().Forward();
  // This is forward turned a quarter turn clockwise seen from above: (0, 0, 1) gives (1, 0, 0). It
  // stays level whatever the height of forward.
  const Engine::Vec3 right{forward.z, 0, -forward.x};
  Gunward::UI::RadarableObject* soldier = nullptr;
  Gunward::UI::RadarableObject* zombie = nullptr;
  for (const auto& h : radar->RadarableObjects()) {
    Gunward::UI::RadarableObject* m = h.Get();
    if (!soldier && m->GetGameObject().GetComponent<Gunward::EnemyBehaviour>()) soldier = m;
    if (!zombie && m->GetGameObject().GetComponent<Gunward::ZombieBehaviour>()) zombie = m;
  }
  ASSERT_NE(soldier, nullptr);
  ASSERT_NE(zombie, nullptr);
  // Ahead 20 m, behind 10 m, and one to the right beyond the radar's 50 m.
  soldier->GetTransform().SetPosition(at + forward * 20.0f);
  // The 6 m of height must not turn the bearing, but it does lengthen the distance: sqrt(100 + 36)
  // is about 11.66 m, which puts the icon about 0.23 of the way down instead of 0.2.
  zombie->GetTransform().SetPosition(at - forward * 10.0f + Engine::Vec3{0, 6, 0});
  // Icons are placed by a direct call and not by stepping, so neither the soldier nor the zombie
  // can walk away from its set position before the icons are read.
  radar->PlaceIcons();
  // The farthest an icon's centre may go: half the radar less half the icon, so that the icon's
  // edge, not its centre, meets the rim. Distances up to 50 m are scaled onto this length.
  const float r = radar->RadarImageHalfHeight() - soldier->ImageHalfHeight();
  const Engine::Vec3 s = soldier->IconRect()->LocalPosition(), z = zombie->IconRect()->LocalPosition();
  EXPECT_NEAR(s.x, 0, 0.5f);
  EXPECT_NEAR(s.y, r * 20 / 50, 0.5f);  // straight up, two fifths of the way to the rim
  EXPECT_NEAR(z.x, 0, 0.5f);            // straight down; the height counts in the distance only
  EXPECT_NEAR(z.y, -r * std::sqrt(100.0f + 36.0f) / 50, 0.5f);
  // At 80 m the plain scale would give 1.6 times r and put the icon outside the radar, so it has
  // to be held at r.
  soldier->GetTransform().SetPosition(at + right * 80.0f);
  radar->PlaceIcons();
  EXPECT_NEAR(soldier->IconRect()->LocalPosition().x, r, 0.5f);  // on the rim, to the right

  auto* markers = At("LevelInterface/PlayerHitMarker")->GetComponent<Gunward::UI::PlayerHitMarker>();
  GameObject* fromRight = markers->CreateHitMarkerObject(at + right * 5.0f);
  GameObject* fromBehind = markers->CreateHitMarkerObject(at - forward * 5.0f);
  ASSERT_NE(fromRight, nullptr);
  // The arrow may be gone after the steps below, so it is watched through a handle; the last check
  // accepts both a destroyed object and a hidden one.
  Engine::Handle<GameObject> rightArrow(fromRight);
  // The arrow's up on screen points at the attacker: to the right, and down for one behind.
  const Engine::Vec3 up1 = fromRight->GetTransform().Rotation() * Engine::Vec3{0, 1, 0};
  const Engine::Vec3 up2 = fromBehind->GetTransform().Rotation() * Engine::Vec3{0, 1, 0};
  // A shooter to the right turns the arrow's up from (0, 1, 0) to (1, 0, 0), and one behind turns
  // it to (0, -1, 0).
  EXPECT_NEAR(up1.x, 1, 1e-3f);
  EXPECT_NEAR(up2.y, -1, 1e-3f);
  EXPECT_TRUE(fromRight->ActiveInHierarchy());
  world.Step(70);  // each lives a second, then goes back to its pool, hidden
  EXPECT_TRUE(!rightArrow.Get() || !rightArrow->ActiveInHierarchy());
}

TEST_F(LevelInterfaceTest, AHeadshotRaisesTheBannerAndCountsOneMoreTotalHeadshot) {
  // Starting from 4 shows that the headshot is added to the saved total, where a count begun
  // afresh would give 1.
  Engine::Store::SetInt("totalheads", 4);
  Events::EnemyHeadshot.Call();
  // The total is stored before the event call returns; the banner and the label are looked at only
  // after frames have passed.
  EXPECT_EQ(Engine::Store::GetInt("totalheads"), 5);
  world.Step(30);  // 0.3 s in: fully shown
  auto* banner = At("LevelInterface/EnemyHeadshot")->GetComponent<Gunward::UI::EnemyHeadshot>();
  for (const auto& part : banner->info) EXPECT_NEAR(part.Get()->GetFade(), 1, 0.05f);
  world.Step(1);
  EXPECT_EQ(Drive("text LevelInterface/Objective/Headshots/Value"), "5");
  world.Step(150);  // 2.1 s from the start: gone again
  for (const auto& part : banner->info) EXPECT_NEAR(part.Get()->GetFade(), 0, 0.05f);
}

TEST_F(LevelInterfaceTest, PausingTwiceShowsThePausePanelOnceAndResumeOrEscapeHidesIt) {
  Events::GamePauseRequested.Call();
  Events::GamePauseRequested.Call();
  world.Step(2);
  // The second request came while the first was already in force, so the pause must be announced
  // once and not twice.
  EXPECT_EQ(Heard::paused, 1);
  EXPECT_TRUE(Active("LevelPanels/Pause"));
  EXPECT_FALSE(Active("LevelInterface/PlayerHP"));
  Drive("click LevelPanels/Pause/Frame/Resume");
  // The panel takes some frames to hide after the click, so its state is read only after they have
  // run.
  world.Step(20);
  EXPECT_FALSE(Active("LevelPanels/Pause"));
  EXPECT_FALSE(Gunward::GameManager::IsGamePaused());
  EXPECT_TRUE(Active("LevelInterface/PlayerHP"));
  // Escape pauses and, on the pause panel, resumes.
  for (bool expectPaused : {true, false}) {
    // Each pass is one whole key press, down for a frame and then up, so the second pass counts as
    // a new press and undoes the first.
    Engine::Input::InjectKey(Engine::KeyCode::Escape, true);
    world.Step(1);
    Engine::Input::InjectKey(Engine::KeyCode::Escape, false);
    world.Step(20);
    EXPECT_EQ(Gunward::GameManager::IsGamePaused(), expectPaused);
    EXPECT_EQ(Active("LevelPanels/Pause"), expectPaused);
  }
}

TEST_F(LevelInterfaceTest, TheFinishPanelComesTwoSecondsAfterDeathAndHomeLoadsTheHomeScene) {
  PlayerBehaviour::GetInstance()->Die();
  world.Step(1);
  EXPECT_FALSE(Active("LevelInterface/PlayerHP"));
  ASSERT_TRUE(world.StepUntil([this] { return Active("LevelPanels/Finish"); }, 200));
  // The delay runs from the moment PlayerDied was heard to the frame in which the panel was first
  // seen active; the tolerance absorbs the length of a frame.
  EXPECT_NEAR(Engine::Time::GameTimeAsDouble() - Heard::diedAt, 2.0, 0.05);
  Drive("click LevelPanels/Finish/Frame/Home");
  EXPECT_TRUE(Active("LevelPanels/Downloading"));
  // The click only starts the load, so frames must run until index 0 is active. The scene is
  // tested for null first because the condition is also asked while scenes change.
  ASSERT_TRUE(world.StepUntil(
      [] {
        return Engine::SceneManager::GetActiveScene() &&
               Engine::SceneManager::GetActiveScene()->BuildIndex() == 0;
      },
      600));
}

TEST_F(LevelInterfaceTest, ReplayFromThePausePanelReloadsTheFight) {
  Events::GamePauseRequested.Call();
  world.Step(2);
  // The old player is kept only to be compared with the new one. It must not be dereferenced once
  // the reload has begun, as its scene goes away.
  PlayerBehaviour* before = PlayerBehaviour::GetInstance();
  Drive("click LevelPanels/Pause/Frame/Replay");
  world.Step(12);  // the panel's hide
  EXPECT_FALSE(Active("LevelPanels/Pause"));
  EXPECT_TRUE(Active("LevelPanels/Downloading"));
  ASSERT_TRUE(world.StepUntil(
      [before] { return PlayerBehaviour::GetInstance() && PlayerBehaviour::GetInstance() != before; },
      200000));
  EXPECT_EQ(Engine::SceneManager::GetActiveScene()->BuildIndex(), 1);
  // The fight was left from a pause without a resume, so the reload itself has to bring the time
  // scale back to 1.
  EXPECT_EQ(Engine::Time::TimeScale(), 1);
}

TEST_F(LevelInterfaceTest, TheCompletionPanelShowsTheStarsAndPaysTheirCashOnceHoweverOftenTheyAreChecked) {
  Engine::Store::SetInt("cash", 1000);
  Events::GameCompletd.Call();
  world.Step(2);
  ASSERT_TRUE(Active("LevelPanels/Completed"));
  EXPECT_EQ(Engine::Store::GetInt("cash"), 1150);  // full health: three stars, 150
  EXPECT_TRUE(Active("LevelPanels/Completed/Frame/Star3"));
  EXPECT_TRUE(Active("LevelPanels/Completed/Frame/Reward3"));
  EXPECT_FALSE(Active("LevelPanels/Completed/Frame/Reward2"));
  auto* completed = At("LevelPanels/Completed")->GetComponent<Gunward::UI::Completed>();
  // Asking again, by a direct call or by a repeated event, must leave the cash at 1150; a second
  // payment would make it 1300.
  completed->CheckStars();  // bound to a button, pressed again
  Events::GameCompletd.Call();
  world.Step(2);
  EXPECT_EQ(Engine::Store::GetInt("cash"), 1150);
  world.Step(10);
  EXPECT_EQ(Drive("text LevelPanels/Completed/Frame/Cash/Value"), "1150");
}

TEST_F(LevelInterfaceTest, TheWeaponChoiceShowsEachSlotsRoundsAndSwapsToTheWeaponUnderTheMouseOrToNone) {
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  Gunward::PlayerWeapon* second = p->WeaponAt(1);
  ASSERT_NE(second, nullptr);
  // The slot shows magazine and reserve added together, so these two values must read as 12 + 36 =
  // 48.
  second->BulletsInMag = 12;
  second->BulletsAmount = 36;
  // The choose key held: the panel opens with the five carried weapons and four empty slots.
  Engine::Input::InjectKey(Engine::KeyCode::P, true);
  world.Step(2);
  ASSERT_TRUE(Active("LevelInterface/WeaponChoose"));
  EXPECT_EQ(Drive("text LevelInterface/WeaponChoose/Frame/Slot2/Rounds"), "48");
  auto slot = [](int n) {
    return At("LevelInterface/WeaponChoose/Frame/Slot" + std::to_string(n))
        ->GetComponent<Gunward::UI::WeaponChooseButton>();
  };
  // Slot names count from 1 and weapon indices from 0, so Slot2 stands for weapon 1. An empty slot
  // has the id -1, no rounds text and a fully transparent picture.
  EXPECT_EQ(slot(2)->buttonID, 1);
  EXPECT_EQ(slot(6)->buttonID, -1);
  EXPECT_EQ(Drive("text LevelInterface/WeaponChoose/Frame/Slot6/Rounds"), "");
  EXPECT_EQ(slot(6)->imageWeapon.Get()->color.a, 0);
  EXPECT_EQ(slot(1)->imageWeapon.Get()->color.a, 1);
  // Released with the mouse over nothing: the choice is -1.
  Engine::Input::InjectKey(Engine::KeyCode::P, false);
  world.Step(2);
  // Letting go of the key is what sends the choice, and it is sent even when no weapon is under
  // the mouse.
  ASSERT_EQ(Heard::swaps, std::vector<int>{-1});
  // Held again, pointing at the second slot, released: that slot.
  Engine::Input::InjectKey(Engine::KeyCode::P, true);
  world.Step(2);
  Engine::Vec2 centre;
  // The slot's centre is worked out on the screen, so the mouse lands on it wherever the layout
  // puts the panel.
  ASSERT_TRUE(Engine::GetScreenCenter(*slot(2)->GetGameObject().GetRectTransform(), centre));
  Engine::Input::InjectMousePosition(centre.x, centre.y);
  world.Step(2);
  Engine::Input::InjectKey(Engine::KeyCode::P, false);
  world.Step(2);
  EXPECT_EQ(Heard::swaps, (std::vector<int>{-1, 1}));
  EXPECT_FALSE(Active("LevelInterface/WeaponChoose"));
}

// The phone's variant: the weapon-choice button toggles the panel, a tap on a weapon swaps to it.
class TouchLevelInterfaceTest : public LevelInterfaceTest {
 protected:
  // The mode goes through the base constructor because the scene is already loaded when this body
  // runs, too late to choose touch.
  TouchLevelInterfaceTest() : LevelInterfaceTest(true) {}
};

TEST_F(TouchLevelInterfaceTest, TheButtonTwiceClosesTheChoiceWithoutASwapAndATapSwapsOnce) {
  Drive("click PlayerControls/PlayerMobileInput/WeaponChooseButton");
  world.Step(2);
  ASSERT_TRUE(Active("LevelInterface/WeaponChoose"));
  Drive("click PlayerControls/PlayerMobileInput/WeaponChooseButton");
  world.Step(2);
  EXPECT_FALSE(Active("LevelInterface/WeaponChoose"));
  // Closing with the button sends no swap at all, unlike the released key, which sends -1 when
  // nothing is pointed at.
  EXPECT_TRUE(Heard::swaps.empty());
  Drive("click PlayerControls/PlayerMobileInput/WeaponChooseButton");
  world.Step(2);
  Drive("click LevelInterface/WeaponChoose/Frame/Slot3");
  world.Step(2);
  EXPECT_EQ(Heard::swaps, std::vector<int>{2});
  EXPECT_FALSE(Active("LevelInterface/WeaponChoose"));
}

TEST(WeaponIcons, TheFirstEntryWithTheTagWinsAndAnUnknownTagHasNone) {
  Gunward::UI::WeaponIcons icons;
  // The two addresses are made up and only compared, never read, so no real sprites are needed.
  const auto* a = reinterpret_cast<const Engine::Sprite*>(0x10);
  const auto* b = reinterpret_cast<const Engine::Sprite*>(0x20);
  icons.weaponIconInfos = {{a, "AK47"}, {b, "AK47"}};
  EXPECT_EQ(icons.GetIconByObjectTag("AK47"), a);
  // Tags are matched with their case, so the lower-case spelling finds nothing and gives null.
  EXPECT_EQ(icons.GetIconByObjectTag("ak47"), nullptr);
}

}  // namespace
