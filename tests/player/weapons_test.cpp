// The player's weapons: cadence, reload arithmetic and refusals, the automatic reload, slots,
// drop and pick-up, the straight-up shot and the scope kick.
#include "content/weapons/weapon_catalogue.h"
#include "core/events.h"
#include "platform/core/game_object.h"
#include "platform/core/templates.h"
#include "platform/core/time.h"
#include "player/bullets.h"
#include "player_fixture.h"

#include <vector>

namespace PlayerTests {

using Engine::Vec3;
using Gunward::PlayerBehaviour;
using Gunward::PlayerWeapon;
using Norvik::Events;

namespace {

// Counts PlayerFire and remembers the game time of each.
struct FireWatch {
  FireWatch() { Events::PlayerFire.Subscribe(&FireWatch::OnFire); }
  // Unsubscribing in the destructor also covers a failed ASSERT, which returns from the test
  // early.
  ~FireWatch() { Events::PlayerFire.Unsubscribe(&FireWatch::OnFire); }
  static void OnFire() { times.push_back(Engine::Time::GameTimeAsDouble()); }
  // The handler is a plain function with no object behind it, so the list is static. It outlives
  // each watch, and tests clear it before they start counting.
  static inline std::vector<double> times;
};

}  // namespace

TEST_F(PlayerTest, HoldingFireShootsAtMostOncePerShotIntervalOnTheFirstFrameAfterIt) {
  PlayerBehaviour* p = MakePlayer({4});  // CS805: 0.14 s between shots
  PlayerWeapon* w = p->CurrentWeaponBehaviour();
  ASSERT_NE(w, nullptr);
  ASSERT_FLOAT_EQ(w->ShootFrequency, 0.14f);
  // A large magazine keeps the 84 frames from running it empty, which would start a reload and
  // break the even spacing of the shots.
  w->MagCapacity = w->BulletsInMag = 1000;
  FireWatch::times.clear();
  FireWatch watch;
  // 0.14 s is 8.4 frames, so a shot can come only every ninth frame, 0.15 s apart. That gives
  // about ten shots in 84 frames, and the check below asks for at least eight.
  for (int i = 0; i < 84; ++i) {
    Events::FireRequested.Call();
    Step(1);
  }
  ASSERT_GE(FireWatch::times.size(), 8u);
  const double frame = 1.0 / 60.0;
  for (size_t i = 1; i < FireWatch::times.size(); ++i) {
    const double gap = FireWatch::times[i] - FireWatch::times[i - 1];
    EXPECT_GE(gap, 0.14 - 1e-6);
    // A shot waits for the first frame after the interval, so a gap may exceed 0.14 s by up to one
    // frame but never fall short of it.
    EXPECT_LE(gap, 0.14 + frame + 1e-6);
  }
  EXPECT_EQ(w->BulletsInMag, 1000 - static_cast<int>(FireWatch::times.size()));
  EXPECT_TRUE(p->IsFire());
  // No requests are made in these frames, and three of them are enough for the firing state to
  // drop.
  Step(3);
  EXPECT_FALSE(p->IsFire());
}

TEST_F(PlayerTest, ReloadWithTwelveInMagazineAndTenInReserveEndsWithTwentyTwoAndZero) {
  PlayerBehaviour* p = MakePlayer({1});
  PlayerWeapon* w = p->CurrentWeaponBehaviour();
  w->MagCapacity = 30;
  w->BulletsInMag = 12;
  w->BulletsAmount = 10;
  Events::ReloadRequested.Call();
  EXPECT_TRUE(p->IsReloading());
  EXPECT_FALSE(w->CanShoot());
  ASSERT_TRUE(StepUntil([p] { return !p->IsReloading(); }, 400));
  // The magazine has room for 30 - 12 = 18 but the reserve holds only 10, so all 10 move over.
  EXPECT_EQ(w->BulletsInMag, 22);
  EXPECT_EQ(w->BulletsAmount, 0);
  EXPECT_TRUE(w->CanShoot());
  // A second reload with a large reserve fills up to capacity only.
  w->BulletsAmount = 100;
  Events::ReloadRequested.Call();
  ASSERT_TRUE(StepUntil([p] { return !p->IsReloading(); }, 400));
  EXPECT_EQ(w->BulletsInMag, 30);
  // Only the 30 - 22 = 8 missing rounds are taken, which leaves 100 - 8 = 92.
  EXPECT_EQ(w->BulletsAmount, 92);
}

TEST_F(PlayerTest, ReloadIsRefusedWithAFullMagazineAnEmptyReserveOrDuringAWeaponChange) {
  PlayerBehaviour* p = MakePlayer({1, 2});
  PlayerWeapon* w = p->CurrentWeaponBehaviour();
  Events::ReloadRequested.Call();  // full magazine
  EXPECT_FALSE(p->IsReloading());
  w->BulletsInMag = 5;
  w->BulletsAmount = 0;
  Events::ReloadRequested.Call();  // empty reserve
  EXPECT_FALSE(p->IsReloading());
  w->BulletsAmount = 50;
  // Both requests come with no frame between them, so the change must block a reload from the
  // moment it is asked for.
  Events::SwapWeaponRequested.Call(1);
  Events::ReloadRequested.Call();  // the change has begun: the reload would land on the next weapon
  EXPECT_FALSE(p->IsReloading());
  ASSERT_TRUE(WaitIdle(p));
  EXPECT_EQ(p->CurrentWeaponBehaviour(), p->WeaponAt(1));
  // The refused reload left the count alone, and with 50 in reserve the weapon can still be
  // reloaded later.
  EXPECT_EQ(w->BulletsInMag, 5);
  EXPECT_TRUE(w->CanReload());
}

TEST_F(PlayerTest, TheLastRoundAsksForAReloadInTheSameFrameAndAnEmptyWeaponStaysSilent) {
  PlayerBehaviour* p = MakePlayer({1});
  PlayerWeapon* w = p->CurrentWeaponBehaviour();
  w->BulletsInMag = 1;
  w->BulletsAmount = 30;
  Events::FireRequested.Call();
  EXPECT_EQ(w->BulletsInMag, 0);
  // No frame has been stepped since the request: the shot, the empty magazine and the start of the
  // reload all happen inside that one event call.
  EXPECT_TRUE(p->IsReloading());
  ASSERT_TRUE(StepUntil([p] { return !p->IsReloading(); }, 400));
  EXPECT_EQ(w->BulletsInMag, 30);
  EXPECT_EQ(w->BulletsAmount, 0);

  // The reserve is now 0, so after this round there is nothing left to reload from.
  w->BulletsInMag = 1;
  Step(30);
  FireWatch::times.clear();
  FireWatch watch;
  for (int i = 0; i < 60; ++i) {
    Events::FireRequested.Call();
    Step(1);
  }
  // Sixty requests give one shot. The other 59 raise no PlayerFire and start no reload.
  EXPECT_EQ(FireWatch::times.size(), 1u);
  EXPECT_EQ(w->BulletsInMag, 0);
  EXPECT_FALSE(p->IsReloading());
  EXPECT_FALSE(w->CanShoot());
  EXPECT_FALSE(w->CanReload());
}

TEST_F(PlayerTest, SelectingTheDrawnSlotPutsItAwayAndSelectingItAgainDrawsIt) {
  PlayerBehaviour* p = MakePlayer({0, 1});
  EXPECT_EQ(p->CurrentWeaponIndex(), 0);
  Events::SwapWeaponRequested.Call(0);
  // Unarmed mode holds as soon as the request is made, while the index and the weapon are read
  // only once the change has finished.
  EXPECT_TRUE(p->IsUnarmedMode());
  ASSERT_TRUE(WaitIdle(p));
  EXPECT_EQ(p->CurrentWeaponIndex(), -1);
  EXPECT_EQ(p->CurrentWeaponBehaviour(), nullptr);
  EXPECT_FALSE(p->WeaponAt(0)->GetGameObject().ActiveSelf());
  Events::SwapWeaponRequested.Call(1);
  ASSERT_TRUE(WaitIdle(p));
  EXPECT_EQ(p->CurrentWeaponBehaviour(), p->WeaponAt(1));
  EXPECT_TRUE(p->WeaponAt(1)->GetGameObject().ActiveSelf());
  // Invalid and empty slots change nothing.
  for (int bad : {-1, 5, 9, 42}) Events::SwapWeaponRequested.Call(bad);
  // The slots run from 0 to 8, so -1, 9 and 42 are out of range, and 5 is valid but empty for a
  // player with two weapons.
  EXPECT_FALSE(p->IsWeaponChangePending());
}

// A dropped weapon is detached from the hand and lies in the world again.
bool Lying(const PlayerWeapon* w) {
  // Both parts are needed: a weapon in the hand is active but has a parent, and one that is put
  // away is inactive.
  return w->GetTransform().Parent() == nullptr && w->GetGameObject().ActiveSelf();
}

int drops = 0;
void CountDrop(PlayerWeapon*) {
  ++drops;
}

TEST_F(PlayerTest, DroppingTheDrawnWeaponLeavesThePlayerUnarmedAtOnceAndAnotherSlotLeavesItInHand) {
  PlayerBehaviour* p = MakePlayer({0, 1, 2});
  PlayerWeapon* first = p->WeaponAt(0);
  PlayerWeapon* second = p->WeaponAt(1);
  PlayerWeapon* third = p->WeaponAt(2);
  // The counter is shared by the whole process, so it starts from zero here.
  drops = 0;
  Events::PlayerDropWeapon.Subscribe(&CountDrop);
  Events::DropWeaponRequested.Call(1);
  EXPECT_TRUE(Lying(second));
  EXPECT_EQ(p->WeaponAt(1), nullptr);
  EXPECT_EQ(p->CurrentWeaponBehaviour(), first);
  EXPECT_FALSE(p->IsUnarmedMode());

  Events::DropWeaponRequested.Call(0);
  EXPECT_TRUE(Lying(first));
  EXPECT_TRUE(p->IsUnarmedMode());
  EXPECT_EQ(p->CurrentWeaponIndex(), -1);
  EXPECT_EQ(p->CurrentWeaponBehaviour(), nullptr);
  // Dropping the drawn weapon starts no animated change, which is why the state can be checked
  // without stepping a frame.
  EXPECT_FALSE(p->IsWeaponChangePending());
  // Unarmed, drop requests are ignored.
  Events::DropWeaponRequested.Call(2);
  EXPECT_FALSE(Lying(third));
  Events::PlayerDropWeapon.Unsubscribe(&CountDrop);
  // The ignored request for slot 2 raised no event, so only the two real drops are counted.
  EXPECT_EQ(drops, 2);
}

TEST_F(PlayerTest, DroppingTheDrawnWeaponMidReloadIsRefusedUntilTheReloadEnds) {
  PlayerBehaviour* p = MakePlayer({0, 1});
  PlayerWeapon* w = p->CurrentWeaponBehaviour();
  w->BulletsInMag = 3;
  Events::ReloadRequested.Call();
  ASSERT_TRUE(p->IsReloading());
  Events::DropWeaponRequested.Call(0);
  EXPECT_FALSE(Lying(w));
  EXPECT_EQ(p->CurrentWeaponBehaviour(), w);
  ASSERT_TRUE(StepUntil([p] { return !p->IsReloading(); }, 400));
  // The refused drop did not disturb the reload, which ran on to a full magazine.
  EXPECT_EQ(w->BulletsInMag, w->MagCapacity);
  Events::DropWeaponRequested.Call(0);
  EXPECT_TRUE(Lying(w));
  EXPECT_TRUE(p->IsUnarmedMode());
}

TEST_F(PlayerTest, PickingUpFillsTheFirstEmptySlotAndWithAllNineFullSwitchesToSlotZero) {
  PlayerBehaviour* p = MakePlayer({0});
  EXPECT_TRUE(p->CanPickUpWeapon());
  PlayerWeapon* lying = Content::BuildWeapon(3, nullptr, false);
  p->PickUpWeapon(lying);
  // The slot is filled within the call, but drawing the weapon takes frames, hence the wait before
  // the current weapon is checked.
  EXPECT_EQ(p->WeaponAt(1), lying);
  ASSERT_TRUE(WaitIdle(p));
  EXPECT_EQ(p->CurrentWeaponBehaviour(), lying);

  PlayerBehaviour* full = MakePlayer({0, 1, 2, 3, 4, 5, 6, 7, 8}, {5, 0.05f, 0});
  // Slot 4 is drawn first so that ending on index 0 proves a switch. The earlier player is still
  // in the world and hears this request too, but its slot 4 is empty and nothing changes there.
  Events::SwapWeaponRequested.Call(4);
  ASSERT_TRUE(WaitIdle(full));
  EXPECT_FALSE(full->CanPickUpWeapon());
  PlayerWeapon* extra = Content::BuildWeapon(2, nullptr, false);
  full->PickUpWeapon(extra);
  ASSERT_TRUE(WaitIdle(full));
  EXPECT_EQ(full->CurrentWeaponIndex(), 0);
  for (int i = 0; i < PlayerBehaviour::MaxWeaponCount; ++i) EXPECT_NE(full->WeaponAt(i), extra);
}

TEST_F(PlayerTest, AWeaponPutAwayRightAfterAShotIsReadyWhenDrawnAgain) {
  PlayerBehaviour* p = MakePlayer({1, 2});
  PlayerWeapon* w = p->CurrentWeaponBehaviour();
  Events::FireRequested.Call();
  // The swap follows the shot with no frame between, so the weapon is put away while its shot
  // interval is still running. That must not leave it unable to shoot when it comes back.
  Events::SwapWeaponRequested.Call(1);
  ASSERT_TRUE(WaitIdle(p));
  Events::SwapWeaponRequested.Call(0);
  ASSERT_TRUE(WaitIdle(p));
  EXPECT_EQ(p->CurrentWeaponBehaviour(), w);
  EXPECT_TRUE(w->CanShoot());
}

TEST_F(PlayerTest, AZeroTargetPointSendsTheBulletStraightUp) {
  PlayerBehaviour* p = MakePlayer({1});
  PlayerWeapon* w = p->CurrentWeaponBehaviour();
  // A zero vector counts as having no target, not as the world origin, so the weapon does not aim
  // at that point.
  w->Fire({0, 0, 0});
  // This is a direction, not a position: a y of 1 in a unit vector means straight up.
  const Vec3 muzzle = w->BulletPosition->GetTransform().Forward();
  EXPECT_NEAR(muzzle.y, 1.0f, 1e-4f);
}

TEST_F(PlayerTest, AFirstPersonScopeKicksEachShotAndTurnsBackByATenthPerFrame) {
  PlayerBehaviour* p = MakePlayer({8});  // AWM
  PlayerWeapon* w = p->CurrentWeaponBehaviour();
  ASSERT_TRUE(w->ScopeSettings.IsFPS);
  Events::AimActivateRequested.Call();
  ASSERT_TRUE(p->IsAiming());
  ASSERT_TRUE(w->IsScoping());
  // The resting pose is the reference for the kick: the angle between it and the weapon's local
  // rotation is what remains to be turned back.
  Engine::Transform& rest = w->ScopeSettings.WeaponLocalPositionRotation->GetTransform();
  EXPECT_EQ(w->GetTransform().Parent(), &w->ScopeSettings.WeaponParent->GetTransform());
  w->Fire({0, 0, 50});
  // The return starts at once: the shot's own frame already takes back the first tenth.
  const float kicked = Engine::Math::Angle(w->GetTransform().LocalRotation(), rest.LocalRotation());
  EXPECT_NEAR(kicked, 3.0f * 0.9f, 0.01f);
  Step(1);
  const float after = Engine::Math::Angle(w->GetTransform().LocalRotation(), rest.LocalRotation());
  // Each frame keeps nine tenths of the remaining angle: 3 degrees become 2.7 in the frame of the
  // shot and 2.43 one frame later.
  EXPECT_NEAR(after, 3.0f * 0.81f, 0.01f);
  // The angle shrinks by a factor and not by a fixed amount, so it is compared with a small limit.
  // From 3 degrees, 0.9 per frame gets below 0.001 after about 76 frames, well within 300.
  ASSERT_TRUE(StepUntil(
      [&] { return Engine::Math::Angle(w->GetTransform().LocalRotation(), rest.LocalRotation()) < 1e-3f; },
      300));
  // The same event that started aiming ends it, and the weapon leaves the scope's parent again.
  Events::AimActivateRequested.Call();
  EXPECT_FALSE(w->IsScoping());
  EXPECT_NE(w->GetTransform().Parent(), &w->ScopeSettings.WeaponParent->GetTransform());
}

}  // namespace PlayerTests
