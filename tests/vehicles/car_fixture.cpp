// The car test world.
#include "car_fixture.h"

#include "content/player/player_template.h"
#include "content/vehicles/car_templates.h"
#include "platform/animation/animation_system.h"
#include "platform/audio/audio.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"

namespace CarTests {

using Engine::Vec3;

// The members are built before this body runs, so the folder exists for the store and the world
// has a runtime for the systems installed on it.
CarTest::CarTest() {
  Engine::Store::Open(dir.Path());
  Engine::Audio::Install(world.Runtime(), true);
  Engine::Physics::Install(world.Runtime());
  Engine::Animation::Install(world.Runtime());
  Engine::Input::Install(world.Runtime());
  Engine::Tweens::Install(world.Runtime());
  Engine::Navigation::Install(world.Runtime());
  Gunward::InputController::Reset();
  Content::RegisterCarTemplates();
  // The box is 1 m thick and centred at y = -0.5, which puts its top at y = 0, and it reaches 100
  // m from the origin along x and z.
  Box("Ground", {0, -0.5f, 0}, {200, 1, 200});
}

// The input and the time scale outlive the fixture, so both are put back for the next test. The
// store closes while its folder still exists, because members are destroyed after this body.
CarTest::~CarTest() {
  Gunward::InputController::Reset();
  Engine::Store::Close();
  Engine::Time::SetTimeScale(1);
}

Engine::GameObject* CarTest::Box(const char* name, Vec3 centre, Vec3 size, Vec3 euler) {
  Engine::GameObject* g = Engine::GameObject::Create(name);
  g->GetTransform().SetPosition(centre);
  g->GetTransform().SetEulerAngles(euler);
  g->AddComponent<Engine::BoxCollider>()->SetSize(size);
  return g;
}

Engine::GameObject* CarTest::MakeCar(const char* templateName, Vec3 ground, float yaw, Engine::Quat tilt) {
  Engine::GameObject* car = Content::PlaceCar(templateName, ground, yaw);
  if (!car) return nullptr;
  if (tilt != Engine::Math::Identity()) {
    Engine::Transform& t = car->GetTransform();
    // The tilt multiplies from the left, so it turns the already yawed car about the world's axes:
    // a car facing 180 lies on the same slope as one facing 0.
    t.SetRotation(tilt * t.Rotation());
  }
  Step(90);
  return car;
}

// Someone gets in only if the seat is empty, so later calls just change the pedals. The values are
// static and stay in force until the next call or a reset.
void CarTest::Drive(Engine::GameObject* car, float vertical, float horizontal, bool brake) {
  Gunward::Vehicle* v = VehicleOf(car);
  if (!v->IsPlayerIn()) v->PlayerGetIn();
  Gunward::InputController::VerticalMovement = vertical;
  Gunward::InputController::HorizontalMovement = horizontal;
  Gunward::InputController::IsBrakePressed = brake;
}

float CarTest::Speed(Engine::GameObject* car) {
  const Vec3 v = car->GetComponent<Engine::Rigidbody>()->Velocity();
  return Engine::Math::Magnitude(Vec3(v.x, 0, v.z));
}

Gunward::PlayerBehaviour* CarTest::MakePlayer(Vec3 feet, float yaw) {
  Engine::GameObject* g = Content::BuildPlayerCharacter({0}, feet, yaw);
  auto* p = g->GetComponent<Gunward::PlayerBehaviour>();
  // Waits at most 300 frames, or 5 s. The result is not checked, so the player is returned even if
  // the weapon change is still going on.
  StepUntil([p] { return !p->IsWeaponChangePending() && !p->IsSwapingWeapon(); }, 300);
  return p;
}

Engine::GameObject* CarTest::LookFrom(Vec3 at, Vec3 target) {
  Engine::GameObject* g = camera.Get();
  if (!g) {
    g = Engine::GameObject::Create("Main Camera");
    g->SetTag("MainCamera");
    g->AddComponent<Engine::Camera>();
    camera = g;
  }
  g->GetTransform().SetPositionAndRotation(at, Engine::Math::LookRotation(target - at, Engine::Vec3s::Up));
  return g;
}

}  // namespace CarTests
