// The player in a fight: damage, death, the low-health effect, stars and cash, grenades (fuse,
// hold, throw, blast radius, read-out, the stored count) and auto-fire at soldiers.
#include "content/soldier/soldier_template.h"
#include "content/weapons/grenade_template.h"
#include "content/zombie/zombie_template.h"
#include "core/events.h"
#include "core/object_pools.h"
#include "enemies/enemy_behaviour.h"
#include "input/desktop_input.h"
#include "levels/spawn_controller.h"
#include "platform/animation/animation_hash.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/templates.h"
#include "platform/input/input.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"
#include "player/bullets.h"
#include "player/grenades.h"
#include "player/layers.h"
#include "player/player_autoshoot.h"
#include "player_fixture.h"
#include "progress/my_audio_manager.h"
#include "testkit/temp_dir.h"

#include <algorithm>

namespace PlayerTests {
namespace {

using Engine::GameObject;
using Engine::Vec3;
using Gunward::PlayerBehaviour;
using Norvik::Events;

// Counts of the player's notifications while a test runs.
struct Heard {
  // Static because the handlers are plain functions without an object. The values outlive a test,
  // so the fixture clears the three counts before it subscribes.
  static inline int changedHP = 0;
  static inline int died = 0;
  static inline int fire = 0;
  // Not cleared by the fixture; the test that reads it sets it to false first.
  static inline bool diedWithThrowTrigger = false;
  static void OnChangedHP() { ++changedHP; }
  static void OnDied() { ++died; }
  static void OnFire() { ++fire; }
};

// Builds the services and scene objects that a fight touches, then listens to the player's events.
// Tests drive the player directly or through requests such as GrenadeStartThrowRequest, step the
// world, and compare hit points, the counts in Heard and the values in the store. The destructor
// takes the handlers off again, since the events are global and would otherwise go on calling them
// in later tests.
class CombatTest : public PlayerTest {
 protected:
  CombatTest() {
    // Each test has a store in its own temporary directory, so cash, grenades and deaths saved by
    // one test do not reach the next.
    Engine::Store::Open(dir.Path());
    Engine::Tweens::Install(world.Runtime());
    Engine::Audio::Install(world.Runtime(), true);
    Engine::Navigation::Install(world.Runtime());
    // The level controller with the overlay, the star images and the music it switches, and the
    // sound service that plays the star effect.
    GameObject* level = GameObject::Create("SpawnController");
    level->AddComponent<Engine::AudioSource>();
    SpawnController* controller = level->AddComponent<SpawnController>();
    controller->Damage = Hidden("Damage");
    // The index is part of the name, and the star test looks the images up by it: "Star0" to
    // "Star2" and "StarReward0" to "StarReward2".
    for (size_t i = 0; i < 3; ++i) {
      controller->Stars[i] = Hidden("Star" + std::to_string(i));
      controller->StarsReward[i] = Hidden("StarReward" + std::to_string(i));
    }
    GameObject* sounds = GameObject::Create("Sounds");
    sounds->AddComponent<Engine::AudioSource>();
    sounds->AddComponent<MyAudioManager>();
    Engine::Store::SetInt("MUSIC", 1);
    Heard::changedHP = Heard::died = Heard::fire = 0;
    Events::PlayerChangedHP.Subscribe(&Heard::OnChangedHP);
    Events::PlayerDied.Subscribe(&Heard::OnDied);
  }
  ~CombatTest() override {
    Events::PlayerChangedHP.Unsubscribe(&Heard::OnChangedHP);
    Events::PlayerDied.Unsubscribe(&Heard::OnDied);
    Events::FireRequested.Unsubscribe(&Heard::OnFire);
    // Runs before the members are destroyed, so the store is closed while its directory still
    // exists.
    Engine::Store::Close();
  }

  static GameObject* Hidden(const std::string& name) {
    GameObject* g = GameObject::Create(name);
    // Starts inactive, so Shown returns false for it until the tested code activates it.
    g->SetActive(false);
    return g;
  }
  static bool Shown(const std::string& name) {
    return GameObject::Find(name) != nullptr;  // finds active objects only
  }
  // Star sounds started since the last call.
  static int StarSounds() {
    int n = 0;
    // Taking the records also empties the list, so a caller can discard old sounds by calling this
    // and ignoring the result.
    for (const Engine::Audio::StartRecord& r : Engine::Audio::TakeStarts()) n += r.clip == "StarShow";
    return n;
  }

