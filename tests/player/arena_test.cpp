// A headless run of the arena through the keys, the mouse and the drive commands a player or the
// autopilot uses: walk to the rifle lying ahead and take it, aim at the crate, empty a magazine
// into it, reload, and read the counts back.
#include "camera/tps_camera.h"
#include "content/arena/arena_scene.h"
#include "content/camera/camera_rig.h"
#include "content/play/play_services.h"
#include "content/player/player_template.h"
#include "content/rig/humanoid_rig.h"
#include "content/weapons/weapon_catalogue.h"
#include "content/weapons/weapon_rest.h"
#include "core/events.h"
#include "core/game_manager.h"
#include "drive.h"
#include "drive_session.h"
#include "input/input_controller.h"
#include "platform/animation/animation_system.h"
#include "platform/audio/audio.h"
#include "platform/core/game_object.h"
#include "platform/core/rect_transform.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/sprite.h"
#include "platform/window/screen.h"
#include "player/player_behaviour.h"
#include "player/scope_overlay.h"
#include "player/weapon_pick_up.h"
#include "testkit/headless_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using Engine::Vec3;
using Gunward::PlayerBehaviour;

class ArenaTest : public Testkit::HeadlessTest {
 protected:
  ArenaTest() {
    Engine::Physics::Install(world.Runtime());
    Engine::Animation::Install(world.Runtime());
    Engine::Input::Install(world.Runtime());
    Engine::Tweens::Install(world.Runtime());
    Engine::Audio::Install(world.Runtime(), true);
    Gunward::InputController::Reset();
    App::DriveSession::Get().SetStepper([this] { world.Step(); });
    Engine::Screen::SetTargetFrameRate(30);  // the scene sets its own
    Engine::SceneManager::SetBuildList({{"Arena", Content::BuildArenaScene}});
    Engine::SceneManager::LoadSceneAsync(0);
    world.StepUntil([] { return PlayerBehaviour::GetInstance() != nullptr; }, 60);
  }
  ~ArenaTest() override {
    Gunward::InputController::Reset();
    Engine::Time::SetTimeScale(1);
  }

  std::string Drive(const std::string& line) {
    App::DriveReply r = App::RunDriveLine(line);
    EXPECT_TRUE(r.ok) << line << ": " << r.text;
    return r.text;
  }
  int DriveInt(const std::string& line) { return std::atoi(Drive(line).c_str()); }
};

TEST_F(ArenaTest, ThePlayerTakesTheRifleEmptiesAMagazineIntoACrateAndReloads) {
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(
      world.StepUntil([p] { return p->CurrentWeaponBehaviour() && !p->IsWeaponChangePending(); }, 300));
  EXPECT_EQ(Drive("get weapon.Tag"), "MP5");
  EXPECT_EQ(Drive("get player.IsAlive"), "true");
  EXPECT_EQ(Drive("get player.WeaponCount"), std::to_string(Content::Arena::CarriedWeapons.size()));

  // Walk up to the rifle lying ahead with the forward key.
  Engine::Input::InjectKey('w', true);
  ASSERT_TRUE(world.StepUntil(
      [p] { return p->GetTransform().Position().z >= Content::Arena::RifleOnGround.z - 0.3f; }, 300));
  Engine::Input::InjectKey('w', false);
  world.Step(10);
  // Walking into it took it into the first free slot; it comes out at the change's swap moment.
  const int slot = static_cast<int>(Content::Arena::CarriedWeapons.size());
  EXPECT_EQ(DriveInt("get player.WeaponCount"), slot + 1);
  ASSERT_TRUE(world.StepUntil(
      [p, slot] { return p->CurrentWeaponIndex() == slot && !p->IsWeaponChangePending(); }, 300));
  EXPECT_EQ(Drive("get weapon.Tag"), "AK47");

  // Aim at the crate through the mouse and empty the magazine into it.
  const Vec3 crate = Content::Arena::TargetCrate;
  const std::string aimAt = "aim " + App::FormatVec3(crate.x, crate.y, crate.z);
  Drive(aimAt);
  Drive("step 2");
  EXPECT_EQ(Drive("get player.FireHitObject"), "TargetCrate");
  Engine::GameObject* crateObject = Engine::GameObject::Find("TargetCrate");
  ASSERT_NE(crateObject, nullptr);
  const Vec3 crateStart = crateObject->GetTransform().Position();
  const int capacity = DriveInt("get weapon.MagCapacity");
  const int reserve = DriveInt("get weapon.BulletsAmount");
  EXPECT_EQ(DriveInt("get weapon.BulletsInMag"), capacity);
  Engine::Input::InjectMouseButton(0, true);
  ASSERT_TRUE(world.StepUntil([p] { return p->CurrentWeaponBehaviour()->BulletsInMag == 0; }, 600));
  Engine::Input::InjectMouseButton(0, false);
  // The last round asks for the reload at once.
  EXPECT_EQ(Drive("get player.IsReloading"), "true");
  world.Step(2);
  ASSERT_TRUE(world.StepUntil([p] { return !p->IsReloading(); }, 400));
  EXPECT_EQ(DriveInt("get weapon.BulletsInMag"), capacity);
  EXPECT_EQ(DriveInt("get weapon.BulletsAmount"), reserve - capacity);
  EXPECT_GT(Engine::Math::Distance(crateObject->GetTransform().Position(), crateStart), 0.05f);
  // The shots and the reload were heard: the rifle's own shot, and the sound service's reload.
  const std::string heard = Drive("sound");
  EXPECT_NE(heard.find("\"clip\":\"ReloadAll\",\"source\":\"MyAudioManager\""), std::string::npos) << heard;
  EXPECT_NE(heard.find("\"source\":\"Player/"), std::string::npos) << heard;
  EXPECT_NE(heard.find("\"clip\":\"Shot_"), std::string::npos) << heard;
}

