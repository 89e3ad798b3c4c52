// The level props (end-prop trigger, fence, scrolling screen) and the scripted helicopter.
#include "levels/level_props.h"
#include "content/sounds/sounds.h"
#include "core/events.h"
#include "level_fixture.h"
#include "levels/helicopter.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/templates.h"
#include "platform/render/mesh_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using Engine::GameObject;
using Engine::Vec3;
using LevelTests::LevelFixture;

namespace {

// Checks that trigger props answer only to the right visitor, that a screen scrolls with the
// physics steps, and that a helicopter flies its checkpoint route. The helpers place trigger boxes
// and tagged bodies in the fixture's world; the tests move or destroy them, and the steps that
// follow deliver the contacts. The helicopter's fixture fills in the route while the object is
// inactive and then activates it, after which position and facing are read at counted times.
// Frames last 0.02 s, so the expected places and angles follow from the number of steps.
GameObject* TriggerBox(const std::string& name, Vec3 centre, Vec3 size) {
  GameObject* g = GameObject::Create(name);
  g->GetTransform().SetPosition(centre);
  auto* box = g->AddComponent<Engine::BoxCollider>();
  box->SetSize(size);
  box->SetIsTrigger(true);
  return g;
}

// A body of the given tag dropped at a place (a kinematic box: a car's or a soldier's collider).
GameObject* Body(const std::string& tag, Vec3 at) {
  GameObject* g = GameObject::Create(tag + "Body");
  g->SetTag(tag);
  g->GetTransform().SetPosition(at);
  g->AddComponent<Engine::BoxCollider>()->SetSize({1, 1, 1});
  // Kinematic, so gravity does not move the body and it stays where a test puts it.
  g->AddComponent<Engine::Rigidbody>()->SetIsKinematic(true);
  return g;
}

float Distance(Vec3 a, Vec3 b) {
  return Engine::Math::Distance(a, b);
}

}  // namespace

TEST_F(LevelFixture, TheEndPropsTriggerShowsTheEnterButtonOnlyWhileThePlayerIsInside) {
  GameObject* button = GameObject::Create("Enter");
  button->SetActive(false);
  GameObject* zone = TriggerBox("Computer", {0, 1, 0}, {3, 2, 3});
  zone->AddComponent<PCTrigger>()->Level5Button = button;
  // The soldier stands in the middle of the zone, so a hidden button shows that the tag decides
  // and not the mere overlap.
  GameObject* soldier = Body("Enemy", {0, 1, 0});
  Step(2);
  EXPECT_FALSE(button->ActiveSelf());
  // Removed before the player comes, so that the player alone can account for the button.
  Engine::Destroy(soldier);
  GameObject* player = Body("Player", {10, 1, 0});
  // The second round shows that the trigger works again after an exit.
  for (int round = 0; round < 2; ++round) {
    player->GetTransform().SetPosition({0, 1, 0});
    Step(2);
    EXPECT_TRUE(button->ActiveSelf()) << round;
    player->GetTransform().SetPosition({10, 1, 0});
    Step(2);
    EXPECT_FALSE(button->ActiveSelf()) << round;
  }
}

TEST_F(LevelFixture, OnlyThePlayersCarBreaksAFenceAndOnlyOnce) {
  int broken = 0;
  // The factory counts as well as builds, so broken tells how many copies were asked for. It
  // refers to the local counter, which is why the templates are cleared at the end of the test.
  Engine::Templates::Register("BrokenFence", [&broken] {
    ++broken;
    return GameObject::Create("BrokenFence");
  });
  GameObject* fence = TriggerBox("Fence", {0, 1, 5}, {4, 2, 0.3f});
  // Turned by 30 degrees so that the check on the copy's yaw proves the rotation was taken over;
  // an unturned copy would read 0.
  fence->GetTransform().SetRotation(Engine::Math::Euler(0, 30, 0));
  fence->AddComponent<FenceDestroy>()->DestructableObject = "BrokenFence";
  // A handle tests false once its object is destroyed, which a plain pointer could not show.
  Engine::Handle<GameObject> fenceRef(fence);
  // A soldier and the player on foot pass without effect.
  GameObject* soldier = Body("Enemy", {0, 1, 5});
  GameObject* walker = Body("Player", {0.5f, 1, 5});
  Step(3);
  EXPECT_TRUE(fenceRef);
  EXPECT_EQ(broken, 0);
  Engine::Destroy(soldier);
  Engine::Destroy(walker);
  // The car: two colliders entering in one step still make one broken fence.
  GameObject* car = Body("PlayerCar", {-0.5f, 1, 5});
  GameObject* bumper = Body("PlayerCar", {0.5f, 1, 5});
  bumper->GetTransform().SetParent(&car->GetTransform());
  Step(2);
  EXPECT_FALSE(fenceRef);
  EXPECT_EQ(broken, 1);
  GameObject* copy = GameObject::Find("BrokenFence");
  ASSERT_NE(copy, nullptr);
  EXPECT_LT(Distance(copy->GetTransform().Position(), {0, 1, 5}), 1e-4f);
  EXPECT_NEAR(copy->GetTransform().EulerAngles().y, 30, 1e-3f);
  Step(50);
  EXPECT_NE(GameObject::Find("BrokenFence"), nullptr);  // the broken copy stays
  Engine::Templates::Clear();
}

