// The zombie in a fight: the strike (one hurt per strike, only on a player, only within reach),
// damage from bullets on body and head hit boxes, grenades and cars, death handled once, and the
// health bar.
#include "zombie_fixture.h"

#include "content/zombie/zombie_template.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/templates.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_system.h"
#include "player/bullets.h"
#include "player/layers.h"
#include "zombies/zombie_damagable.h"
#include "zombies/zombie_health_bar.h"

#include <functional>
#include <string>

namespace ZombieTests {
namespace {

using Engine::Vec3;
using Gunward::ZombieBehaviour;
using Norvik::Events;

template <class T>
T* OnBone(ZombieBehaviour* z, const char* bone) {
  Engine::Transform* node = z->GetTransform().FindDeep(bone);
  return node ? node->GetGameObject().GetComponent<T>() : nullptr;
}

// --- Strike ---

TEST_F(ZombieTest, AttackClipHurtsThePlayerOncePerStrike) {
  EventCounter hits(Events::PlayerZombieHit);
  auto* player = MakePlayer({-10, 0, 0.8f});
  auto* z = MakeZombie({-10, 0, 0});
  ASSERT_TRUE(StepUntil([&] { return hits.count == 1; }, 60 * 2));
  EXPECT_FLOAT_EQ(player->GetCurrentHP(), 100 - z->damage);
  // The swipe is heard with it.
  EXPECT_GE(z->GetComponent<Engine::AudioSource>()->OneShotCount(), 1);
  // The swipe repeats every 1.2 s while the attack lasts; each pass of its strike frame hurts once.
  StepSeconds(1.2f * 3 + 0.1f);
  EXPECT_EQ(hits.count, 4);
  EXPECT_FLOAT_EQ(player->GetCurrentHP(), 100 - 4 * z->damage);
}

TEST_F(ZombieTest, StrikeWithThePlayerThreeMetresAwayHurtsNobody) {
  EventCounter hits(Events::PlayerZombieHit);
  auto* player = MakePlayer({-10, 0, 3});
  auto* z = MakeZombie({-10, 0, 0});
  Step();
  z->OnAttack();
  EXPECT_EQ(hits.count, 0);
  EXPECT_FLOAT_EQ(player->GetCurrentHP(), 100);
}

struct StrikeCase {
  const char* name;
  bool player;       // the player stands in the strike sphere
  bool stranger;     // a collider of no player on the "Player" layer sits in the sphere
  bool playerExtra;  // the player carries a second collider in the sphere
  int hurts;
};

class ZombieStrike : public ZombieTest, public ::testing::WithParamInterface<StrikeCase> {};

TEST_P(ZombieStrike, HurtsAtMostOnceAndOnlyAPlayer) {
  const StrikeCase c = GetParam();
  EventCounter hits(Events::PlayerZombieHit);
  // The strike sphere: 1 m up, 1 m ahead of a zombie at the origin of its own patch, radius 0.3.
  Gunward::PlayerBehaviour* player = c.player ? MakePlayer({-10, 0, 0.9f}) : MakePlayer({-10, 0, 8});
  if (c.stranger) Box("Crate", {-10, 1, 1}, {0.3f, 0.3f, 0.3f}, Gunward::Layers::PlayerLayer);
  if (c.playerExtra) {
    Engine::GameObject* pack = Engine::GameObject::Create("Backpack");
    pack->SetLayer(Gunward::Layers::PlayerLayer);
    pack->GetTransform().SetParent(&player->GetTransform(), false);
    pack->GetTransform().SetLocalPosition({0, 1, 0.1f});
    pack->AddComponent<Engine::SphereCollider>()->SetRadius(0.2f);
  }
  auto* z = MakeZombie({-10, 0, 0});
  Step();
  const int before = hits.count;
  z->OnAttack();
  EXPECT_EQ(hits.count - before, c.hurts);
  if (c.player) {
    EXPECT_FLOAT_EQ(player->GetCurrentHP(), 100 - z->damage * static_cast<float>(c.hurts + before));
  }
}

INSTANTIATE_TEST_SUITE_P(Colliders, ZombieStrike,
                         ::testing::Values(StrikeCase{"StrangerOnly", false, true, false, 0},
                                           StrikeCase{"StrangerAndPlayer", true, true, false, 1},
                                           StrikeCase{"PlayerWithTwoColliders", true, false, true, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ZombieTest, DeadOrFrozenZombieStrikesNobody) {
  auto* player = MakePlayer({-10, 0, 0.8f});
  auto* dead = MakeZombie({-10, 0, 0});
  Step();
  // Both zombies stand within reach; the clip's own strike frame is half a second away.
  EventCounter after(Events::PlayerZombieHit);
  dead->OnGrenadeHit(nullptr);
  dead->OnAttack();
  EXPECT_EQ(after.count, 0);
  auto* frozen = MakeZombie({-10, 0, 1.6f}, 180);
  Step();
  frozen->OnPlayerDied();
  frozen->OnAttack();
  EXPECT_EQ(after.count, 0);
  EXPECT_FLOAT_EQ(player->GetCurrentHP(), 100);
}

// --- Damage and death ---

// Shoots the hit box on a bone with a bullet of that damage.
using Shooter = std::function<void(const char* bone, float damage)>;

struct KillCase {
  const char* name;
  std::function<void(ZombieBehaviour*, const Shooter&)> kill;
};

class ZombieDeath : public ZombieTest, public ::testing::WithParamInterface<KillCase> {
 protected:
  Shooter ShooterFor(ZombieBehaviour* z) {
    return [this, z](const char* bone, float damage) {
      if (auto* head = OnBone<Gunward::ZombieDamagableHead>(z, bone))
        head->OnBulletHit(Bullet(damage));
      else if (auto* body = OnBone<Gunward::ZombieDamagable>(z, bone))
        body->OnBulletHit(Bullet(damage));
      else
        ADD_FAILURE() << "no hit box on " << bone;
    };
  }
};

TEST_P(ZombieDeath, KillIsHandledOnceWhateverComesNext) {
  EventCounter killed(Events::ZobmieKilled);
  auto* player = MakePlayer({-10, 0, 10});
  auto* z = MakeZombie({-10, 0, 0});
  z->dieTime = 1;
  Step(2);
  int died = 0;
  struct Listener {
    int* n;
    void On() { ++*n; }
  } listener{&died};
  z->onDied.Subscribe(Norvik::Handler<>(&listener, &Listener::On));

  const Shooter shoot = ShooterFor(z);
  GetParam().kill(z, shoot);
  EXPECT_FALSE(z->IsAlive());
  EXPECT_EQ(killed.count, 1);
  EXPECT_EQ(died, 1);
  EXPECT_FALSE(z->GetComponent<Engine::CharacterController>()->Enabled());
  EXPECT_FALSE(z->GetComponent<Engine::NavMeshAgent>()->Enabled());
  EXPECT_TRUE(z->GetComponent<Engine::Animator>()->GetTrigger(ZombieBehaviour::DeathHash));
  const float hp = z->GetHP();

  // A second death of every kind changes nothing.
  shoot("Chest", 500);
  shoot("Head", 500);
  z->OnGrenadeHit(nullptr);
  player->SetIsDrivingVehicle(true);
  z->OnVehicleCollision();
  z->OnPlayerDied();
  EXPECT_EQ(killed.count, 1);
  EXPECT_EQ(died, 1);
  EXPECT_FLOAT_EQ(z->GetHP(), hp);
  EXPECT_TRUE(z->CurrentState() == z->GetDeathState());

  Engine::Handle<Engine::GameObject> body = &z->GetGameObject();
  z->onDied.Unsubscribe(Norvik::Handler<>(&listener, &Listener::On));
  StepSeconds(1.2f);
  EXPECT_FALSE(body) << "the body is removed after dieTime";
}

INSTANTIATE_TEST_SUITE_P(
    Kills, ZombieDeath,
    ::testing::Values(KillCase{"BodyBullets",
                               [](ZombieBehaviour* z, const Shooter& shoot) {
                                 shoot("Chest", 60);
                                 EXPECT_TRUE(z->IsAlive());
                                 EXPECT_FLOAT_EQ(z->GetHP(), 40);
                                 shoot("Spine", 60);
                               }},
                      KillCase{"Headshot",
                               [](ZombieBehaviour*, const Shooter& shoot) {
                                 shoot("Head", 30);  // 30 x 4
                               }},
                      KillCase{"Grenade",
                               [](ZombieBehaviour* z, const Shooter&) { z->OnGrenadeHit(nullptr); }},
                      KillCase{"CarWithThePlayerDriving",
                               [](ZombieBehaviour* z, const Shooter&) {
                                 Gunward::PlayerBehaviour::GetInstance()->SetIsDrivingVehicle(true);
                                 z->OnVehicleCollision();
                               }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ZombieTest, CarWithNobodyDrivingDoesNotKill) {
  MakePlayer({-10, 0, 10});
  auto* z = MakeZombie({-10, 0, 0});
  Step();
  z->OnVehicleCollision();
  EXPECT_TRUE(z->IsAlive());
}

TEST_F(ZombieTest, HitBoxesApplyTheirMultipliersAndOnlyTheHeadAnnouncesAHeadshot) {
  EventCounter headshots(Events::ZombieHeadshot);
  MakePlayer({-10, 0, 10});
  auto* z = MakeZombie({-10, 0, 0});
  Step();
  OnBone<Gunward::ZombieDamagable>(z, "LeftUpperLeg")->OnBulletHit(Bullet(10));
  EXPECT_FLOAT_EQ(z->GetHP(), 100 - 10 * Content::ZombieLimbMultiplier);
  EXPECT_EQ(headshots.count, 0);
  // A bullet asks the node it hit for a soldier's hit box first: the zombie's head answers that,
  // and there is no body receiver beside it to be called as well.
  EventCounter soldierHeadshots(Events::EnemyHeadshot);
  ASSERT_FALSE(OnBone<Gunward::ZombieDamagable>(z, "Head"));
  Gunward::EnemyDamagable* head = OnBone<Gunward::EnemyDamagable>(z, "Head");
  ASSERT_TRUE(head);
  head->OnBulletHit(Bullet(10));
  EXPECT_FLOAT_EQ(z->GetHP(), 100 - 10 * Content::ZombieLimbMultiplier - 10 * Content::ZombieHeadMultiplier);
  EXPECT_EQ(headshots.count, 1);
  EXPECT_EQ(soldierHeadshots.count, 0);
}

TEST_F(ZombieTest, HeadHitOnADeadZombieIsNoHeadshot) {
  EventCounter headshots(Events::ZombieHeadshot);
  MakePlayer({-10, 0, 10});
  auto* z = MakeZombie({-10, 0, 0});
  Step();
  auto* head = OnBone<Gunward::ZombieDamagableHead>(z, "Head");
  head->OnBulletHit(Bullet(30));  // the killing headshot counts
  ASSERT_FALSE(z->IsAlive());
  head->OnBulletHit(Bullet(30));
  EXPECT_EQ(headshots.count, 1);
}

TEST_F(ZombieTest, BloodPlaysWhereTheBulletHit) {
  MakePlayer({-10, 0, 10});
  auto* z = MakeZombie({-10, 0, 0});
  Step();
  auto* blood = z->bloodEffect.Get();
  ASSERT_TRUE(blood);
  EXPECT_FALSE(blood->IsPlaying());
  OnBone<Gunward::ZombieDamagable>(z, "Chest")->OnBulletHit(Bullet(10, {-10, 1.4f, 0.1f}));
  EXPECT_TRUE(blood->IsPlaying());
  EXPECT_NEAR(Engine::Math::Distance(blood->GetTransform().Position(), Vec3(-10, 1.4f, 0.1f)), 0, 1e-4f);
}

// --- Health bar ---

TEST_F(ZombieTest, HealthBarShowsHitPointsFacesThePlayerAndHidesOnDeath) {
  MakePlayer({-6, 0, 0});
  auto* z = MakeZombie({-10, 0, 0});
  Step(2);
  auto* bar = z->GetComponent<Gunward::ZombieHealthBar>();
  ASSERT_TRUE(bar && bar->holder && bar->fillImage);
  EXPECT_FLOAT_EQ(bar->fillImage->fill, 1);
  OnBone<Gunward::ZombieDamagable>(z, "Chest")->OnBulletHit(Bullet(75));
  EXPECT_FLOAT_EQ(bar->fillImage->fill, 0.25f);
  // The holder turns about the vertical only, toward the player on +x.
  const Engine::Transform& h = bar->holder->GetTransform();
  EXPECT_NEAR(h.Forward().x, 1, 1e-3f);
  EXPECT_NEAR(h.Forward().y, 0, 1e-3f);
  OnBone<Gunward::ZombieDamagable>(z, "Chest")->OnBulletHit(Bullet(75));
  EXPECT_FLOAT_EQ(bar->fillImage->fill, 0);
  EXPECT_FALSE(bar->holder->ActiveSelf());
}

// --- Template ---

TEST_F(ZombieTest, TemplateMakesAZombieWhoseHitBoxesBulletsCanFind) {
  EventCounter created(Events::ZombieCreated);
  Content::RegisterZombieTemplate();
  Engine::GameObject* g = Engine::Templates::Instantiate("Zombie", {-10, 0, 0});
  ASSERT_TRUE(g);
  auto* z = g->GetComponent<ZombieBehaviour>();
  ASSERT_TRUE(z);
  Step();
  EXPECT_EQ(created.count, 1);
  // A ray along a bullet's usual layers from in front meets a hit box, not the capsule.
  Engine::RaycastHit hit;
  const uint32_t shots = (1u << Engine::LayerMask::Default) | (1u << Gunward::Layers::EnemyDamagableLayer);
  ASSERT_TRUE(Engine::Physics::Raycast({-10, 1.3f, 5}, {0, 0, -1}, hit, 10, shots));
  ASSERT_TRUE(hit.gameObject);
  EXPECT_TRUE(hit.gameObject->GetComponent<Gunward::ZombieDamagable>() ||
              hit.gameObject->GetComponent<Gunward::ZombieDamagableHead>());
  EXPECT_EQ(hit.gameObject->Layer(), Gunward::Layers::EnemyDamagableLayer);
  // Aimed at the middle of the head (wherever the pose holds it), the ray meets the head.
  Engine::Transform* headNode = z->GetTransform().FindDeep("Head");
  ASSERT_TRUE(headNode);
  const auto* headBox = headNode->GetGameObject().GetComponent<Engine::SphereCollider>();
  ASSERT_TRUE(headBox);
  const Vec3 head = headNode->TransformPoint(headBox->Center());
  const Vec3 from = head + Vec3(0, 0, 5);
  ASSERT_TRUE(Engine::Physics::Raycast(from, head - from, hit, 10, shots));
  EXPECT_TRUE(hit.gameObject->GetComponent<Gunward::ZombieDamagableHead>());
}

}  // namespace
}  // namespace ZombieTests