TEST_F(ArenaTest, EscapePausesTheArenaThroughItsGameManager) {
  ASSERT_NE(Engine::GameObject::Find(Content::PlayServiceNames::GameManager), nullptr);
  world.Step(5);
  // No opponents in the arena: the counter says so rather than showing nothing.
  EXPECT_EQ(Drive("text LevelInterface/Objective/Enemies/Value"), "0");
  ASSERT_FALSE(Gunward::GameManager::IsGamePaused());
  Engine::Input::InjectKey(Engine::KeyCode::Escape, true);
  world.Step();
  Engine::Input::InjectKey(Engine::KeyCode::Escape, false);
  world.Step();
  EXPECT_TRUE(Gunward::GameManager::IsGamePaused());
  EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
  Norvik::Events::GameResumeRequested.Call();
  EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
}

TEST_F(ArenaTest, GetRepliesErrorForUnknownNamesAndAimReachesAWallPoint) {
  for (const char* bad : {"get player.Bogus", "get nobody.IsAlive", "get player", "get soldier[x].HP"})
    EXPECT_FALSE(App::RunDriveLine(bad).ok) << bad;
  App::DriveReply aim = App::RunDriveLine("aim 11 1.5 2");
  EXPECT_TRUE(aim.ok) << aim.text;
  EXPECT_EQ(Drive("get player.FireHitObject"), "WallFrontLeft");
}

// Whether any visible part of the weapon is drawn.
bool AnyPartDrawn(const Engine::GameObject& weapon) {
  std::vector<Engine::MeshRenderer*> parts;
  weapon.GetComponentsInChildren(parts, true);
  for (const Engine::MeshRenderer* r : parts)
    if (r->IsActiveAndEnabled()) return true;
  return false;
}

TEST_F(ArenaTest, TheDrawnWeaponIsInTheRightHandTheCarriedOnesAreHiddenAndLyingOnesRestOnTheFloor) {
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  ASSERT_TRUE(
      world.StepUntil([p] { return p->CurrentWeaponBehaviour() && !p->IsWeaponChangePending(); }, 300));
  world.Step(30);
  Gunward::PlayerWeapon* drawn = p->CurrentWeaponBehaviour();
  Engine::Transform* hand = p->GetTransform().FindDeep("RightHand");
  ASSERT_NE(hand, nullptr);
  EXPECT_LT(Engine::Math::Distance(drawn->GetTransform().Position(), hand->Position()), 0.12f);
  EXPECT_TRUE(AnyPartDrawn(drawn->GetGameObject()));
  for (int i = 0; i < static_cast<int>(Content::Arena::CarriedWeapons.size()); ++i) {
    Gunward::PlayerWeapon* w = p->WeaponAt(i);
    ASSERT_NE(w, nullptr) << i;
    if (w != drawn) {
      EXPECT_FALSE(AnyPartDrawn(w->GetGameObject())) << w->GetGameObject().Tag();
    }
  }
  // Each lying weapon touches the floor under it (the spawn pad, a house floor, the ledge's top).
  for (const char* tag : {"AK47", "M416", "AWM", "AS50"}) {
    Engine::GameObject* lying = Engine::GameObject::Find(tag);
    ASSERT_NE(lying, nullptr) << tag;
    ASSERT_EQ(lying->GetTransform().Parent(), nullptr) << tag;
    EXPECT_TRUE(AnyPartDrawn(*lying)) << tag;
    Engine::RaycastHit floor;
    const Vec3 at = lying->GetTransform().Position();
    ASSERT_TRUE(Engine::Physics::Raycast(at + Vec3(0, 0.3f, 0), Vec3(0, -1, 0), floor, 5, 1)) << tag;
    EXPECT_NEAR(Content::LowestPoint(*lying), floor.point.y, 0.01f) << tag;
  }
}

