// The car's own rules: which wheels steer, drive and hand-brake for each drive type, the parking
// brake holding a car left with the accelerator down, the engine pitch and the engine sound through
// the game's pause, hit points, the explosion and the blast, and the burnt wreck.
#include "car_fixture.h"

#include "content/soldier/soldier_template.h"
#include "content/vehicles/car_templates.h"
#include "content/zombie/zombie_template.h"
#include "core/events.h"
#include "enemies/enemy_behaviour.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/store/store.h"
#include "zombies/zombie_behaviour.h"

#include <string>
#include <vector>

namespace CarTests {
namespace {

using Engine::Vec3;
using Gunward::DriveType;
using Gunward::PlayerBehaviour;

// A bare car: a box body with wheels in pairs at z = +1.2, 0 and -1.2.
Engine::GameObject* SixWheeler(DriveType type, std::vector<Engine::WheelCollider*>& wheels) {
  Engine::GameObject* car = Engine::GameObject::Create("SixWheeler");
  car->GetTransform().SetPosition({0, 0.6f, 0});
  car->AddComponent<Engine::BoxCollider>()->SetSize({1.8f, 0.5f, 4});
  car->AddComponent<Engine::Rigidbody>()->SetMass(1500);
  // Fills the list from the front pair to the rear, with the wheel at x = -0.8 first in each pair.
  for (float z : {1.2f, 0.0f, -1.2f})
    for (float x : {-0.8f, 0.8f}) {
      Engine::GameObject* w = Engine::GameObject::Create("Wheel");
      // Parenting without keeping the world pose makes the next line's position relative to the
      // body: y = -0.1 under a body at 0.6 puts the wheel at 0.5.
      w->GetTransform().SetParent(&car->GetTransform(), false);
      w->GetTransform().SetLocalPosition({x, -0.1f, z});
      wheels.push_back(w->AddComponent<Engine::WheelCollider>());
    }
  car->AddComponent<Gunward::WheelDrive>()->driveType = type;
  car->AddComponent<Gunward::Vehicle>();
  return car;
}

// One drive type and the wheel pairs expected to get motor torque from it. The name becomes part
// of the test's name.
struct Split {
  const char* name;
  DriveType type;
  bool frontDriven, middleDriven, rearDriven;
};

// GoogleTest finds this overload through the argument's namespace and prints the name in a
// failure, not the raw bytes of the struct.
void PrintTo(const Split& s, std::ostream* os) {
  *os << s.name;
}

class WheelCommands : public CarTest, public ::testing::WithParamInterface<Split> {};

TEST_P(WheelCommands, FrontWheelsSteerRearWheelsHandBrakeAndTheDriveTypeChoosesTheMotorWheels) {
  const Split& c = GetParam();
  std::vector<Engine::WheelCollider*> wheels;
  Engine::GameObject* car = SixWheeler(c.type, wheels);
  Step(2);
  // Half throttle, full steering to one side and the hand brake are given together, so a single
  // frame shows all three commands and that none of them suppresses another.
  Drive(car, 0.5f, -1, true);
  Step();
  for (Engine::WheelCollider* w : wheels) {
    const float z = w->GetTransform().LocalPosition().z;
    SCOPED_TRACE(z);
    // The middle pair separates the rules: at z = 0 a wheel is driven with the front ones, yet it
    // is neither steered nor hand-braked. With front-wheel drive, the pairs at 1.2 and 0 expect
    // torque and the pair at -1.2 expects none.
    const bool driven = z > 0 ? c.frontDriven : z < 0 ? c.rearDriven : c.middleDriven;
    EXPECT_FLOAT_EQ(w->SteerAngle(), z > 0 ? -30.0f : 0.0f) << "a wheel at z = 0 is not steered";
    EXPECT_FLOAT_EQ(w->BrakeTorque(), z < 0 ? 30000.0f : 0.0f) << "the hand brake holds the rear only";
    // The pedal is at 0.5, so 250 is the torque expected at half throttle. The rear wheels of a
    // rear-driven car carry it even with the hand brake on.
    EXPECT_FLOAT_EQ(w->MotorTorque(), driven ? 250.0f : 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(DriveTypes, WheelCommands,
                         ::testing::Values(Split{"Rear", DriveType::RearWheelDrive, false, false, true},
                                           Split{"Front", DriveType::FrontWheelDrive, true, true, false},
                                           Split{"All", DriveType::AllWheelDrive, true, true, true}),
                         [](const ::testing::TestParamInfo<Split>& p) { return std::string(p.param.name); });

// Getting out does not clear the pedal or the motor torque. What keeps the empty car in place is
// the brake on all its wheels, so that brake has to win against the torque still applied.
TEST_F(CarTest, LeavingWithTheAcceleratorDownLeavesTheTorqueOnHeldByTheParkingBrake) {
  Engine::GameObject* car = MakeCar(Content::CarNames::Saloon);
  std::vector<Engine::WheelCollider*> wheels;
  car->GetComponentsInChildren(wheels);
  Drive(car, 1);
  Step(30);
  VehicleOf(car)->PlayerGetOut();
  // No frame runs between getting out and these checks, so the brake must already be on when
  // PlayerGetOut returns. Unlike the hand brake, it holds the front wheels too.
  for (Engine::WheelCollider* w : wheels) {
    EXPECT_FLOAT_EQ(w->BrakeTorque(), 30000.0f);
    EXPECT_FLOAT_EQ(w->MotorTorque(), w->GetTransform().LocalPosition().z < 0 ? 700.0f : 0.0f);
  }
  // One second lets the rolling car come to rest; only then is the position taken that it must
  // keep to within 1 cm for three more seconds.
  Step(60);
  const Vec3 held = car->GetTransform().Position();
  Step(180);
  EXPECT_LT(Engine::Math::Distance(car->GetTransform().Position(), held), 0.01f);
  // Nobody at the wheel: the input no longer reaches the wheels.
  Gunward::InputController::HorizontalMovement = 1;
  Step();
  EXPECT_FLOAT_EQ(wheels.front()->SteerAngle(), 0.0f);
}

// The four sample speeds fit 1 + speed / 20 with a ceiling of 2: 10 gives 1.5, while 20 and 30
// both give 2. The rest of the test compares the running sound with the same function.
TEST_F(CarTest, EnginePitchFollowsSpeedUpToTwice) {
  EXPECT_FLOAT_EQ(Gunward::Vehicle::EnginePitch(0), 1.0f);
  EXPECT_FLOAT_EQ(Gunward::Vehicle::EnginePitch(10), 1.5f);
  EXPECT_FLOAT_EQ(Gunward::Vehicle::EnginePitch(20), 2.0f);
  EXPECT_FLOAT_EQ(Gunward::Vehicle::EnginePitch(30), 2.0f);
  Engine::GameObject* car = MakeCar(Content::CarNames::Saloon);
  Engine::AudioSource* engine = VehicleOf(car)->idleSound.Get();
  ASSERT_NE(engine, nullptr);
  EXPECT_FALSE(engine->IsPlaying());
  Drive(car, 1);
  StepUntil([car] { return VehicleOf(car)->Speed() > 8; }, 600);
  Step();
  EXPECT_TRUE(engine->IsPlaying());
  // On that line a tolerance of 0.03 equals 0.6 m/s, which leaves room for the speed to change
  // slightly between setting the pitch and reading it here.
  EXPECT_NEAR(engine->Pitch(), Gunward::Vehicle::EnginePitch(VehicleOf(car)->Speed()), 0.03f);
  // The pitch at 8 m/s is 1.4, so this also fails if the car did not get up to speed in the 600
  // frames allowed above.
  EXPECT_GT(engine->Pitch(), 1.4f);
}

// The events are raised directly and the sound is checked with no frame in between, so the
// handlers must act during the call itself.
TEST_F(CarTest, TheEngineStopsForThePauseAndTheFinishAndRestartsOnResumingOnlyWithSomeoneIn) {
  Engine::GameObject* car = MakeCar(Content::CarNames::Saloon);
  Engine::AudioSource* engine = VehicleOf(car)->idleSound.Get();
  Drive(car, 0);
  Step();
  Norvik::Events::GamePaused.Call();
  EXPECT_FALSE(engine->IsPlaying());
  Norvik::Events::GameResumed.Call();
  EXPECT_TRUE(engine->IsPlaying());
  Norvik::Events::GameFinished.Call();
  EXPECT_FALSE(engine->IsPlaying());
  // The finish has already silenced the engine, so the last check shows that resuming does not
  // start it in an empty car.
  VehicleOf(car)->PlayerGetOut();
  Norvik::Events::GameResumed.Call();
  EXPECT_FALSE(engine->IsPlaying());
}

TEST_F(CarTest, HitPointsWearDownToAnExplosionThatHappensOnceAndLeavesABurntWreck) {
  Engine::GameObject* car = MakeCar(Content::CarNames::Pickup);
  Gunward::VehicleHP* hp = HpOf(car);
  const float full = hp->GetHP();
  EXPECT_GT(full, 0);
  // Leaves exactly one hit point, which shows that the car explodes at zero and not before. The
  // next hit of 5 is more than what is left, and the total must stop at 0 rather than go to -4.
  hp->TakeDamage(full - 1);
  EXPECT_FALSE(hp->WasExplode());
  EXPECT_FLOAT_EQ(hp->GetHP(), 1);
  hp->TakeDamage(5);
  EXPECT_TRUE(hp->WasExplode());
  EXPECT_FLOAT_EQ(hp->GetHP(), 0);
  EXPECT_TRUE(hp->explosionParticle.Get()->IsPlaying());
  EXPECT_TRUE(hp->explosionSound.Get()->IsPlaying());
  EXPECT_TRUE(hp->fireParticle.Get()->IsEmitting());
  EXPECT_TRUE(hp->smokeParticle.Get()->IsEmitting());
  std::vector<Engine::WheelCollider*> wheels;
  car->GetComponentsInChildren(wheels);
  for (Engine::WheelCollider* w : wheels) EXPECT_FLOAT_EQ(w->BrakeTorque(), 30000.0f);
  std::vector<Engine::MeshRenderer*> looks;
  car->GetComponentsInChildren(looks);
  for (Engine::MeshRenderer* r : looks) EXPECT_LT(r->material->color.r, 0.2f) << r->GetGameObject().Name();
  // The fireball and its sound are done; another blast plays nothing and the wreck burns on.
  Step(60 * 6);
  // Tries both ways to a second explosion, the direct call and damage to a car with no hit points
  // left. Neither may start the sound or the fireball again.
  hp->Explode();
  hp->TakeDamage(100);
  EXPECT_FALSE(hp->explosionSound.Get()->IsPlaying());
  EXPECT_FALSE(hp->explosionParticle.Get()->IsEmitting());
  EXPECT_TRUE(hp->fireParticle.Get()->IsEmitting());
  EXPECT_TRUE(car->ActiveInHierarchy()) << "the wreck stays";
}

// The saloon stands at the origin with a pickup 5.5 m away, another 20 m away, the player 3 m to
// one side and a crate 3 m to the other. One explosion therefore shows the falling damage, the
// push and the limit of the chain.
TEST_F(CarTest, TheBlastHurtsThePlayerByDistancePushesBodiesAndSetsOffACarNearby) {
  Engine::GameObject* car = MakeCar(Content::CarNames::Saloon);
  Engine::GameObject* neighbour = MakeCar(Content::CarNames::Pickup, {0, 0, 5.5f});
  Engine::GameObject* far = MakeCar(Content::CarNames::Pickup, {0, 0, 20});
  Gunward::PlayerBehaviour* player = MakePlayer({-3, 0.05f, 0}, 90);
  Engine::GameObject* crate = Engine::GameObject::Create("Crate");
  crate->GetTransform().SetPosition({3, 0.5f, 0});
  crate->AddComponent<Engine::BoxCollider>();
  crate->AddComponent<Engine::Rigidbody>()->SetMass(20);
  Step(10);
  // Measured to a point 1 m above the player's feet, and before the explosion, because the blast
  // may move the bodies. The expected damage is then worked out from this distance.
  const float d = Engine::Math::Distance(player->GetTransform().Position() + Vec3(0, 1, 0),
                                         car->GetTransform().Position());
  HpOf(car)->Explode();
  EXPECT_NEAR(player->GetCurrentHP(), 100 - HpOf(car)->BlastDamageAt(d), 0.01f);
  EXPECT_TRUE(player->IsAlive());
  // Checked before another frame runs, so the neighbour has to go off within the same Explode
  // call.
  EXPECT_TRUE(HpOf(neighbour)->WasExplode());
  EXPECT_FALSE(HpOf(far)->WasExplode());
  Step(10);
  EXPECT_GT(crate->GetTransform().Position().x, 3.3f) << "pushed away from the car";
  // The damage is full at the centre and has dropped to nothing at the blast radius.
  EXPECT_FLOAT_EQ(HpOf(car)->BlastDamageAt(0), HpOf(car)->blastDamage);
  EXPECT_FLOAT_EQ(HpOf(car)->BlastDamageAt(HpOf(car)->blastRadius), 0.0f);
}

struct Contact {
  const char* name;
  bool playerDriving;  // the player sits in some car
  float throttle;      // the pedal of this car (someone at its wheel when not 0)
  float rollSpeed;     // metres per second given to the car towards them, pedal or not
  float gap;           // metres between the car's nose and the two in its way
  bool kills;
};

void PrintTo(const Contact& c, std::ostream* os) {
  *os << c.name;
}

class Contacts : public CarTest, public ::testing::WithParamInterface<Contact> {};

TEST_P(Contacts, ASoldierOrZombieInTheWayDiesOnlyWhenThePlayersCarRunsIntoThem) {
  const Contact& c = GetParam();
  Content::RegisterSoldierTemplates();
  Engine::GameObject* car = MakeCar(Content::CarNames::Saloon);
  // Far off, so nobody hears or sees the player; only the flag says whether the player drives.
  PlayerBehaviour* player = MakePlayer({60, 0.05f, -60});
  // The car's origin is at its middle, so half its length gives the nose. The extra 0.4 m leaves
  // room for the bodies: with a gap of 0.3 their centres stand 0.7 m ahead of the nose.
  const float nose = Content::CarLength * 0.5f;
  auto* soldier =
      Content::BuildSentry({-0.5f, 0, nose + c.gap + 0.4f}, 0)->GetComponent<Gunward::EnemyBehaviour>();
  auto* zombie =
      Content::BuildZombie({0.6f, 0, nose + c.gap + 0.4f}, 0)->GetComponent<Gunward::ZombieBehaviour>();
  Step(5);
  // Set by hand because Drive seats someone without a player character. That lets the player's
  // flag and the car's pedal vary independently.
  player->SetIsDrivingVehicle(c.playerDriving);
  if (c.throttle != 0) Drive(car, c.throttle);
  if (c.rollSpeed > 0) car->GetComponent<Engine::Rigidbody>()->SetVelocity({0, 0, c.rollSpeed});
  // 2.5 s is time enough for contact: at 8 m/s the rolling car needs about 0.75 s for its 6 m gap
  // if it keeps its speed.
  Step(150);
  EXPECT_EQ(!soldier->IsAlive(), c.kills);
  EXPECT_EQ(!zombie->IsAlive(), c.kills);
  // The store is opened in a temporary folder for each test, so the count starts from 0.
  EXPECT_EQ(Engine::Store::GetInt("totalenemykills", 0), c.kills ? 1 : 0)
      << "the soldier counts, the zombie not";
}

// The two deadly rows have the player driving with the pedal down, one with a run-up and one from
// close by. The others take away one condition each: a gentle roll without the pedal, and a fast
// roll with no player driving.
INSTANTIATE_TEST_SUITE_P(
    Cars, Contacts,
    ::testing::Values(Contact{"DrivenAtSpeed", true, 1, 0, 8, true},
                      Contact{"PushedWithThePedalFromAStandstill", true, 0.6f, 0, 0.3f, true},
                      Contact{"RollingGentlyAgainstThem", true, 0, 1.0f, 0.3f, false},
                      Contact{"RollingFastWithNobodyDriving", false, 0, 8, 6, false}),
    [](const ::testing::TestParamInfo<Contact>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace CarTests