TEST_F(LevelFixture, AScreenScrollsFromTheOffsetItsMaterialStartsWith) {
  auto material = std::make_shared<Engine::Material>();
  // Neither offset is 0, so a scroll that began from zero instead of from the material would miss
  // the ranges checked below.
  material->textureOffset = {0.25f, 0.5f};
  GameObject* screen = GameObject::Create("Screen");
  screen->AddComponent<Engine::MeshRenderer>(nullptr, material);
  auto* scroll = screen->AddComponent<PC_Programing>();
  scroll->speedY = -0.2f;
  // The first step only fixes a baseline, so the differences below cover exactly the 50 steps that
  // follow: 50 x 0.02 s = 1 s, which makes them equal to the speeds.
  Step(1);
  const Engine::Vec2 first = material->textureOffset;
  Step(50);  // one second of physics steps
  EXPECT_NEAR(material->textureOffset.x - first.x, 0.1f, 1e-4f);
  EXPECT_NEAR(material->textureOffset.y - first.y, -0.2f, 1e-4f);
  EXPECT_GE(first.x, 0.25f);  // at most one step past the material's own offset
  // One step moves x by 0.1 x 0.02 = 0.002 and y by -0.2 x 0.02 = -0.004, giving 0.252 and 0.496;
  // the limits leave 0.0001 for rounding.
  EXPECT_LE(first.x, 0.2521f);
  EXPECT_LE(first.y, 0.5f);
  EXPECT_GE(first.y, 0.4959f);
  EXPECT_EQ(scroll->curX, material->textureOffset.x);
  EXPECT_EQ(scroll->curY, material->textureOffset.y);

  Engine::LogCapture log;
  GameObject::Create("Bare")->AddComponent<PC_Programing>();
  GameObject* broken = GameObject::Create("Broken");
  auto brokenMaterial = std::make_shared<Engine::Material>();
  broken->AddComponent<Engine::MeshRenderer>(nullptr, brokenMaterial);
  // Only the x speed is broken. The checks below expect x to stay at 0 while y still scrolls, so
  // one bad axis does not stop the other.
  broken->AddComponent<PC_Programing>()->speedX = std::nanf("");
  Step(10);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "no material to scroll"));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "not a number"));
  EXPECT_EQ(brokenMaterial->textureOffset.x, 0);
  EXPECT_GT(brokenMaterial->textureOffset.y, 0);
}

namespace {

class HelicopterTest : public LevelFixture {
 protected:
  // Each route entry is a checkpoint's position and the time of the leg that ends there, not of
  // the one that leaves it.
  Gunward::Helicopter* Build(std::vector<std::pair<Vec3, float>> route) {
    GameObject* g = GameObject::Create("Helicopter");
    // Kept inactive until rotor, sound and points are set, because the helicopter takes its place
    // on the route when it is activated.
    g->SetActive(false);
    heli = g->AddComponent<Gunward::Helicopter>();
    GameObject* rotor = GameObject::Create("Rotor");
    rotor->GetTransform().SetParent(&g->GetTransform());
    heli->rotor = rotor;
    heli->motorSound = g->AddComponent<Engine::AudioSource>();
    for (const auto& [at, time] : route) {
      GameObject* p = GameObject::Create("Point");
      p->GetTransform().SetPosition(at);
      heli->points.push_back({p, time});
    }
    g->SetActive(true);
    return heli;
  }
  Vec3 Where() const { return heli->GetTransform().Position(); }
  Vec3 Facing() const { return heli->GetTransform().Forward(); }

  Gunward::Helicopter* heli = nullptr;
};

}  // namespace