TEST_F(ArenaTest, ADroppedWeaponLiesOnTheFloorAheadOfThePlayer) {
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  ASSERT_TRUE(
      world.StepUntil([p] { return p->CurrentWeaponBehaviour() && !p->IsWeaponChangePending(); }, 300));
  Gunward::PlayerWeapon* mp5 = p->CurrentWeaponBehaviour();
  Engine::Input::InjectKey('k', true);
  world.Step(1);
  Engine::Input::InjectKey('k', false);
  world.Step(2);
  ASSERT_EQ(mp5->GetTransform().Parent(), nullptr);
  // The spawn pad's top is 5 cm above the ground; the weapon lies on it, not at hand height.
  EXPECT_NEAR(Content::LowestPoint(mp5->GetGameObject()), 0.05f, 0.01f);
  EXPECT_GT(mp5->GetTransform().Position().z, p->GetTransform().Position().z + 2);
}

TEST_F(ArenaTest, HeldFireShootsOnTheFirstFrameAfterEachShotInterval) {
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  ASSERT_TRUE(
      world.StepUntil([p] { return p->CurrentWeaponBehaviour() && !p->IsWeaponChangePending(); }, 300));
  Gunward::PlayerWeapon* w = p->CurrentWeaponBehaviour();
  struct Case {
    float interval;  // seconds between shots
    int frames;      // frames between shots at 60 frames a second: the first frame at or past it
  };
  for (const Case c : {Case{0.14f, 9}, Case{0.09f, 6}, Case{0.1f, 6}}) {
    w->ShootFrequency = c.interval;
    w->MagCapacity = w->BulletsInMag = 200;
    world.Step(30);
    std::vector<int> shots;
    Engine::Input::InjectMouseButton(0, true);
    for (int frame = 0; frame < 90; ++frame) {
      const int before = w->BulletsInMag;
      world.Step();
      if (w->BulletsInMag < before) shots.push_back(frame);
    }
    Engine::Input::InjectMouseButton(0, false);
    ASSERT_GE(shots.size(), 2u) << c.interval;
    EXPECT_EQ(shots[0], 0) << "the first shot comes on the first frame the button is down";
    for (size_t i = 1; i < shots.size(); ++i)
      EXPECT_EQ(shots[i] - shots[i - 1], c.frames) << c.interval << " shot " << i;
  }
}

// Presses a digit key for one frame.
void TapKey(Testkit::HeadlessWorld& world, int key);

TEST_F(ArenaTest, WalkingIntoAWeaponEarlyInAReloadTakesItOnceTheReloadEndsAndBothWeaponsWork) {
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  ASSERT_TRUE(
      world.StepUntil([p] { return p->CurrentWeaponBehaviour() && !p->IsWeaponChangePending(); }, 300));
  Gunward::PlayerWeapon* mp5 = p->CurrentWeaponBehaviour();
  // Two shots, then a reload; on the reload's first frames the player walks onto the rifle lying
  // just ahead.
  Engine::Input::InjectMouseButton(0, true);
  world.Step(12);
  Engine::Input::InjectMouseButton(0, false);
  world.Step(20);
  ASSERT_LT(mp5->BulletsInMag, mp5->MagCapacity);
  p->GetComponent<Engine::CharacterController>()->Move(Content::Arena::RifleOnGround - Vec3(0, 0, 2.6f) -
                                                       p->GetTransform().Position());
  world.Step(2);
  Engine::Input::InjectKey('r', true);
  Engine::Input::InjectKey('w', true);
  world.Step(1);
  Engine::Input::InjectKey('r', false);
  EXPECT_TRUE(p->IsReloading());
  // Onto the rifle, stopping on it.
  ASSERT_TRUE(world.StepUntil(
      [p] { return p->GetTransform().Position().z >= Content::Arena::RifleOnGround.z - 0.5f; }, 120));
  Engine::Input::InjectKey('w', false);
  ASSERT_TRUE(world.StepUntil([p] { return !p->IsReloading(); }, 400));
  EXPECT_EQ(mp5->BulletsInMag, mp5->MagCapacity) << "the reload finished";
  // Standing on it when the reload ended, the player took the rifle and drew it.
  ASSERT_TRUE(world.StepUntil(
      [p] {
        return p->CurrentWeaponBehaviour() && p->CurrentWeaponBehaviour()->GetGameObject().Tag() == "AK47" &&
               !p->IsWeaponChangePending();
      },
      300));
  Gunward::PlayerWeapon* ak = p->CurrentWeaponBehaviour();
  const int before = ak->BulletsInMag;
  Engine::Input::InjectMouseButton(0, true);
  world.Step(3);
  Engine::Input::InjectMouseButton(0, false);
  EXPECT_LT(ak->BulletsInMag, before) << "the rifle shoots";
  // Back to the MP5: it shoots and reloads.
  TapKey(world, '1');
  ASSERT_TRUE(world.StepUntil(
      [p, mp5] { return p->CurrentWeaponBehaviour() == mp5 && !p->IsWeaponChangePending(); }, 300));
  Engine::Input::InjectMouseButton(0, true);
  world.Step(3);
  Engine::Input::InjectMouseButton(0, false);
  EXPECT_LT(mp5->BulletsInMag, mp5->MagCapacity) << "the MP5 shoots";
  world.Step(20);
  TapKey(world, 'r');
  EXPECT_TRUE(world.StepUntil([mp5] { return mp5->BulletsInMag == mp5->MagCapacity; }, 400)) << "and reloads";
}

