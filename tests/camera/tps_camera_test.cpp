// The camera rig on a real physics world: pitch limits under input and fire kicks, the wall
// pull-in and its return, the character fading when the camera is pushed close, the driving state's signed
// pitch, and the final dead state.
#include "camera/tps_camera.h"
#include "core/auto_loader.h"
#include "core/events.h"
#include "input/input_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/tween/tween.h"
#include "player/custom_extensions.h"
#include "player/player_weapon.h"
#include "testkit/physics_world.h"

#include <gtest/gtest.h>

namespace {

using Engine::GameObject;
using Engine::Vec3;
using Gunward::CustomExtensions;
using Gunward::InputController;
using Gunward::TPSCamera;

class CameraRig : public ::testing::Test {
 protected:
  CameraRig() {
    Engine::Tweens::Install(world.Runtime());
    Norvik::Core::AutoLoader::LoadAutoLoadableObjects();
    Engine::Random::Seed(7);
    InputController::Reset();
    player = GameObject::Create("Player");
    rigObject = GameObject::Create("CameraRig");
    rigObject->SetActive(false);
    pivot = GameObject::Create("Pivot");
    pivot->GetTransform().SetParent(&rigObject->GetTransform(), false);
    pivot->GetTransform().SetLocalPosition({0, 1.6f, 0});
    container = GameObject::Create("Container");
    container->GetTransform().SetParent(&pivot->GetTransform(), false);
    container->GetTransform().SetLocalPosition({0, 0, -3});
    cameraObject = GameObject::Create("Camera");
    cameraObject->GetTransform().SetParent(&container->GetTransform(), false);
    cameraObject->AddComponent<Engine::Camera>();
    rig = rigObject->AddComponent<TPSCamera>();
    rig->target = player;
    rig->pivot = pivot;
    rig->cameraContainer = container;
    rig->cameraTransform = cameraObject;
    rigObject->SetActive(true);
    // A weapon whose figures drive the kicks (never placed in the scene, so it runs no hooks).
    weaponObject = GameObject::Create("Weapon");
    weaponObject->SetActive(false);
    weapon = weaponObject->AddComponent<Gunward::PlayerWeapon>();
    weapon->MinDeviationAlongY = 2;
    weapon->MaxDeviationAlongY = 3;
    weapon->DeviationAlongX = 1;
  }
  ~CameraRig() override { InputController::Reset(); }

  float Pitch() const { return CustomExtensions::WrapAngle(pivot->GetTransform().LocalEulerAngles().x); }
  float ContainerDistance() const {
    return Engine::Math::Distance(container->GetTransform().Position(), pivot->GetTransform().Position());
  }

