// Getting in and out: detection within 3 m of the looked-at car, what stops the player getting in,
// the seat and the hidden body, leaving at the stand point or the nearest free place, a car that
// blows up with the player in it, and the get-in / get-out panel through a pause.
#include "car_fixture.h"

#include "content/camera/camera_rig.h"
#include "content/player/player_template.h"
#include "content/vehicles/car_templates.h"
#include "content/vehicles/vehicle_panel.h"
#include "core/events.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"
#include "platform/store/store.h"
#include "vehicles/player_vehicle_ability.h"
#include "vehicles/vehicle_detection.h"

#include <functional>
#include <string>

namespace CarTests {
namespace {

using Engine::GameObject;
using Engine::Vec3;
using Gunward::PlayerBehaviour;
using Gunward::PlayerVehicleAbility;
using Norvik::Events;

// Counts the calls of an event while it lives.
class Counter {
 public:
  explicit Counter(Norvik::Event<>& e) : event_(e) { event_.Subscribe(this, &Counter::On); }
  ~Counter() { event_.Unsubscribe(this, &Counter::On); }
  int count = 0;

 private:
  void On() { ++count; }
  Norvik::Event<>& event_;
};

class Entering : public CarTest {
 protected:
  // A saloon at the origin facing +z and the player 2.4 m to its left looking at its side.
  void SetUpScene(std::initializer_list<int> weapons = {0}) {
    car = MakeCar(Content::CarNames::Saloon);
    GameObject* g = Content::BuildPlayerCharacter(weapons, {-2.4f, 0.05f, -0.2f}, 90);
    player = g->GetComponent<PlayerBehaviour>();
    ability = g->GetComponent<PlayerVehicleAbility>();
    LookFrom({-3.4f, 1.4f, -0.2f}, {0, 1.15f, -0.2f});  // at the glass house
    StepUntil([this] { return !player->IsWeaponChangePending() && ability->IsCarDetected(); }, 300);
  }
  void Use() {
    Events::UseVehicleRequested.Call();
    Step();
  }
  GameObject* car = nullptr;
  PlayerBehaviour* player = nullptr;
  PlayerVehicleAbility* ability = nullptr;
};

TEST_F(Entering, ACarIsInReachUpToThreeMetresFromThePartLookedAt) {
  SetUpScene();
  ASSERT_TRUE(ability->IsCarDetected());
  const GameObject* looked = player->FireHitObject();
  ASSERT_NE(looked, nullptr);
  EXPECT_EQ(looked->GetComponent<Gunward::Vehicle>(), nullptr) << "a part of the car, not its root";
  const Vec3 part = looked->GetTransform().Position();
  const Vec3 feet = player->GetTransform().Position();
  const Vec3 away = Engine::Math::Normalized(Vec3(feet.x - part.x, 0, feet.z - part.z));
  // Along the floor, at a distance d from the part looked at.
  const auto at = [&](float d) {
    const float dy = feet.y - part.y;
    const float flat = std::sqrt(d * d - dy * dy);
    return Vec3(part.x, feet.y, part.z) + away * flat;
  };
  for (const auto& [d, reach] : {std::pair{2.0f, true}, std::pair{2.999f, true}, std::pair{3.01f, false}}) {
    player->GetTransform().SetPosition(at(d));
    const float measured = Engine::Math::Distance(player->GetTransform().Position(), part);
    EXPECT_EQ(ability->CheckNearbyVehicles(), measured <= 3.0f) << d;
    EXPECT_EQ(ability->CheckNearbyVehicles(), reach) << d;
  }
}

TEST_F(Entering, GettingInIsRefusedWhileDeadHoldingAGrenadeReloadingOrChangingWeapons) {
  struct Case {
    const char* name;
    std::function<void(PlayerBehaviour*)> into;
  };
  const Case cases[] = {
      {"dead", [](PlayerBehaviour* p) { p->Die(); }},
      {"holding a grenade",
       [](PlayerBehaviour*) {
         Engine::Store::SetInt("grenades", 3);
         Events::GrenadeStartThrowRequest.Call();
       }},
      {"reloading",
       [](PlayerBehaviour* p) {
         p->CurrentWeaponBehaviour()->BulletsInMag = 1;
         Events::ReloadRequested.Call();
       }},
      {"changing weapons", [](PlayerBehaviour*) { Events::SwapWeaponRequested.Call(1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpScene({0, 2});
    ASSERT_TRUE(ability->IsCarDetected());
    c.into(player);
    Step();
    Counter in(Events::PlayerGetInVehicle);
    Use();
    EXPECT_FALSE(player->IsDrivingVehicle());
    EXPECT_FALSE(VehicleOf(car)->IsPlayerIn());
    EXPECT_EQ(in.count, 0);
    Engine::Destroy(car);
    Engine::Destroy(&player->GetGameObject());
    Step(2);
  }
  // Nothing in the way: the same request gets the player in.
  SetUpScene({0, 2});
  Use();
  EXPECT_TRUE(player->IsDrivingVehicle());
}

TEST_F(Entering, DrivingPinsThePlayerToTheSeatUnseenAndLeavingPutsThemAtTheStandPoint) {
  SetUpScene();
  Counter in(Events::PlayerGetInVehicle), out(Events::PlayerGetOutVehicle),
      detect(Events::PlayerDetectVehicle);
  Use();
  ASSERT_TRUE(player->IsDrivingVehicle());
  EXPECT_EQ(player->DrivingVehicle(), car);
  EXPECT_EQ(in.count, 1);
  GameObject* skin = ability->skin.Get();
  ASSERT_NE(skin, nullptr);
  EXPECT_FALSE(skin->ActiveSelf());
  // Over a kerb at an angle, the seat tilts and the player with it, every frame.
  Box("Kerb", {0, 0.1f, 12}, {30, 0.2f, 0.4f}, {0, 30, 0});
  Gunward::InputController::VerticalMovement = 0.6f;
  const Engine::Transform& seat = VehicleOf(car)->playerSit.Get()->GetTransform();
  float tilted = 0;
  for (int i = 0; i < 240; ++i) {
    Step();
    EXPECT_LT(Engine::Math::Distance(player->GetTransform().Position(), seat.Position()), 1e-4f);
    EXPECT_LT(Engine::Math::Angle(player->GetTransform().Rotation(), seat.Rotation()), 0.01f);
    tilted = std::max(tilted, Engine::Math::Angle(player->GetTransform().Up(), Engine::Vec3s::Up));
  }
  EXPECT_GT(tilted, 0.5f) << "the kerb tilted the car";
  Gunward::InputController::VerticalMovement = 0;
  Gunward::InputController::IsBrakePressed = true;
  StepUntil([this] { return Speed(car) < 0.05f; }, 600);
  Gunward::InputController::IsBrakePressed = false;
  Use();
  EXPECT_FALSE(player->IsDrivingVehicle());
  EXPECT_EQ(out.count, 1);
  EXPECT_TRUE(skin->ActiveSelf());
  const Engine::Transform& stand = VehicleOf(car)->playerStand.Get()->GetTransform();
  // Let go 1.5 m over the stand point, the player has dropped for a frame since.
  const Vec3 expected = stand.Position() + Vec3(0, 1.5f, 0);
  EXPECT_NEAR(player->GetTransform().Position().x, expected.x, 0.01f);
  EXPECT_NEAR(player->GetTransform().Position().z, expected.z, 0.01f);
  EXPECT_LE(player->GetTransform().Position().y, expected.y);
  EXPECT_GT(player->GetTransform().Position().y, stand.Position().y + 1.0f);
  EXPECT_NEAR(Engine::Math::DeltaAngle(Engine::Math::EulerAngles(player->GetTransform().Rotation()).y,
                                       Engine::Math::EulerAngles(stand.Rotation()).y),
              0.0f, 0.5f);
  EXPECT_LT(Engine::Math::Angle(player->GetTransform().Up(), Engine::Vec3s::Up), 0.01f) << "upright";
  // The flag stays as it was: no new detection while the player still looks at the car.
  Step(30);
  EXPECT_EQ(detect.count, 0);
  EXPECT_TRUE(player->IsGrounded());
}

// Where a player leaving the car may be put: on the ground, in the clear.
bool StandsFree(Vec3 feet) {
  Engine::RaycastHit hit;
  if (!Engine::Physics::Raycast(feet + Vec3(0, 0.3f, 0), Vec3(0, -1, 0), hit, 3.0f)) return false;
  return !Engine::Physics::CheckCapsule(hit.point + Vec3(0, 0.45f, 0), hit.point + Vec3(0, 1.4f, 0), 0.35f,
                                        ~(1u << 8), Engine::QueryTriggerInteraction::Ignore);
}

TEST_F(Entering, LeavingBesideAWallOrAboveADropPutsThePlayerAtTheNearestFreePlace) {
  struct Case {
    const char* name;
    std::function<void(GameObject* car)> block;
  };
  const Case cases[] = {
      {"a wall against the driver's door",
       [this](GameObject*) {
         Box("Wall", {-1.6f, 1.5f, 0}, {0.6f, 3, 8});
       }},
      {"a drop beside the driver's door",
       [this](GameObject* c) {
         // A deck 6 m up whose edge runs along the car's left side.
         Box("Deck", {3.0f, 5.5f, 0}, {8, 1, 20});
         c->GetTransform().SetPosition({0, 6.41f, 0});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpScene();
    Use();
    ASSERT_TRUE(player->IsDrivingVehicle());
    c.block(car);
    Step(90);
    Use();
    ASSERT_FALSE(player->IsDrivingVehicle());
    const Vec3 placed = player->GetTransform().Position();
    const Vec3 stand = VehicleOf(car)->playerStand.Get()->GetTransform().Position();
    EXPECT_TRUE(StandsFree(placed)) << placed.x << " " << placed.y << " " << placed.z;
    EXPECT_LT(Engine::Math::Distance(placed, stand), 5.0f) << "still beside the car";
    Step(60);
    EXPECT_TRUE(player->IsGrounded());
    EXPECT_GT(player->GetTransform().Position().y, car->GetTransform().Position().y - 1.0f)
        << "not down the drop";
    Engine::Destroy(car);
    Engine::Destroy(&player->GetGameObject());
    for (const char* name : {"Wall", "Deck"})
      if (GameObject* g = GameObject::Find(name)) Engine::Destroy(g);
    Step(2);
  }
}

TEST_F(Entering, ACarThatBlowsUpWithThePlayerInsidePutsThemOutHurtWithTheControlsBack) {
  SetUpScene();
  Use();
  ASSERT_TRUE(player->IsDrivingVehicle());
  Counter out(Events::PlayerGetOutVehicle);
  HpOf(car)->Explode();
  EXPECT_FALSE(player->IsDrivingVehicle());
  EXPECT_FALSE(VehicleOf(car)->IsPlayerIn());
  EXPECT_EQ(out.count, 1);
  EXPECT_TRUE(player->IsAlive());
  EXPECT_LT(player->GetCurrentHP(), 100.0f);
  EXPECT_GT(player->GetCurrentHP(), 0.0f);
  EXPECT_TRUE(ability->skin.Get()->ActiveSelf());
  Step(60);
  EXPECT_TRUE(player->IsGrounded());
  // The wreck is not offered again, and a request while looking at it does nothing.
  EXPECT_FALSE(ability->CheckNearbyVehicles());
  Use();
  EXPECT_FALSE(player->IsDrivingVehicle());
  // Low on health, the blast is the end of the player.
  SetUpScene();
  Use();
  player->DecreaseHP(player->GetCurrentHP() - 10);
  HpOf(car)->Explode();
  EXPECT_FALSE(player->IsAlive());
  EXPECT_FALSE(player->IsDrivingVehicle());
}

TEST_F(Entering, TheSightOfTheCarBeingDrivenIsTheSightOfThePlayerAndNoOtherCarIs) {
  SetUpScene();
  GameObject* parked = MakeCar(Content::CarNames::Pickup, {8, 0, 0});
  const auto partOf = [](GameObject* c) { return &c->GetTransform().Child(0)->GetGameObject(); };
  EXPECT_TRUE(player->IsSightOfPlayer(*ability->skin.Get()));
  EXPECT_FALSE(player->IsSightOfPlayer(*partOf(car))) << "on foot, a car is only a car";
  Use();
  ASSERT_TRUE(player->IsDrivingVehicle());
  EXPECT_TRUE(player->IsSightOfPlayer(*partOf(car)));
  EXPECT_FALSE(player->IsSightOfPlayer(*partOf(parked)));
}

TEST_F(Entering, ThePanelOffersTheButtonThatFitsAndComesBackAfterAPause) {
  GameObject* canvas = Content::AddVehicleDetectionPanel();
  auto* panel = canvas->GetComponentInChildren<Gunward::UI::VehicleDetection>(true);
  ASSERT_NE(panel, nullptr);
  GameObject* getIn = panel->getInVehichleUI.Get();
  GameObject* getOut = panel->getOutVehicleUI.Get();
  Events::SceneLoaded.Call();
  Step();
  EXPECT_TRUE(panel->GetGameObject().ActiveInHierarchy());
  EXPECT_FALSE(getIn->ActiveSelf());
  EXPECT_FALSE(getOut->ActiveSelf());
  SetUpScene();
  EXPECT_TRUE(getIn->ActiveSelf()) << "a car in reach";
  Events::GamePaused.Call();
  Step();
  EXPECT_FALSE(panel->GetGameObject().ActiveInHierarchy());
  Events::GameResumed.Call();
  Step();
  EXPECT_TRUE(panel->GetGameObject().ActiveInHierarchy());
  EXPECT_TRUE(getIn->ActiveSelf());
  EXPECT_FALSE(getOut->ActiveSelf());
  panel->OnUseVehicleClick();  // the button's own request
  Step();
  ASSERT_TRUE(player->IsDrivingVehicle());
  EXPECT_FALSE(getIn->ActiveSelf());
  EXPECT_TRUE(getOut->ActiveSelf());
  Events::GamePaused.Call();
  Step();
  Events::GameResumed.Call();
  Step();
  EXPECT_FALSE(getIn->ActiveSelf());
  EXPECT_TRUE(getOut->ActiveSelf()) << "while driving, after the pause";
  panel->OnUseVehicleClick();
  Step();
  EXPECT_FALSE(player->IsDrivingVehicle());
  EXPECT_FALSE(getOut->ActiveSelf());
}

// The camera's distance behind the car along its heading, and across it.
float Behind(const GameObject& camera, const GameObject& car) {
  const Vec3 d = camera.GetTransform().Position() - car.GetTransform().Position();
  return -Engine::Math::Dot(d, car.GetTransform().Forward());
}

TEST_F(Entering, TheDrivingCameraFollowsBehindTheCarAndStaysOnItsSideOfAWall) {
  car = MakeCar(Content::CarNames::Saloon);
  GameObject* g = Content::BuildPlayerCharacter({0}, {-2.4f, 0.05f, -0.2f}, 90);
  player = g->GetComponent<PlayerBehaviour>();
  ability = g->GetComponent<PlayerVehicleAbility>();
  Content::AddCameraRig(g);
  Step(30);
  // In without looking for the car first: straight to the driving state.
  player->SetIsDrivingVehicle(true);
  player->SetDrivingVehicle(car);
  VehicleOf(car)->PlayerGetIn();
  Events::PlayerGetInVehicle.Call();
  Step(120);
  GameObject* view = GameObject::FindWithTag("MainCamera");
  ASSERT_NE(view, nullptr);
  EXPECT_GT(Behind(*view, *car), 6.0f) << "well behind the car in the open";
  EXPECT_GT(view->GetTransform().Position().y, car->GetTransform().Position().y + 1.0f) << "and above it";
  EXPECT_LT(Engine::Math::Angle(view->GetTransform().Forward(),
                                car->GetTransform().Position() - view->GetTransform().Position()),
            20.0f)
      << "looking at it";
  // Driving on, the camera comes along.
  Gunward::InputController::VerticalMovement = 1;
  Step(180);
  Gunward::InputController::VerticalMovement = 0;
  Gunward::InputController::IsBrakePressed = true;
  Step(240);
  EXPECT_GT(car->GetTransform().Position().z, 10.0f);
  EXPECT_GT(Behind(*view, *car), 5.0f);
  // A wall three metres behind the car: the camera stops short of it instead of looking through.
  const float wallZ = car->GetTransform().Position().z - 5.0f;
  Box("Wall", {0, 2, wallZ}, {20, 6, 0.4f});
  Step(30);
  EXPECT_GT(view->GetTransform().Position().z, wallZ + 0.2f);
  EXPECT_GT(Behind(*view, *car), 1.0f) << "still behind the car";
}

}  // namespace
}  // namespace CarTests