// Presses a digit key for one frame.
void TapKey(Testkit::HeadlessWorld& world, int key) {
  Engine::Input::InjectKey(key, true);
  world.Step(1);
  Engine::Input::InjectKey(key, false);
}

TEST_F(ArenaTest, AimingAsTheWeaponChangesNeverLeavesTheOldScopeUp) {
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  ASSERT_TRUE(
      world.StepUntil([p] { return p->CurrentWeaponBehaviour() && !p->IsWeaponChangePending(); }, 300));
  auto* overlay = p->GetComponent<Gunward::ScopeOverlay>();
  // The right button pressed with the digit key, or one to three frames after it.
  for (int delay = 0; delay <= 3; ++delay) {
    TapKey(world, '4');  // the MSR, a first-person scope
    ASSERT_TRUE(world.StepUntil([p] { return !p->IsWeaponChangePending(); }, 300));
    Gunward::PlayerWeapon* msr = p->CurrentWeaponBehaviour();
    ASSERT_EQ(msr->GetGameObject().Tag(), "MSR");
    Engine::Input::InjectKey('1', true);
    world.Step(delay);
    Engine::Input::InjectMouseButton(1, true);
    world.Step(1);
    Engine::Input::InjectKey('1', false);
    Engine::Input::InjectMouseButton(1, false);
    ASSERT_TRUE(world.StepUntil([p] { return !p->IsWeaponChangePending(); }, 300)) << delay;
    world.Step(5);
    ASSERT_EQ(p->CurrentWeaponBehaviour()->GetGameObject().Tag(), "MP5") << delay;
    EXPECT_FALSE(msr->IsScoping()) << delay;
    EXPECT_FALSE(overlay->IsShown()) << delay;
    EXPECT_FALSE(p->IsAiming()) << delay;
  }
}

TEST_F(ArenaTest, LyingWeaponsSpinAtTwiceTheirSizeAndAPickedUpOneStopsAndShrinks) {
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  ASSERT_TRUE(
      world.StepUntil([p] { return p->CurrentWeaponBehaviour() && !p->IsWeaponChangePending(); }, 300));
  Engine::GameObject* ak = Engine::GameObject::Find("AK47");
  ASSERT_NE(ak, nullptr);
  auto heading = [ak] { return ak->GetTransform().EulerAngles().y; };
  auto spinning = [&] {
    const float before = heading();
    world.Step(20);  // a third of a second: 30 degrees
    return std::abs(Engine::Math::DeltaAngle(before, heading())) > 20;
  };
  const float floorHeight = Content::LowestPoint(*ak);
  EXPECT_EQ(ak->GetTransform().LocalScale(), Vec3(2, 2, 2));
  EXPECT_TRUE(spinning());
  EXPECT_NEAR(Content::LowestPoint(*ak), floorHeight, 0.01f) << "it spins on the spot, still on the floor";
  // Walking into it: carried at its own size, held still in the hand.
  Engine::Input::InjectKey('w', true);
  ASSERT_TRUE(world.StepUntil([ak] { return ak->GetTransform().Parent() != nullptr; }, 300));
  Engine::Input::InjectKey('w', false);
  ASSERT_TRUE(world.StepUntil(
      [p, ak] {
        return p->CurrentWeaponBehaviour() == ak->GetComponent<Gunward::PlayerWeapon>() &&
               !p->IsWeaponChangePending();
      },
      300));
  world.Step(10);
  EXPECT_EQ(ak->GetTransform().LocalScale(), Vec3(1, 1, 1));
  const Engine::Quat held = ak->GetTransform().LocalRotation();
  world.Step(20);
  EXPECT_LT(Engine::Math::Angle(ak->GetTransform().LocalRotation(), held), 1.0f) << "no spin in the hand";
  // Dropped, it lies on the floor at twice the size and spins again.
  TapKey(world, 'k');
  world.Step(2);
  ASSERT_EQ(ak->GetTransform().Parent(), nullptr);
  EXPECT_EQ(ak->GetTransform().LocalScale(), Vec3(2, 2, 2));
  EXPECT_NEAR(Content::LowestPoint(*ak), 0.05f, 0.01f);
  EXPECT_TRUE(spinning());
}

