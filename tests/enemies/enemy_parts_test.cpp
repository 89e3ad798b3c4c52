// The soldier's weapon, hit boxes, death, health bar, wave generator, template and settings
// validation.
#include "content/soldier/soldier_template.h"
#include "enemies/enemy_behaviour.h"
#include "enemies/enemy_damagable.h"
#include "enemies/enemy_generator.h"
#include "enemies/enemy_health_bar.h"
#include "enemies/enemy_weapon.h"
#include "enemies/enemy_world.h"
#include "levels/enemy_check.h"
#include "platform/animation/animator.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/templates.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/store/store.h"
#include "player/bullets.h"
#include "player/layers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace EnemyTest {
namespace {

using Engine::GameObject;
using Engine::Vec3;
using Gunward::EnemyBehaviour;

// Fixture for tests that call weapon, hit-box and death methods directly. Damage, deaths and log
// output are mostly checked straight after the call, and Step is used only where the outcome
// depends on a frame passing.
class SoldierParts : public EnemyWorld {
 protected:
  // A player bullet that is never flown: only its damage and place matter to a hit box.
  Gunward::PlayerBullet* Bullet(float damage) {
    // The object is deactivated before the component is added, so the bullet is never attached to
    // an active object. Each call creates a new object, so repeated hits in a loop never reuse a
    // bullet.
    GameObject* g = GameObject::Create("TestBullet");
    g->SetActive(false);
    auto* b = g->AddComponent<Gunward::PlayerBullet>();
    b->damage = damage;
    return b;
  }
  // Searches the soldier's hierarchy for the named node. Null means either that the node is
  // missing or that it carries no T, so a renamed bone and a lost hit box look the same to the
  // caller.
  template <class T>
  static T* HitBoxOn(EnemyBehaviour* e, const char* node) {
    Engine::Transform* t = e->GetTransform().FindDeep(node);
    return t ? t->GetGameObject().GetComponent<T>() : nullptr;
  }
  EnemyBehaviour* Soldier(Vec3 feet = {-30, 0, -30}) { return Place({}, feet, 0); }
};

TEST_F(SoldierParts, TwoFireCallsInOneFrameFireOnceAndTheWeaponIsReadyAfterItsInterval) {
  EnemyBehaviour* e = Soldier();
  Gunward::EnemyWeapon* w = e->WeaponSettings.Weapon.Get();
  ASSERT_TRUE(w);
  w->BulletTemplate.clear();  // no bullet needed to count shots
  EXPECT_TRUE(w->CanShoot());
  EXPECT_TRUE(w->Fire({0, 1, 0}));
  EXPECT_FALSE(w->Fire({0, 1, 0}));
  EXPECT_FALSE(w->CanShoot());
  // The predicate counts its own calls. At 60 frames a second 0.14 s is 8.4 frames, so the first
  // whole frame that satisfies the lower bound is the ninth (0.15 s). The upper bound leaves room
  // for a tenth (about 0.167 s).
  int frames = 0;
  ASSERT_TRUE(StepUntil(
      [&] {
        ++frames;
        return w->CanShoot();
      },
      30));
  EXPECT_GE(frames * Frame, 0.14f);
  EXPECT_LE(frames * Frame, 0.14f + 2 * Frame);
  EXPECT_TRUE(w->Fire({0, 1, 0}));
}

TEST_F(SoldierParts, AShotLaunchesAnEnemyBulletFromTheMuzzleTowardThePointNamingItsWeapon) {
  EnemyBehaviour* e = Soldier();
  Gunward::EnemyWeapon* w = e->WeaponSettings.Weapon.Get();
  const Vec3 target{-30, 1.5f, 0};
  ASSERT_TRUE(w->Fire(target));
  // No frame runs between Fire and these checks, so the bullet must still be exactly at the
  // muzzle.
  GameObject* bullet = GameObject::Find("EnemyBullet");
  ASSERT_TRUE(bullet);
  auto* b = bullet->GetComponent<Gunward::EnemyBullet>();
  ASSERT_TRUE(b);
  // The bullet names the weapon's own object as its master, not the soldier that holds it.
  EXPECT_EQ(b->MasterOfBullet(), &w->GetGameObject());
  const Vec3 muzzle = w->BulletPosition->GetTransform().Position();
  EXPECT_LT(Engine::Math::Distance(bullet->GetTransform().Position(), muzzle), 1e-4f);
  // The direction is measured from the muzzle rather than from the soldier's feet, because the
  // muzzle is offset from the body. A dot product above 0.9999 allows less than one degree of
  // error.
  EXPECT_GT(Engine::Math::Dot(bullet->GetTransform().Forward(), Engine::Math::Normalized(target - muzzle)),
            0.9999f);
}

TEST_F(SoldierParts, AHeadshotKillsASoldierWithThirtyLeftAndIsCountedOnlyWhileItLives) {
  EnemyBehaviour* e = Soldier();
  auto* chest = HitBoxOn<Gunward::EnemyDamagable>(e, "Chest");
  auto* head = HitBoxOn<Gunward::EnemyDamagableHead>(e, "Head");
  ASSERT_TRUE(chest && head);
  // The multiplier is fixed here so the arithmetic does not depend on the template: seven chest
  // hits of 10 take 100 down to 30, then one head hit of 10 * 4 takes it to -10. Hit points are
  // not clamped at zero.
  head->_damageMultiplier = 4;
  for (int i = 0; i < 7; ++i) chest->OnBulletHit(Bullet(10));
  EXPECT_FLOAT_EQ(e->GetHP(), 30);
  EXPECT_EQ(headshots, 0);  // body hits are no headshots
  head->OnBulletHit(Bullet(10));
  EXPECT_FLOAT_EQ(e->GetHP(), -10);
  EXPECT_FALSE(e->IsAlive());
  EXPECT_EQ(headshots, 1);
  EXPECT_EQ(killed, 1);
  // The corpse's head: nothing changes, no headshot.
  head->OnBulletHit(Bullet(10));
  EXPECT_FLOAT_EQ(e->GetHP(), -10);
  EXPECT_EQ(headshots, 1);
  EXPECT_EQ(killed, 1);
}

TEST_F(SoldierParts, ALethalBulletAndAGrenadeInOneFrameHandleTheDeathOnce) {
  // Starting from 5 shows that a death adds to the stored total instead of overwriting it.
  Engine::Store::SetInt("totalenemykills", 5);
  EnemyBehaviour* e = Soldier();
  // Read after the soldier exists, so anything its creation does to the counter is already in the
  // baseline and only the death can change it.
  const int left = Gunward::EnemyCheck::instance->opponentsLeft;
  auto* chest = HitBoxOn<Gunward::EnemyDamagable>(e, "Chest");
  chest->OnBulletHit(Bullet(150));
  e->OnGrenadeHit(nullptr);
  e->OnVehicleCollision();
  chest->OnBulletHit(Bullet(150));
  EXPECT_EQ(e->State(), "DeathState");
  EXPECT_EQ(Engine::Store::GetInt("totalenemykills"), 6);
  EXPECT_EQ(killed, 1);
  EXPECT_EQ(Gunward::EnemyCheck::instance->opponentsLeft, left - 1);
  // 100 - 150 = -50. Had the second bullet still counted, this would read -200.
  EXPECT_FLOAT_EQ(e->GetHP(), -50);
}

TEST_F(SoldierParts, ASoldierDiesWithoutAnObjectiveCounterToo) {
  // The counter is destroyed and a frame is run before the soldier is placed, so both its creation
  // and its death happen without one. The kill must still reach the stored total and the death
  // count.
  Engine::Destroy(GameObject::Find("EnemyCheck"));
  Step(1);
  EnemyBehaviour* e = Soldier();
  e->OnGrenadeHit(nullptr);
  EXPECT_FALSE(e->IsAlive());
  EXPECT_EQ(Engine::Store::GetInt("totalenemykills"), 1);
  EXPECT_EQ(killed, 1);
}

TEST_F(SoldierParts, DeathDropsTheRifleAndRemovesTheBodyAfterTheDieTime) {
  for (bool ragdoll : {false, true}) {
    SCOPED_TRACE(ragdoll ? "rag-doll" : "death animation");
    Content::SoldierSetup setup;
    setup.ragdoll = ragdoll;
    EnemyBehaviour* e = Place(setup, {-30, 0, -30}, 0);
    e->DeathSettings.EnemyDieTime = 1;
    GameObject* rifle = &e->WeaponSettings.Weapon->GetGameObject();
    // Handles are needed because both objects are gone by the end of the loop body, when a raw
    // pointer would dangle. The rifle gets its own handle since death detaches it from the body,
    // so removing the body does not by itself account for the rifle.
    Engine::Handle<GameObject> body(&e->GetGameObject());
    Engine::Handle<GameObject> dropped(rifle);
    std::vector<Engine::Rigidbody*> bodies;
    e->GetGameObject().GetComponentsInChildren<Engine::Rigidbody>(bodies, true);
    // Without this check the two loops over the bodies would pass on an empty list and prove
    // nothing.
    ASSERT_FALSE(bodies.empty());
    for (Engine::Rigidbody* rb : bodies) EXPECT_TRUE(rb->IsKinematic());
    e->OnGrenadeHit(nullptr);
    EXPECT_EQ(rifle->GetTransform().Parent(), nullptr);
    EXPECT_FALSE(rifle->GetComponent<Engine::Rigidbody>()->IsKinematic());
    // The animator stays on only when the death is animated. The rigid bodies are released from
    // kinematic in both variants.
    EXPECT_EQ(e->GetComponent<Engine::Animator>()->Enabled(), !ragdoll);
    for (Engine::Rigidbody* rb : bodies) EXPECT_FALSE(rb->IsKinematic());
    // 70 frames are about 1.17 s, just past the die time of 1 s set above.
    Step(70);
    EXPECT_FALSE(body);
    EXPECT_FALSE(dropped);
  }
}

TEST_F(SoldierParts, TheHealthBarShowsTheHitPointsFacesThePlayerAndGoesAwayOnDeath) {
  MakePlayer({-20, 0, -30});
  EnemyBehaviour* e = Soldier({-30, 0, -30});
  auto* healthBar = e->GetComponent<Gunward::EnemyHealthBar>();
  ASSERT_TRUE(healthBar);
  Engine::WorldBar* bar = healthBar->fillImage.Get();
  ASSERT_TRUE(bar);
  EXPECT_FLOAT_EQ(bar->fill, 1);
  HitBoxOn<Gunward::EnemyDamagable>(e, "Chest")->OnBulletHit(Bullet(75));
  // 100 - 75 leaves a quarter. The fill is read before any frame runs, so the hit itself must
  // update the bar, while the turn toward the player is checked only after a step.
  EXPECT_FLOAT_EQ(bar->fill, 0.25f);
  Step(1);
  // Upright, turned toward the player at +x.
  const Engine::Transform& holder = healthBar->holder->GetTransform();
  EXPECT_NEAR(holder.Forward().x, 1, 1e-3f);
  EXPECT_NEAR(holder.Up().y, 1, 1e-3f);
  e->OnGrenadeHit(nullptr);
  EXPECT_FALSE(healthBar->holder->ActiveSelf());
}

TEST_F(SoldierParts, TheGeneratorSendsTheSecondWaveWhenTheFirstIsDeadAndThenNothingMore) {
  const std::vector<Vec3> first{{-30, 0, -30}, {-28, 0, -30}, {-26, 0, -30}};
  const std::vector<Vec3> second{{-30, 0, -20}, {-28, 0, -20}};
  Gunward::EnemyGenerator* g = Content::BuildWaveGenerator(first, second);
  // A soldier the generator did not make: its death does not move the waves on.
  EnemyBehaviour* stranger = Soldier({20, 0, 20});
  // Three soldiers of the first wave plus the stranger. No frame has been stepped yet, so the
  // first wave appears as soon as the generator is built.
  ASSERT_EQ(created, 4);
  EXPECT_EQ(g->AliveEnemies(), 3);
  stranger->OnGrenadeHit(nullptr);
  EXPECT_EQ(g->AliveEnemies(), 3);
  EXPECT_EQ(g->CurrentWaveIndex(), 0);
  // The stranger is filtered out by identity, which leaves the generator's soldiers in creation
  // order. The position check on wave[2] confirms that this order follows the order of the spawn
  // points.
  std::vector<Engine::Handle<EnemyBehaviour>> wave;
  for (auto& h : createdSoldiers)
    if (h.Get() != stranger) wave.push_back(h);
  ASSERT_EQ(wave.size(), 3u);
  EXPECT_LT(Engine::Math::Distance(wave[2]->GetTransform().Position(), first[2]), 0.1f);
  wave[0]->OnGrenadeHit(nullptr);
  wave[1]->OnGrenadeHit(nullptr);
  Step(1);
  // Two of three dead is not enough: the next wave waits for the last soldier of the current one.
  EXPECT_EQ(created, 4);
  wave[2]->OnGrenadeHit(nullptr);
  Step(1);
  EXPECT_EQ(created, 6);
  EXPECT_EQ(g->CurrentWaveIndex(), 1);
  EXPECT_EQ(g->AliveEnemies(), 2);
  // Indices 0 to 3 hold the first wave and the stranger, so 4 and 5 are the second wave.
  createdSoldiers[4]->OnGrenadeHit(nullptr);
  createdSoldiers[5]->OnGrenadeHit(nullptr);
  Step(2);
  EXPECT_EQ(created, 6);
  // After the last wave the index rests at 2, one past the final wave, and nothing more is
  // created.
  EXPECT_EQ(g->CurrentWaveIndex(), 2);
}

TEST_F(SoldierParts, AGeneratorWhoseFirstWaveHasNoPointsNeverSpawns) {
  const std::vector<Vec3> second{{-30, 0, -20}};
  Content::BuildWaveGenerator({}, second);
  EnemyBehaviour* stranger = Soldier({20, 0, 20});
  stranger->OnGrenadeHit(nullptr);
  Step(5);
  // The one soldier created is the stranger. Its death does not push the generator past the empty
  // wave, so the second wave's point stays unused.
  EXPECT_EQ(created, 1);
}

TEST_F(SoldierParts, TheSoldierTemplateCarriesHitBoxesOnTheirLayerAndSeesThePlayerAndCars) {
  GameObject* copy = Engine::Templates::Instantiate("Soldier", {-30, 0, -30});
  ASSERT_TRUE(copy);
  Step(1);
  EnemyBehaviour* e = copy->GetComponent<EnemyBehaviour>();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->State(), "IdleState");
  std::vector<Gunward::EnemyDamagable*> boxes;
  copy->GetComponentsInChildren<Gunward::EnemyDamagable>(boxes);
  EXPECT_GE(boxes.size(), 10u);
  int heads = 0;
  for (Gunward::EnemyDamagable* box : boxes) {
    EXPECT_EQ(box->GetGameObject().Layer(), Gunward::Layers::EnemyDamagableLayer);
    // The head box derives from the ordinary hit box, so it is already among the collected boxes
    // and has to be told apart by its dynamic type.
    if (dynamic_cast<Gunward::EnemyDamagableHead*>(box)) {
      ++heads;
      EXPECT_GT(box->_damageMultiplier, 1);
    }
  }
  EXPECT_EQ(heads, 1);
  // The mask holds one bit per layer number, so each layer is tested by shifting 1 by that number.
  const uint32_t mask = e->VisionSettings.VisionLayers;
  EXPECT_TRUE(mask & (1u << Gunward::Layers::PlayerLayer));
  EXPECT_TRUE(mask & (1u << Gunward::Layers::VehicleLayer));
  EXPECT_TRUE(e->VisionSettings.VisionPosition);
  EXPECT_TRUE(e->SettingsIK.Spine);
  EXPECT_TRUE(e->BloodEffect);
  EXPECT_EQ(e->WeaponSettings.Weapon->BulletTemplate, "EnemyBullet");
  EXPECT_TRUE(e->WeaponSettings.Weapon->FireParticleSystem);
  // Patrol points of a built route lie on the walkable surface.
  EnemyBehaviour* walker =
      Enemy(Content::BuildPatrolSoldier({{{-10, 3, -40}, 0}, {{-10, -2, -30}, 0}}, {-10, 0, -40}, 0));
  // The two points were given at heights 3 and -2, so both must have been moved vertically to end
  // up near 0.
  for (const auto& w : walker->PatrollingSettings.Waypoints)
    EXPECT_NEAR(w.Destination->GetTransform().Position().y, 0, 0.3f);
}