  Testkit::PhysicsWorld world;
  GameObject* player = nullptr;
  GameObject* rigObject = nullptr;
  GameObject* pivot = nullptr;
  GameObject* container = nullptr;
  GameObject* cameraObject = nullptr;
  GameObject* weaponObject = nullptr;
  TPSCamera* rig = nullptr;
  Gunward::PlayerWeapon* weapon = nullptr;
};

TEST_F(CameraRig, StandingPitchStaysWithinLimitsUnderInputAndFireKicks) {
  InputController::VerticalRotation = -10;  // keeps looking down
  world.Step(120);
  EXPECT_NEAR(Pitch(), 70.0f, 0.5f);
  world.Step(1);
  for (int i = 0; i < 40; ++i) {
    rig->FireCameraDeviation(*weapon);  // a kick lifts the view, but not past the lower limit
    EXPECT_LE(Pitch(), 70.0f + 1e-3f);
  }
  InputController::VerticalRotation = 0;
  for (int i = 0; i < 300; ++i) {
    rig->FireCameraDeviation(*weapon);
    world.Step();
    EXPECT_GE(Pitch(), -30.0f - 1e-3f);
    EXPECT_LE(Pitch(), 70.0f + 1e-3f);
  }
  EXPECT_NEAR(Pitch(), -30.0f, 0.5f);
}

TEST_F(CameraRig, YawInputTurnsTheRigAndThePlayerFacesTheCamera) {
  InputController::HorizontalRotation = 30;
  world.Step(3);
  EXPECT_NEAR(rigObject->GetTransform().EulerAngles().y, 90.0f, 1e-3f);
  EXPECT_NEAR(player->GetTransform().EulerAngles().y, 90.0f, 1e-3f);
  player->GetTransform().SetPosition({4, 0, 2});
  world.Step();
  EXPECT_NEAR(Engine::Math::Distance(rigObject->GetTransform().Position(), Vec3(4, 0, 2)), 0.0f, 1e-4f);
}

TEST_F(CameraRig, WallPullsTheCameraInAndItReturnsOnceTheWallIsGone) {
  world.Step();
  EXPECT_NEAR(ContainerDistance(), 3.0f, 1e-3f);
  // A wall 2 m behind the pivot, 0.2 m thick: its face is 1.9 m away, the sweep sphere has 0.1 m.
  GameObject* wall = world.Box("Wall", {0, 1.6f, -2.0f}, {10, 10, 0.2f});
  world.Step();
  EXPECT_NEAR(ContainerDistance(), 1.8f, 0.02f);
  world.Step(5);
  EXPECT_NEAR(ContainerDistance(), 1.8f, 0.02f) << "held in front of the wall";
  wall->SetActive(false);
  world.Step(2);
  EXPECT_NEAR(ContainerDistance(), 3.0f, 1e-3f);
  EXPECT_NEAR(container->GetTransform().LocalPosition().z, -3.0f, 1e-3f);
}

TEST_F(CameraRig, TheCharacterFadesAsAWallPushesTheCameraCloseAndComesBackWhenItIsGone) {
  auto* body = GameObject::Create("Body");
  body->GetTransform().SetParent(&player->GetTransform(), false);
  auto* part = body->AddComponent<Engine::MeshRenderer>();
  auto* skin = body->AddComponent<Engine::SkinnedMeshRenderer>();
  world.Step();
  EXPECT_EQ(rig->CharacterFade(), 1.0f);
  EXPECT_EQ(part->fade, 1.0f);
  // A wall half a metre behind the pivot: the camera comes to 0.3 m from it and the body fades.
  GameObject* wall = world.Box("Wall", {0, 1.6f, -0.5f}, {10, 10, 0.2f});
  world.Step();
  EXPECT_LT(ContainerDistance(), TPSCamera::FadeNear);
  EXPECT_NEAR(rig->CharacterFade(), TPSCamera::FadeFaintest, 1e-4f);
  EXPECT_NEAR(part->fade, TPSCamera::FadeFaintest, 1e-4f);
  EXPECT_NEAR(skin->fade, TPSCamera::FadeFaintest, 1e-4f) << "the skinned body fades with its gear";
  // Between the fade distances the body is partly seen.
  wall->SetActive(false);
  GameObject* farther = world.Box("FartherWall", {0, 1.6f, -1.0f}, {10, 10, 0.2f});
  world.Step(2);
  EXPECT_GT(part->fade, TPSCamera::FadeFaintest);
  EXPECT_LT(part->fade, 1.0f);
  farther->SetActive(false);
  world.Step(2);
  EXPECT_EQ(part->fade, 1.0f);
  EXPECT_EQ(skin->fade, 1.0f);
}

TEST_F(CameraRig, DrivingKeepsALookUpwardsSignedInsteadOfJumpingToTheLowestView) {
  // Look up 10 degrees, then get in: the pivot's Euler x reads 350 from the engine.
  InputController::VerticalRotation = 10;
  world.Step(60);
  InputController::VerticalRotation = 0;
  world.Step(60);
  ASSERT_NEAR(Pitch(), -30.0f, 0.5f);
  pivot->GetTransform().SetLocalRotation(Engine::Math::Euler(-10, 0, 0));
  rig->ChangeState(rig->VehicleState());
  EXPECT_NEAR(rig->VehicleState()->currentPivotRotation.x, -10.0f, 1e-3f);

  // Left alone the camera starts swinging back toward 15 at once; a few frames in it still looks up.
  world.Step(1);
  const float returning = Pitch();
  ASSERT_LT(returning, 0.0f);
  // A touch now takes control from the read-back pitch: it must stay where it is.
  InputController::HorizontalRotation = 1;
  world.Step();
  EXPECT_NEAR(Pitch(), returning, 0.5f);
  EXPECT_GE(Pitch(), -15.0f - 1e-3f);

  // 1.5 s without input: back behind the car at pitch 15.
  InputController::HorizontalRotation = 0;
  world.Step(200);
  EXPECT_NEAR(Pitch(), 15.0f, 0.1f);
}

TEST_F(CameraRig, DeathIsFinal) {
  Norvik::Events::PlayerDied.Call();
  ASSERT_EQ(rig->CurrentState(), rig->DeadState());
  Norvik::Events::PlayerAimActivated.Call();
  Norvik::Events::PlayerGetInVehicle.Call();
  Norvik::Events::PlayerGetOutVehicle.Call();
  EXPECT_EQ(rig->CurrentState(), rig->DeadState());
  const Vec3 before = rigObject->GetTransform().Position();
  player->GetTransform().SetPosition({5, 0, 5});
  InputController::HorizontalRotation = 20;
  world.Step(3);
  EXPECT_EQ(rigObject->GetTransform().Position(), before);
}

TEST_F(CameraRig, OneShakeAtATimeAndItEndsLevel) {
  weapon->CameraShakeForce = 3;
  weapon->ShootFrequency = 0.2f;
  rig->FireCameraShake(*weapon);
  EXPECT_TRUE(rig->ContainsSequence(TPSCamera::FireShakeSequenceID));
  const size_t sequences = rig->Sequences().size();
  rig->FireCameraShake(*weapon);
  EXPECT_EQ(rig->Sequences().size(), sequences);
  world.Step(5);
  EXPECT_NEAR(std::abs(CustomExtensions::WrapAngle(cameraObject->GetTransform().LocalEulerAngles().z)), 3.0f,
              0.01f);
  world.Step(10);
  EXPECT_FALSE(rig->ContainsSequence(TPSCamera::FireShakeSequenceID));
  EXPECT_NEAR(CustomExtensions::WrapAngle(cameraObject->GetTransform().LocalEulerAngles().z), 0.0f, 1e-3f);
}

}  // namespace