TEST_F(ArenaTest, TheScopeViewSwaysBobsAndKicksWhileTheOverTheShoulderAimHoldsStill) {
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  ASSERT_TRUE(
      world.StepUntil([p] { return p->CurrentWeaponBehaviour() && !p->IsWeaponChangePending(); }, 300));
  EXPECT_EQ(Engine::Screen::TargetFrameRate(), 60) << "the scene sets the frame rate it aims for";
  Engine::Transform& feel = Engine::GameObject::Find(Content::ViewFeelNode)->GetTransform();
  Engine::Transform& camera = Engine::Camera::Main()->GetTransform();
  ASSERT_EQ(camera.Parent(), &feel);
  // Turning, walking and firing while aiming: the largest offset and tilt the view shows.
  auto aimAndMove = [&](float& sway, float& bob, float& kick) {
    sway = bob = kick = 0;
    Engine::Input::InjectMouseButton(1, true);
    world.Step(1);
    Engine::Input::InjectMouseButton(1, false);
    world.Step(20);
    EXPECT_TRUE(p->IsAiming());
    Engine::Input::InjectKey('w', true);
    for (int frame = 0; frame < 40; ++frame) {
      Engine::Input::InjectMouseMove(40, 0);
      if (frame == 30) Engine::Input::InjectMouseButton(0, true);
      if (frame == 31) Engine::Input::InjectMouseButton(0, false);
      world.Step();
      sway = std::max(sway, std::abs(feel.LocalPosition().x));
      bob = std::max(bob, std::abs(camera.LocalPosition().y));
      kick = std::max(kick, Engine::Math::Angle(feel.LocalRotation(), Engine::Quat(1, 0, 0, 0)));
    }
    Engine::Input::InjectKey('w', false);
    world.Step(60);
    EXPECT_LT(Engine::Math::Angle(feel.LocalRotation(), Engine::Quat(1, 0, 0, 0)), 0.05f)
        << "the kick eases off";
    Engine::Input::InjectMouseButton(1, true);
    world.Step(1);
    Engine::Input::InjectMouseButton(1, false);
    world.Step(20);
    EXPECT_FALSE(p->IsAiming());
    EXPECT_EQ(feel.LocalPosition(), Vec3(0, 0, 0));
    EXPECT_EQ(camera.LocalPosition(), Vec3(0, 0, 0));
  };
  float sway, bob, kick;
  aimAndMove(sway, bob, kick);  // the MP5, over the shoulder
  EXPECT_EQ(sway, 0.0f);
  EXPECT_EQ(bob, 0.0f);
  EXPECT_EQ(kick, 0.0f);
  TapKey(world, '4');  // the MSR, through its scope
  ASSERT_TRUE(world.StepUntil([p] { return !p->IsWeaponChangePending(); }, 300));
  aimAndMove(sway, bob, kick);
  EXPECT_GT(sway, 0.005f);  // 5 mm per degree of turn, about 1.9 degrees a frame through the scope
  EXPECT_LE(sway, 0.03f + 1e-5f);
  EXPECT_GT(bob, 0.0005f);
  // The MSR's 3 degree kick, read after the frame's first tenth of it was taken back.
  EXPECT_GT(kick, 2.6f);
  EXPECT_LE(kick, 3.0f + 1e-3f);
}