  // An enemy bullet starting `distance` metres in front of the player's chest, flying at it.
  static void EnemyShot(PlayerBehaviour* p, float damage, float distance = 2) {
    GameObject* g = GameObject::Create("EnemyBullet");
    const Vec3 chest = p->GetTransform().Position() + Vec3(0, 1.2f, 0);
    g->GetTransform().SetPosition(chest + Vec3(0, 0, distance));
    // The bullet starts on the +z side of the player, so it is turned half round to fly back along
    // -z.
    g->GetTransform().SetEulerAngles({0, 180, 0});
    auto* b = g->AddComponent<Gunward::EnemyBullet>();
    // At 400 m/s a frame covers about 6.7 m, so a shot from the default 2 m arrives within one
    // frame.
    b->speed = 400;
    b->damage = damage;
    b->lifeTime = 1;
    // Only the player's layer is in the mask, so other bullets and scenery cannot stop the shot.
    b->hitLayers = 1u << Gunward::Layers::PlayerLayer;
  }

  // A grenade from the template at a world point, its fuse started (pinned where it is).
  static Gunward::AbstractGrenade* ArmedGrenade(Vec3 at, float fuse) {
    Content::RegisterGrenadeTemplate();
    GameObject* g = Engine::Templates::Instantiate(Content::GrenadeTemplateName, at);
    auto* grenade = g->GetComponent<Gunward::AbstractGrenade>();
    // Set before OnReady, which starts the fuse with this length.
    grenade->delay = fuse;
    grenade->OnReady();
    return grenade;
  }