TEST_F(HelicopterTest, TwoCheckpointsMakeAShuttleWithATwoSecondTurnAtEachEnd) {
  const Vec3 a{0, 20, 0}, b{0, 20, 40};
  Build({{a, 4}, {b, 4}});
  // No frame has run yet: activation alone puts the helicopter on checkpoint 0.
  EXPECT_EQ(Where(), a);
  EXPECT_GT(Facing().z, 0.99f);  // checkpoint 0 looks at checkpoint 1
  Seconds(2);
  EXPECT_NEAR(Where().z, 20, 0.5f);  // half way, eased
  // 101 frames, one more than the rest of the 4 s leg needs, so rounding in the summed time cannot
  // leave it just short of b.
  Seconds(2.02f);
  EXPECT_LT(Distance(Where(), b), 1e-3f);
  // The turn on the spot: still at b, turning to face a.
  Seconds(1);
  EXPECT_LT(Distance(Where(), b), 1e-3f);
  // The clock now stands at 6.06 s: 4 s of flight, the 2 s turn and a few spare frames. The next 4
  // s bring it back to a.
  Seconds(1.04f);
  EXPECT_LT(Facing().z, -0.99f);
  Seconds(4);
  EXPECT_LT(Distance(Where(), a), 1e-3f);
  // The index is not wrapped at the route's length: it is 1 on the way to b, 2 after arriving
  // there and 3 after arriving at a.
  EXPECT_EQ(heli->nextPointIndex, 3);
}

TEST_F(HelicopterTest, AZeroTimeLegJumpsAndTheLoopComesBackAfterEveryCheckpoint) {
  const Vec3 a{0, 20, 0}, b{30, 20, 0}, c{30, 20, 30};
  Build({{a, 1}, {b, 0}, {c, 1}});
  Step(2);
  EXPECT_LT(Distance(Where(), b), 1e-3f);  // jumped at once
  // A leg flown in no time is still followed by the full two-second turn.
  Seconds(2);                              // the turn
  Seconds(1.02f);
  EXPECT_LT(Distance(Where(), c), 1e-3f);
  Seconds(2 + 1.02f);
  EXPECT_LT(Distance(Where(), a), 1e-3f);  // back at checkpoint 0 after three legs
  // Three arrivals take the index from 1 to 4, and 4 % 3 = 1 names b as the next checkpoint again.
  EXPECT_EQ(heli->nextPointIndex % 3, 1);
}

TEST_F(HelicopterTest, ABrokenLegTimeIsFlownAtOnceAndSaidSo) {
  Engine::LogCapture log;
  const Vec3 a{0, 20, 0}, b{30, 20, 0};
  Build({{a, 1}, {b, -3}});
  Step(2);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "checkpoint 1 has the leg time -3"));
  // A negative time acts like 0, so b is reached within two frames. The message counts checkpoints
  // from 0, which makes b number 1.
  EXPECT_LT(Distance(Where(), b), 1e-3f);
}

TEST_F(HelicopterTest, ARouteOfOneCheckpointLogsAndStaysAndTheRotorSpins) {
  Engine::LogCapture log;
  GameObject* g = GameObject::Create("Placed");
  g->GetTransform().SetPosition({5, 5, 5});
  g->SetActive(false);
  heli = nullptr;
  Build({{{0, 20, 0}, 1}});
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Helicopter: points count must be more than 1."));
  Seconds(3);
  // It is still where it was created; a route that is too short does not even move it to its
  // single checkpoint.
  EXPECT_EQ(Where(), Vec3(0, 0, 0));
  // The rotor turns 440 degrees a second about its own up axis.
  const Vec3 before = heli->rotor->GetTransform().Forward();
  // One frame turns the rotor by 440 x 0.02 = 8.8 degrees. Forward is at right angles to the spin
  // axis, so the angle between the two directions is the whole turn.
  Step(1);
  const float angle = Engine::Math::Angle(before, heli->rotor->GetTransform().Forward());
  EXPECT_NEAR(angle, 440 * 0.02f, 0.05f);
}

TEST_F(HelicopterTest, TheEngineSoundStopsOnPauseAndStartsAgainOnResume) {
  Build({{{0, 20, 0}, 1}, {{0, 20, 10}, 1}});
  heli->motorSound->SetClip(Engine::Sounds::Get("Helicopter"));
  // Looping keeps the clip from ending by itself, so silence after the pause comes from the event.
  heli->motorSound->SetLoop(true);
  heli->motorSound->Play();
  Step();
  // No frame runs between the call and the check: the sound has to stop inside the event call
  // itself.
  Norvik::Events::GamePaused.Call();
  EXPECT_FALSE(heli->motorSound->IsPlaying());
  Norvik::Events::GameResumed.Call();
  EXPECT_TRUE(heli->motorSound->IsPlaying());
  EXPECT_LT(heli->motorSound->Time(), 0.05f);
}