// Draws every weapon through its digit key (picking the lying ones up first) and aims it with the
// right mouse button: rifles aim over the shoulder, the snipers look through the scope.
TEST_F(ArenaTest, EveryWeaponIsDrawnByItsDigitKeyAndAimsOverTheShoulderOrThroughItsScope) {
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  ASSERT_TRUE(
      world.StepUntil([p] { return p->CurrentWeaponBehaviour() && !p->IsWeaponChangePending(); }, 300));
  for (const char* tag : {"AK47", "M416", "AWM", "AS50"}) {
    auto* pickUp = Engine::GameObject::Find(tag)->GetComponent<Gunward::WeaponPickUp>();
    ASSERT_NE(pickUp, nullptr);
    pickUp->PickUpWeapon(p);
    ASSERT_TRUE(world.StepUntil([p] { return !p->IsWeaponChangePending(); }, 300)) << tag;
  }
  ASSERT_EQ(DriveInt("get player.WeaponCount"), Content::WeaponCount);
  auto* rig = Engine::GameObject::Find("CameraRig")->GetComponent<Gunward::TPSCamera>();
  Engine::Camera* camera = rig->GetCamera();
  Engine::Transform& container = rig->cameraContainer->GetTransform();
  Engine::Transform& eyes = *p->GetTransform().FindDeep(Content::RigNodes::Eyes);
  for (int slot = 0; slot < Content::WeaponCount; ++slot) {
    // Slot 0 is drawn at the start; pressing its key again would put it away.
    if (p->CurrentWeaponIndex() != slot) {
      const int key = '1' + slot;
      Engine::Input::InjectKey(key, true);
      world.Step(1);
      Engine::Input::InjectKey(key, false);
      ASSERT_TRUE(world.StepUntil([p] { return !p->IsWeaponChangePending(); }, 300)) << slot;
    }
    Gunward::PlayerWeapon* w = p->CurrentWeaponBehaviour();
    ASSERT_NE(w, nullptr) << slot;
    ASSERT_EQ(w, p->WeaponAt(slot));
    const std::string tag = w->GetGameObject().Tag();
    EXPECT_TRUE(AnyPartDrawn(w->GetGameObject())) << tag;
    Engine::Input::InjectMouseButton(1, true);
    world.Step(1);
    Engine::Input::InjectMouseButton(1, false);
    world.Step(30);
    ASSERT_TRUE(p->IsAiming()) << tag;
    EXPECT_EQ(rig->CurrentState(), rig->PlayerAimingState()) << tag;
    EXPECT_NEAR(camera->fieldOfView, w->ScopeSettings.FieldOfView, 0.5f) << tag;
    const bool sniper = Content::WeaponCatalogue()[static_cast<size_t>(Content::WeaponIndex(tag))].kind ==
                        Content::WeaponClass::Sniper;
    EXPECT_EQ(w->ScopeSettings.IsFPS, sniper) << tag;
    EXPECT_EQ(w->IsScoping(), sniper) << tag;
    EXPECT_EQ(p->GetComponent<Gunward::ScopeOverlay>()->IsShown(), sniper) << tag;
    const float eyeDistance = Engine::Math::Distance(camera->GetTransform().Position(), eyes.Position());
    if (sniper) {
      // First person: the camera at the eye, the weapon on the scope view with the hands shown.
      EXPECT_LT(eyeDistance, 0.3f) << tag;
      EXPECT_EQ(w->GetTransform().Parent(), &w->ScopeSettings.WeaponParent->GetTransform()) << tag;
      EXPECT_TRUE(w->ScopeSettings.Hands->ActiveInHierarchy()) << tag;
      EXPECT_FALSE(AnyPartDrawn(w->GetGameObject())) << tag;
    } else {
      // Over the right shoulder, closer than the walking view (about 3.2 m from the eyes) yet far
      // enough that the head stays small beside the crosshair, the weapon still in the hand.
      EXPECT_GT(eyeDistance, 1.5f) << tag;
      EXPECT_LT(eyeDistance, 2.9f) << tag;
      EXPECT_GT(container.LocalPosition().x, 0.2f) << tag;
      EXPECT_EQ(w->GetTransform().Parent(), p->GetTransform().FindDeep(Content::RigNodes::WeaponHolder))
          << tag;
    }
    Engine::Input::InjectMouseButton(1, true);
    world.Step(1);
    Engine::Input::InjectMouseButton(1, false);
    world.Step(20);
    EXPECT_FALSE(p->IsAiming()) << tag;
    EXPECT_FALSE(w->IsScoping()) << tag;
    EXPECT_FALSE(p->GetComponent<Gunward::ScopeOverlay>()->IsShown()) << tag;
    EXPECT_TRUE(AnyPartDrawn(w->GetGameObject())) << tag;
  }
}

// The canvas root canvases draw this frame.
bool CanvasDrawn(const Engine::Canvas* canvas) {
  std::vector<Engine::Canvas*> roots;
  Engine::Canvas::RootCanvases(roots);
  for (const Engine::Canvas* c : roots)
    if (c == canvas) return true;
  return false;
}