TEST_F(SoldierParts, ValidationCorrectsTheSettingsAndSaysWhatWasWrong) {
  // Each row gives four input settings, the four values expected after validation, and the exact
  // errors in the order they are logged.
  struct Case {
    float timeBeforeShot, inner, outer, max;
    float wantTime, wantInner, wantOuter, wantMax;
    std::vector<std::string> messages;
  };
  const std::string shot =
      "TimeBeforeShot has to be more or equal 0 and less than EnemyWeapon.shootFrequency. It is a delay that "
      "used to stop Enemy from tracking player before shoot.";
  const std::string innerLess = "InnerAttackRadius must be less than OuterAttackRadius.";
  const std::string maxMore =
      "MaxPlayerDetectionRadius must be more than InnerAttackRadius and OuterAttackRadius.";
  // Corrections build on each other. With inner 10 and outer -5, outer first becomes 0, inner is
  // then lowered to 0, and outer ends 0.1 above it, giving two messages. A delay of 0.5 is cut to
  // the weapon's 0.14 s interval, and a maximum of 38 is raised to 40.1, just above the outer
  // radius.
  const Case cases[] = {
      {0.1f, 35, 40, 150, 0.1f, 35, 40, 150, {}},
      {-1, 35, 40, 150, 0, 35, 40, 150, {shot}},
      {0.5f, 35, 40, 150, 0.14f, 35, 40, 150, {shot}},
      {0.1f, -5, 40, 150, 0.1f, 0, 40, 150, {"InnerAttackRadius must be more than 0."}},
      {0.1f, 10, -5, 150, 0.1f, 0, 0.1f, 150, {"OuterAttackRadius must be more than 0.", innerLess}},
      {0.1f, 50, 40, 150, 0.1f, 40, 40.1f, 150, {innerLess}},
      {0.1f, 35, 40, 38, 0.1f, 35, 40, 40.1f, {maxMore}},
  };
  // One soldier serves all rows. That works because every row writes all four settings before
  // validating, so nothing carries over from the previous one.
  EnemyBehaviour* e = Soldier();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.timeBeforeShot << " " << c.inner << " " << c.outer << " " << c.max);
    e->WeaponSettings.TimeBeforeShot = c.timeBeforeShot;
    e->InnerAttackRadius = c.inner;
    e->OuterAttackRadius = c.outer;
    e->MaxPlayerDetectionRadius = c.max;
    // A new capture is made for each row after the settings are written, so it holds only what
    // this validation logs. Entries of other levels are dropped before the comparison.
    Engine::LogCapture log;
    e->OnValidate();
    EXPECT_FLOAT_EQ(e->WeaponSettings.TimeBeforeShot, c.wantTime);
    EXPECT_FLOAT_EQ(e->InnerAttackRadius, c.wantInner);
    EXPECT_FLOAT_EQ(e->OuterAttackRadius, c.wantOuter);
    EXPECT_FLOAT_EQ(e->MaxPlayerDetectionRadius, c.wantMax);
    std::vector<std::string> errors;
    for (const Engine::LogEntry& entry : log.Entries())
      if (entry.level == Engine::LogLevel::Error) errors.push_back(entry.message);
    EXPECT_EQ(errors, c.messages);
  }
}

}  // namespace
}  // namespace EnemyTest