  Testkit::TempDir dir;
};

// --- Health ---

TEST_F(CombatTest, DamageBeyondTheHitPointsClampsToZeroAndKillsOnce) {
  PlayerBehaviour* p = MakePlayer();
  p->DecreaseHP(150);
  EXPECT_EQ(p->GetCurrentHP(), 0);
  // One call gives one change notice, however far the damage goes past zero.
  EXPECT_EQ(Heard::changedHP, 1);
  EXPECT_EQ(Heard::died, 1);
  EXPECT_FALSE(p->IsAlive());
  // Healing a dead player restores the number, never the life; more damage raises the change only.
  p->FullHP();
  EXPECT_EQ(p->GetCurrentHP(), 100);
  // Two things are checked here: the death event and the stored death count stay at one, and the
  // change count goes from 1 to 2. As this call accounts for that one notice, FullHP raised none.
  p->DecreaseHP(200);
  EXPECT_EQ(Heard::died, 1);
  EXPECT_EQ(Heard::changedHP, 2);
  EXPECT_EQ(Engine::Store::GetInt("playerdeaths"), 1);
  // The upper end clamps as well: 500 points leave 100.
  p->IncreaseHP(500);
  EXPECT_EQ(p->GetCurrentHP(), 100);
}

TEST_F(CombatTest, TwoLethalBulletsInOneFrameKillOnceAndCountOneDeath) {
  PlayerBehaviour* p = MakePlayer();
  // Together the shots do 120 damage. The first leaves 40 and the second kills, and hit points
  // must stop at zero instead of reaching -20.
  EnemyShot(p, 60);
  EnemyShot(p, 60);
  Step(2);
  EXPECT_EQ(p->GetCurrentHP(), 0);
  EXPECT_EQ(Heard::died, 1);
  EXPECT_EQ(Engine::Store::GetInt("playerdeaths"), 1);
}

TEST_F(CombatTest, TheLowHealthEffectComesAtThirtyAndBelow) {
  PlayerBehaviour* p = MakePlayer();
  GameObject* overlay = SpawnController::instance1->Damage.Get();
  p->DecreaseHP(69);
  EXPECT_FALSE(overlay->ActiveSelf());  // 31 left
  p->DecreaseHP(1);
  EXPECT_TRUE(overlay->ActiveSelf());  // 30
  // Hidden by hand so that the next check can pass only if the player shows the overlay again.
  // Without this it would still be active from the step before.
  overlay->SetActive(false);
  p->DecreaseHP(5);
  EXPECT_TRUE(overlay->ActiveSelf());
  overlay->SetActive(false);
  // 30 - 5 + 2 = 27, still within the limit of 30. The later 20 points bring it to 47, and the
  // overlay must stay hidden.
  p->IncreaseHP(2);  // healed but still low: shown again
  EXPECT_TRUE(overlay->ActiveSelf());
  overlay->SetActive(false);
  p->IncreaseHP(20);
  EXPECT_FALSE(overlay->ActiveSelf());
}

TEST_F(CombatTest, StarsAndCashFollowTheRemainingHealth) {
  struct Case {
    float hp;
    int stars;
    int effects;
    int cash;
  };
  // The pairs sit on both sides of each limit: 70 still earns three stars and 69.5 two, 40.5 still
  // earns two and 40 one. Three stars pay 150, two pay 100, and one pays nothing.
  for (const Case c : {Case{100, 3, 3, 150}, Case{70, 3, 3, 150}, Case{69.5f, 2, 2, 100},
                       Case{40.5f, 2, 2, 100}, Case{40, 1, 1, 0}, Case{5, 1, 1, 0}}) {
    SCOPED_TRACE(c.hp);
    PlayerBehaviour* p = MakePlayer();
    p->DecreaseHP(100 - c.hp);
    Engine::Store::SetInt("cash", 1000);
    // Throws away the sounds recorded so far, so the counts below belong to this case alone.
    StarSounds();
    p->CheckingStar();
    // The cash lands at once; the effects follow half a second apart.
    EXPECT_EQ(Engine::Store::GetInt("cash"), 1000 + c.cash);
    for (int i = 0; i < 3; ++i) {
      // The images are not reset between cases, and the star counts fall from case to case. Star2,
      // shown at 70 points, must therefore be inactive again at 69.5.
      EXPECT_EQ(Shown("Star" + std::to_string(i)), i < c.stars) << i;
      // Only the reward image for the exact result is active: two stars show StarReward1 and
      // neither of the others.
      EXPECT_EQ(Shown("StarReward" + std::to_string(i)), i == c.stars - 1) << i;
    }
    Step(1);
    EXPECT_EQ(StarSounds(), 0);
    // With the frame before, this makes 34 frames or about 0.57 s, just past the first half-second
    // delay and well before the second.
    Step(33);
    EXPECT_EQ(StarSounds(), 1);
    Step(120);
    // The 1 is the sound already taken from the list above. Another two seconds leave time for the
    // remaining effects, the third of which is due at about 1.5 s.
    EXPECT_EQ(1 + StarSounds(), c.effects);
    // The object goes at the end of a frame, so the step below is needed before the next case
    // makes a new player.
    Engine::Destroy(&p->GetGameObject());
    Step();
  }
}

TEST_F(CombatTest, AZombieStrikeTakesItsDamage) {
  PlayerBehaviour* p = MakePlayer();
  GameObject* z = Content::BuildZombie({0, 0, 30});
  auto* zombie = z->GetComponent<Gunward::ZombieBehaviour>();
  zombie->damage = 12;
  // The strike is called directly, so the zombie's distance of 30 m and its animation play no
  // part. Only its damage value counts: 100 - 12 = 88.
  p->OnZombieHit(zombie);
  EXPECT_EQ(p->GetCurrentHP(), 88);
  EXPECT_EQ(Heard::changedHP, 1);
}

// --- Grenades ---

TEST_F(CombatTest, TheOwnGrenadeKillsWithinTwoMetresAndNotAtTwo) {
  // The limit itself is outside the deadly radius: 1.9 m kills and exactly 2.0 m does not.
  for (const auto& [distance, dies] :
       {std::pair{1.9f, true}, std::pair{2.0f, false}, std::pair{3.0f, false}}) {
    SCOPED_TRACE(distance);
    PlayerBehaviour* p = MakePlayer({0}, {0, 0.05f, 0});
    const Vec3 feet = p->GetTransform().Position();
    // Offset along x only and at the height of the feet, so the distance between the two positions
    // is exactly the case's value.
    Gunward::AbstractGrenade* g = ArmedGrenade(feet + Vec3(distance, 0, 0), 0.1f);
    // The grenade goes away after its blast, so the wait needs a handle that turns null. The plain
    // pointer would dangle.
    Engine::Handle<Gunward::AbstractGrenade> handle = g;
    ASSERT_TRUE(StepUntil([&] { return !handle.Get(); }, 60));
    EXPECT_EQ(p->IsAlive(), !dies);
    // Hit points are not what kills: they stay as they were.
    EXPECT_EQ(p->GetCurrentHP(), 100);
    Engine::Destroy(&p->GetGameObject());
    Step();
  }
}

TEST_F(CombatTest, TheBlastKillsSoldiersAndZombiesAndPushesBodies) {
  Content::RegisterSoldierTemplates();
  auto* soldier = Content::BuildStandingAttacker({0, 0, 20})->GetComponent<Gunward::EnemyBehaviour>();
  auto* zombie = Content::BuildZombie({3, 0, 20})->GetComponent<Gunward::ZombieBehaviour>();
  GameObject* crate = Box("Crate", {0, 0.5f, 17}, {1, 1, 1});
  auto* body = crate->AddComponent<Engine::Rigidbody>();
  GameObject* far = Content::BuildZombie({0, 0, 30});
  Step(2);
  // From this point the soldier is about 1.4 m away, the zombie and the crate about 2.2 to 2.3 m,
  // and the far zombie 11 m. The zombie dies beyond the 2 m that spares the player, so enemies are
  // reached at a greater distance.
  ArmedGrenade({1, 0.2f, 19}, 0.05f);
  Step(20);
  EXPECT_FALSE(soldier->IsAlive());
  EXPECT_FALSE(zombie->IsAlive());
  EXPECT_TRUE(far->GetComponent<Gunward::ZombieBehaviour>()->IsAlive());
  // The crate stands at z = 17 and the blast at z = 19, so a push away from it lowers z.
  EXPECT_LT(body->GetTransform().Position().z, 17.0f);
}

TEST_F(CombatTest, AGrenadeHeldFiveSecondsExplodesInTheHandAndKillsThePlayer) {
  PlayerBehaviour* p = MakePlayer();
  Engine::Store::SetInt("grenades", 3);
  Events::GrenadeStartThrowRequest.Call();
  ASSERT_TRUE(p->IsThrowingGrenade());
  Gunward::AbstractGrenade* grenade = p->CurrentGrenade();
  ASSERT_NE(grenade, nullptr);
  EXPECT_TRUE(grenade->IsInHand());
  EXPECT_EQ(Engine::Store::GetInt("grenades"), 2);
  // A second request while one is in hand is refused and costs nothing.
  Events::GrenadeStartThrowRequest.Call();
  EXPECT_EQ(Engine::Store::GetInt("grenades"), 2);
  // 240 frames are 4 s of the 5 s fuse, so the player has to be alive still. The 70 frames allowed
  // below run to about 5.2 s, just past its end.
  Step(60 * 4);
  EXPECT_TRUE(p->IsAlive());
  ASSERT_TRUE(StepUntil([p] { return !p->IsAlive(); }, 70));
  EXPECT_EQ(p->CurrentGrenade(), nullptr);
  EXPECT_EQ(Heard::died, 1);
}

TEST_F(CombatTest, TheFuseReadOutCountsWholeSecondsDown) {
  using Gunward::PlayerGrenade;
  // Part seconds round up and the number is padded to two digits: 4.01 reads "05s", 4.0 reads
  // "04s" and 0.2 reads "01s". Zero therefore does not appear while any time is left.
  EXPECT_EQ(PlayerGrenade::FuseText(5), "05s");
  EXPECT_EQ(PlayerGrenade::FuseText(4.01f), "05s");
  EXPECT_EQ(PlayerGrenade::FuseText(4.0f), "04s");
  EXPECT_EQ(PlayerGrenade::FuseText(0.2f), "01s");
  EXPECT_EQ(PlayerGrenade::FuseText(12), "12s");
  PlayerBehaviour* p = MakePlayer();
  Engine::Store::SetInt("grenades", 1);
  Events::GrenadeStartThrowRequest.Call();
  Step();
  // Gives null if the grenade in hand is of another type, and the assertion below then ends the
  // test before infoText is read.
  auto* grenade = dynamic_cast<PlayerGrenade*>(p->CurrentGrenade());
  ASSERT_NE(grenade, nullptr);
  ASSERT_NE(grenade->infoText.Get(), nullptr);
  EXPECT_EQ(grenade->infoText.Get()->GetText(), "05s");
  // With the first step, 251 frames or about 4.18 s have gone by. Some 0.82 s of the fuse are
  // left, which round up to one.
  Step(60 * 4 + 10);
  EXPECT_EQ(grenade->infoText.Get()->GetText(), "01s");
}

TEST_F(CombatTest, ReleasingThrowsOnTheClipsReleaseMomentAndDrawsTheArcUntilThen) {
  PlayerBehaviour* p = MakePlayer();
  GameObject* arcObject = Content::BuildGrenadeArc();
  auto* line = arcObject->GetComponent<Engine::LineRenderer>();
  Engine::Store::SetInt("grenades", 1);
  Events::GrenadeStartThrowRequest.Call();
  Step(30);
  ASSERT_GT(line->PositionCount(), 2u);
  // The arc starts in the hand and ends on the ground.
  EXPECT_NEAR(line->positions.back().y, 0.0f, 0.1f);
  Gunward::AbstractGrenade* grenade = p->CurrentGrenade();
  Engine::Handle<Gunward::AbstractGrenade> handle = grenade;
  Events::GrenadeFinishThrowRequest.Call();
  // The finish request only starts the throw. The grenade stays in the hand until the clip reaches
  // its release moment, so a caller must not expect it in flight at once.
  EXPECT_TRUE(grenade->IsInHand());
  // The wait ends when the grenade is gone or has left the hand. The assertion after it rules out
  // the first, such as an explosion before the release.
  ASSERT_TRUE(StepUntil([&] { return !handle.Get() || !handle.Get()->IsInHand(); }, 120));
  ASSERT_NE(handle.Get(), nullptr);
  EXPECT_EQ(line->PositionCount(), 0u);
  // The player's throwing state lasts beyond the release and ends by itself, so it has its own
  // wait.
  ASSERT_TRUE(StepUntil([p] { return !p->IsThrowingGrenade(); }, 120));
  // Thrown forward and up, it lands well away and explodes there, leaving the player alive.
  ASSERT_TRUE(StepUntil([&] { return !handle.Get() || handle.Get()->HasExploded(); }, 60 * 5));
  EXPECT_TRUE(p->IsAlive());
  EXPECT_EQ(p->CurrentGrenade(), nullptr);
}

TEST_F(CombatTest, AGrenadeComesBackToItsPoolAfterItsBlastAndGoesOffAgainWhole) {
  PlayerBehaviour* p = MakePlayer();
  Engine::Store::SetInt("grenades", 2);
  // The pool is asked by this template name, so the counts below are for the copies of the
  // player's own grenade.
  const std::string& name = p->grenadeSettings.GrenadeTemplate;
  Events::GrenadeStartThrowRequest.Call();
  Gunward::AbstractGrenade* first = p->CurrentGrenade();
  ASSERT_NE(first, nullptr);
  Engine::Handle<Gunward::AbstractGrenade> handle = first;
  Events::GrenadeFinishThrowRequest.Call();
  // The handle is read without a null check here and below, because a pooled grenade is
  // deactivated and not destroyed. The limit of 6 s leaves room for the whole 5 s fuse.
  ASSERT_TRUE(StepUntil([&] { return handle.Get()->HasExploded(); }, 60 * 6));
  // Hidden where it burst while the blast plays, then back in the pool, inactive.
  EXPECT_FALSE(handle.Get()->GetComponent<Engine::MeshRenderer>()->Enabled());
  EXPECT_EQ(p->CurrentGrenade(), nullptr);
  ASSERT_TRUE(StepUntil([&] { return !handle.Get()->GetGameObject().ActiveInHierarchy(); }, 60 * 6));
  // As many copies waiting as exist means that none is still out.
  EXPECT_EQ(Norvik::Pool::ObjectPools::WaitingCount(name), Norvik::Pool::ObjectPools::CopyCount(name));
  // A request made while the player is still throwing would be refused, so the first throw has to
  // end before the second starts.
  ASSERT_TRUE(StepUntil([p] { return !p->IsThrowingGrenade(); }, 120));
  // The next throw takes the same copy, whole: shown, its full fuse, in hand, and it goes off again.
  Events::GrenadeStartThrowRequest.Call();
  Gunward::AbstractGrenade* second = p->CurrentGrenade();
  ASSERT_EQ(second, handle.Get());
  EXPECT_FALSE(second->HasExploded());
  EXPECT_TRUE(second->IsInHand());
  // Anything left over from the first use would show here, since that fuse had run down. A fresh
  // one is close to 5 s.
  EXPECT_GT(second->CurrentDelay(), 4.9f);
  EXPECT_TRUE(second->GetComponent<Engine::MeshRenderer>()->Enabled());
  Events::GrenadeFinishThrowRequest.Call();
  ASSERT_TRUE(StepUntil([&] { return second->HasExploded(); }, 60 * 6));
  EXPECT_TRUE(p->IsAlive());
}

TEST_F(CombatTest, RefusedThrowsCostNoGrenadeAndTheDesktopKeySpendsOne) {
  PlayerBehaviour* p = MakePlayer();
  Engine::Store::SetInt("grenades", 0);
  Events::GrenadeStartThrowRequest.Call();
  EXPECT_FALSE(p->IsThrowingGrenade());
  Engine::Store::SetInt("grenades", 2);
  // Two grenades are in stock now, so the refusal below can come only from driving.
  p->SetIsDrivingVehicle(true);
  Events::GrenadeStartThrowRequest.Call();
  EXPECT_FALSE(p->IsThrowingGrenade());
  EXPECT_EQ(Engine::Store::GetInt("grenades"), 2);
  p->SetIsDrivingVehicle(false);
  GameObject::Create("DesktopInput")->AddComponent<Gunward::DesktopInput>();
  Engine::Input::InjectKey(Engine::KeyCode::G, true);
  // The key is only injected above. DesktopInput needs a frame to read it and send the request.
  Step();
  EXPECT_TRUE(p->IsThrowingGrenade());
  EXPECT_EQ(Engine::Store::GetInt("grenades"), 1);
}

TEST_F(CombatTest, DyingWithAGrenadeInHandReleasesItBeforeTheDeathIsHeard) {
  PlayerBehaviour* p = MakePlayer();
  Engine::Store::SetInt("grenades", 1);
  Events::GrenadeStartThrowRequest.Call();
  Step(5);
  // Check::OnDied is a static function and cannot capture, but a local struct may use a static
  // local of the enclosing function.
  static Engine::Animator* animator;
  animator = p->GetComponent<Engine::Animator>();
  Heard::diedWithThrowTrigger = false;
  struct Check {
    static void OnDied() {
      // Read inside the death event, because the order is the point: the trigger must already be
      // set when listeners hear of the death. Looking after DecreaseHP returns would not tell
      // which came first.
      Heard::diedWithThrowTrigger = animator->GetTrigger(Engine::AnimHash("ThrowGrenade"));
    }
  };
  Events::PlayerDied.Subscribe(&Check::OnDied);
  p->DecreaseHP(100);
  Events::PlayerDied.Unsubscribe(&Check::OnDied);
  EXPECT_TRUE(Heard::diedWithThrowTrigger);
}

// --- Auto-fire ---

TEST_F(CombatTest, AutoFireShootsLivingSoldiersInAGroupButNeitherTheDeadNorZombies) {
  // Stored before the player is made, since isEnabled is expected to be true straight after,
  // without a frame in between.
  Engine::Store::SetInt("AutoShot", 1);
  PlayerBehaviour* p = MakePlayer({0});
  auto* autoshoot = p->GetComponent<Gunward::PlayerAutoshoot>();
  ASSERT_NE(autoshoot, nullptr);
  EXPECT_TRUE(autoshoot->isEnabled);
  Content::RegisterSoldierTemplates();
  GameObject* group = GameObject::Create("LevelGroup");
  GameObject* soldier = Content::BuildStandingAttacker({0, 0, 30});
  // Both enemies hang under a common parent, so the top of the hierarchy is the group and not the
  // soldier. A search from the chest has to find the soldier on the way up.
  soldier->GetTransform().SetParent(&group->GetTransform(), true);
  GameObject* zombie = Content::BuildZombie({5, 0, 30});
  zombie->GetTransform().SetParent(&group->GetTransform(), true);
  Step(2);
  auto* enemy = soldier->GetComponent<Gunward::EnemyBehaviour>();
  Engine::Transform* chest = soldier->GetTransform().FindDeep("Chest");
  Engine::Transform* zombieChest = zombie->GetTransform().FindDeep("Chest");
  ASSERT_NE(chest, nullptr);
  ASSERT_NE(zombieChest, nullptr);
  EXPECT_TRUE(Gunward::PlayerAutoshoot::IsLivingTarget(&chest->GetGameObject()));
  // The zombie is alive, so it is its kind that rules it out.
  EXPECT_FALSE(Gunward::PlayerAutoshoot::IsLivingTarget(&zombieChest->GetGameObject()));
  // The group holds a living soldier but is no target itself: the search must not go down into
  // children.
  EXPECT_FALSE(Gunward::PlayerAutoshoot::IsLivingTarget(group));
  EXPECT_FALSE(Gunward::PlayerAutoshoot::IsLivingTarget(nullptr));
  // Kills the soldier at once, without a grenade. The same chest that counted as a target above
  // must now be refused, which shows that the answer follows the soldier's life and not only its
  // type.
  enemy->OnGrenadeHit(nullptr);
  EXPECT_FALSE(enemy->IsAlive());
  EXPECT_FALSE(Gunward::PlayerAutoshoot::IsLivingTarget(&chest->GetGameObject()));
}

}  // namespace
}  // namespace PlayerTests