// Digit 4 draws the MSR; the right mouse button looks through its scope: the lens and reticle cover
// the screen and the weapon's own model is hidden from the eye. Aiming again brings both back.
TEST_F(ArenaTest, LookingThroughTheMsrScopeShowsTheScopeOverlayAndUnscopingHidesIt) {
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  ASSERT_TRUE(
      world.StepUntil([p] { return p->CurrentWeaponBehaviour() && !p->IsWeaponChangePending(); }, 300));
  Engine::GameObject* overlay = p->GetComponent<Gunward::ScopeOverlay>()->Overlay.Get();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->Name(), Content::PlayerNodes::ScopeOverlay);
  auto* canvas = overlay->GetComponent<Engine::Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_FALSE(overlay->ActiveInHierarchy());
  EXPECT_FALSE(CanvasDrawn(canvas));

  Engine::Input::InjectKey('4', true);
  world.Step(1);
  Engine::Input::InjectKey('4', false);
  ASSERT_TRUE(world.StepUntil([p] { return !p->IsWeaponChangePending(); }, 300));
  Gunward::PlayerWeapon* msr = p->CurrentWeaponBehaviour();
  ASSERT_NE(msr, nullptr);
  ASSERT_EQ(msr->GetGameObject().Tag(), "MSR");

  Engine::Input::InjectMouseButton(1, true);
  world.Step(1);
  Engine::Input::InjectMouseButton(1, false);
  world.Step(40);
  ASSERT_TRUE(msr->IsScoping());
  EXPECT_TRUE(overlay->ActiveInHierarchy());
  EXPECT_TRUE(CanvasDrawn(canvas));
  EXPECT_FALSE(AnyPartDrawn(msr->GetGameObject()));
  // A lens as tall as the screen: clear between the centre dot and the rim, black outside it.
  Engine::Transform* lensNode = overlay->GetTransform().Find("Lens");
  ASSERT_NE(lensNode, nullptr);
  const Engine::Image* lens = lensNode->GetGameObject().GetComponent<Engine::Image>();
  ASSERT_NE(lens, nullptr);
  ASSERT_EQ(lens->sprite, Engine::Sprites::Get("scope_reticle"));
  EXPECT_EQ(lens->color, Engine::Color::Black());
  EXPECT_GT(lens->sprite->AlphaAt({0.5f, 0.5f}), 0.9f);
  EXPECT_LT(lens->sprite->AlphaAt({0.3f, 0.3f}), 0.1f);
  EXPECT_GT(lens->sprite->AlphaAt({0.02f, 0.02f}), 0.9f);
  EXPECT_NEAR(lensNode->GetGameObject().GetRectTransform()->SizeDelta().y, 1080, 0.5f);
  EXPECT_FALSE(lens->raycastTarget);

  Engine::Input::InjectMouseButton(1, true);
  world.Step(1);
  Engine::Input::InjectMouseButton(1, false);
  world.Step(20);
  ASSERT_FALSE(msr->IsScoping());
  EXPECT_FALSE(overlay->ActiveInHierarchy());
  EXPECT_FALSE(CanvasDrawn(canvas));
  EXPECT_TRUE(AnyPartDrawn(msr->GetGameObject()));
}

// Distance from the left hand to the drawn weapon's grip, metres, after this frame's IK.
float LeftHandToGrip(const PlayerBehaviour& p) {
  const Gunward::PlayerWeapon* w = p.CurrentWeaponBehaviour();
  const Engine::Transform* hand = p.GetTransform().FindDeep("LeftHand");
  if (!w || !w->LeftHandIk || !hand) return 1e9f;
  return Engine::Math::Distance(hand->Position(), w->LeftHandIk->GetTransform().Position());
}

// The largest left hand to grip distance over a number of frames (the hold poses breathe and the
// run bobs, so one frame could miss the pose's farthest reach).
template <class World>
float WorstLeftHandToGrip(World& world, const PlayerBehaviour& p, int frames) {
  float worst = 0;
  for (int i = 0; i < frames; ++i) {
    world.Step(1);
    worst = std::max(worst, LeftHandToGrip(p));
  }
  return worst;
}

// The left hand holds every weapon by its grip, standing (the weapon at the shoulder), aiming over
// the shoulder and running (the weapon at the ready): the grips lie within the left arm's reach in
// the hold poses, so the hand's IK closes on them.
TEST_F(ArenaTest, TheLeftHandHoldsEveryWeaponByItsGripStandingAimingAndRunning) {
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  ASSERT_TRUE(
      world.StepUntil([p] { return p->CurrentWeaponBehaviour() && !p->IsWeaponChangePending(); }, 300));
  for (const char* tag : {"AK47", "M416", "AWM", "AS50"}) {
    auto* pickUp = Engine::GameObject::Find(tag)->GetComponent<Gunward::WeaponPickUp>();
    ASSERT_NE(pickUp, nullptr);
    pickUp->PickUpWeapon(p);
    ASSERT_TRUE(world.StepUntil([p] { return !p->IsWeaponChangePending(); }, 300)) << tag;
  }
  constexpr float Held = 0.03f;  // metres between the wrist and the grip node
  for (int slot = 0; slot < Content::WeaponCount; ++slot) {
    if (p->CurrentWeaponIndex() != slot) {
      const int key = '1' + slot;
      Engine::Input::InjectKey(key, true);
      world.Step(1);
      Engine::Input::InjectKey(key, false);
      ASSERT_TRUE(world.StepUntil([p] { return !p->IsWeaponChangePending(); }, 300)) << slot;
    }
    Gunward::PlayerWeapon* w = p->CurrentWeaponBehaviour();
    ASSERT_NE(w, nullptr) << slot;
    const std::string tag = w->GetGameObject().Tag();
    world.Step(30);
    EXPECT_LT(WorstLeftHandToGrip(world, *p, 60), Held) << tag << " standing";

    Engine::Input::InjectMouseButton(1, true);
    world.Step(1);
    Engine::Input::InjectMouseButton(1, false);
    world.Step(30);
    ASSERT_TRUE(p->IsAiming()) << tag;
    // Through a scope the hands in view are the first-person ones and the rig's left hand lets go.
    if (!w->ScopeSettings.IsFPS) {
      EXPECT_LT(WorstLeftHandToGrip(world, *p, 60), Held) << tag << " aiming";
    }
    Engine::Input::InjectMouseButton(1, true);
    world.Step(1);
    Engine::Input::InjectMouseButton(1, false);
    world.Step(20);

    Engine::Input::InjectKey('w', true);
    Engine::Input::InjectKey(304, true);
    world.Step(30);
    ASSERT_TRUE(p->IsRunning()) << tag;
    EXPECT_LT(WorstLeftHandToGrip(world, *p, 60), Held) << tag << " running";
    Engine::Input::InjectKey('w', false);
    Engine::Input::InjectKey(304, false);
    world.Step(30);
  }
}

// Over the shoulder the character stands left of centre and the crosshair's line of fire passes
// clear of its body, looking level, down and up, walking about and aiming.
TEST_F(ArenaTest, TheCrosshairsLineOfFireClearsThePlayersBodyAndTheCharacterStandsLeftOfCentre) {
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  ASSERT_TRUE(
      world.StepUntil([p] { return p->CurrentWeaponBehaviour() && !p->IsWeaponChangePending(); }, 300));
  Engine::SkinnedMeshRenderer* body =
      p->GetGameObject().GetComponentInChildren<Engine::SkinnedMeshRenderer>();
  ASSERT_NE(body, nullptr);
  Engine::Camera* camera = Engine::Camera::Main();
  ASSERT_NE(camera, nullptr);
  const Vec3 feet = p->GetTransform().Position();
  const Vec3 ahead = p->GetTransform().Forward();
  // Points to look at: level, down at the ground ahead and up at a roof line, ahead and to the sides.
  const Vec3 targets[] = {feet + ahead * 20.0f + Vec3(0, 1.6f, 0), feet + ahead * 6.0f,
                          feet + ahead * 15.0f + Vec3(0, 7, 0), feet + ahead * 12.0f + Vec3(4, 1, 0)};
  for (bool aiming : {false, true}) {
    if (aiming) {
      Engine::Input::InjectMouseButton(1, true);
      world.Step(1);
      Engine::Input::InjectMouseButton(1, false);
      world.Step(20);
      ASSERT_TRUE(p->IsAiming());
    }
    for (const Vec3& target : targets) {
      const std::string line =
          "aim " + std::to_string(target.x) + " " + std::to_string(target.y) + " " + std::to_string(target.z);
      App::DriveReply r = App::RunDriveLine(line);
      ASSERT_TRUE(r.ok) << line << ": " << r.text;
      const Vec3 eye = camera->GetTransform().Position(), along = camera->GetTransform().Forward();
      float nearest = 1e9f;
      for (const Vec3& v : body->WorldPositions()) {
        const float t = glm::dot(v - eye, along);
        if (t > 0) nearest = std::min(nearest, glm::length(v - eye - along * t));
      }
      EXPECT_GT(nearest, 0.15f) << "the line of fire grazes the body, aiming " << aiming << " at " << line;
      const Vec3 chest = p->GetTransform().Position() + Vec3(0, 1.3f, 0);
      EXPECT_LT(camera->WorldToScreenPoint(chest).x, 0.42f * float(Engine::Screen::Width()))
          << "the character left of centre, aiming " << aiming;
    }
  }
}

}  // namespace
