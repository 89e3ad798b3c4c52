// How the two cars handle on their wheels: parked and hand-braked cars stay put on flat ground and on
// a 10° slope, the throttle gives a sensible pace, a quick 90° turn and a kerb keep them upright.
#include "car_fixture.h"

#include "content/vehicles/car_templates.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

#include <algorithm>
#include <string>

namespace CarTests {
namespace {

using Content::CarNames::Pickup;
using Content::CarNames::Saloon;
using Engine::Vec3;

// The angle between the car's up axis and the world's, so pitch and roll both count and the
// heading does not. A car resting on a 10 degree slope reads 10.
float TiltDegrees(Engine::GameObject* car) {
  return Engine::Math::Angle(car->GetTransform().Up(), Engine::Vec3s::Up);
}

// The yaw jumps where the circle closes, so compare two headings with DeltaAngle rather than by
// subtracting them.
float Heading(Engine::GameObject* car) {
  return Engine::Math::EulerAngles(car->GetTransform().Rotation()).y;
}

// Insists on exactly four wheels, because all_of is true for an empty list and a car without
// wheels would otherwise pass.
bool AllWheelsGrounded(Engine::GameObject* car) {
  std::vector<Engine::WheelCollider*> wheels;
  car->GetComponentsInChildren(wheels);
  return wheels.size() == 4 &&
         std::all_of(wheels.begin(), wheels.end(), [](auto* w) { return w->IsGrounded(); });
}

struct Parking {
  const char* name;
  const char* car;
  bool slope;
  float yaw;       // 0 faces uphill
  bool handBrake;  // driven with the hand brake held (rear wheels only) instead of parked
};

void PrintTo(const Parking& p, std::ostream* os) {
  *os << p.name;
}

class Parked : public CarTest, public ::testing::WithParamInterface<Parking> {};

TEST_P(Parked, MovesLessThanACentimetreInFiveSeconds) {
  const Parking& c = GetParam();
  const Engine::Quat slope = Engine::Math::Euler(-10, 0, 0);
  Vec3 ground{0, 0, 0};
  if (c.slope) {
    // The box is turned by the same -10 degrees as the car, which raises its +z end. Half its
    // thickness of 1 m, divided by cos 10, puts the surface about 0.51 m above the origin, so a
    // start at 0.56 drops the car roughly 5 cm onto it.
    Box("Hill", {0, 0, 0}, {40, 1, 80}, {-10, 0, 0});
    ground = {0, 0.56f, 0};
  }
  Engine::GameObject* car = MakeCar(c.car, ground, c.yaw, c.slope ? slope : Engine::Math::Identity());
  // Two ways of standing still: someone in the car with the hand brake pulled, or an empty car
  // braked through WheelDrive.
  if (c.handBrake)
    Drive(car, 0, 0, true);
  else
    car->GetComponent<Gunward::WheelDrive>()->Brake();
  // A second for the car to settle under the brake comes before the five seconds that are
  // measured.
  Step(60);
  const Vec3 parked = car->GetTransform().Position();
  Step(300);
  EXPECT_LT(Engine::Math::Distance(car->GetTransform().Position(), parked), 0.01f);
  // The distance compares only two moments, so a car shaking about one spot could pass it; the
  // remaining velocity is checked as well.
  EXPECT_LT(Engine::Math::Magnitude(car->GetComponent<Engine::Rigidbody>()->Velocity()), 0.01f)
      << "no jitter";
  EXPECT_TRUE(AllWheelsGrounded(car));
}

INSTANTIATE_TEST_SUITE_P(
    Cars, Parked,
    ::testing::Values(Parking{"SaloonOnTheFlat", Saloon, false, 0, false},
                      Parking{"PickupOnTheFlat", Pickup, false, 0, false},
                      Parking{"SaloonFacingUphill", Saloon, true, 0, false},
                      Parking{"SaloonFacingDownhill", Saloon, true, 180, false},
                      Parking{"PickupFacingUphill", Pickup, true, 0, false},
                      Parking{"SaloonOnTheHandBrakeFacingDownhill", Saloon, true, 180, true},
                      Parking{"PickupOnTheHandBrakeFacingUphill", Pickup, true, 0, true}),
    [](const ::testing::TestParamInfo<Parking>& p) { return std::string(p.param.name); });

class Handling : public CarTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(Handling, FullThrottleReachesFortyKilometresAnHourInSecondsAndTopsOutBelowAHundred) {
  // The fixture's ground ends at z = 100. This strip has its top at y = 0 too and runs from z = 0
  // to 2000, while 50 s at 100 km/h cover about 1390 m.
  Box("Runway", {0, -0.5f, 1000}, {40, 1, 2000});
  Engine::GameObject* car = MakeCar(GetParam());
  Drive(car, 1);
  int frames = 0;
  // 40 km/h is 11.1 m/s. The limit of 20 s ends the loop for a car that never gets there, and the
  // check for fewer than 420 frames then fails.
  while (Speed(car) < 40 / 3.6f && frames < 60 * 20) {
    Step();
    ++frames;
  }
  EXPECT_GT(frames, 60 * 2) << "not a rocket";
  EXPECT_LT(frames, 60 * 7) << "quick enough to get away in";
  Step(60 * 30);
  EXPECT_GT(Speed(car) * 3.6f, 60.0f);
  EXPECT_LT(Speed(car) * 3.6f, 100.0f);
  EXPECT_NEAR(car->GetTransform().Position().x, 0.0f, 1.0f) << "it runs straight";
  EXPECT_LT(TiltDegrees(car), 3.0f);
}

TEST_P(Handling, ANinetyDegreeTurnAtFortyKilometresAnHourKeepsItOnItsWheels) {
  Engine::GameObject* car = MakeCar(GetParam());
  Drive(car, 1);
  ASSERT_TRUE(StepUntil([car] { return Speed(car) >= 40 / 3.6f; }, 60 * 10));
  const float start = Heading(car);
  Drive(car, 0.2f, 1);
  float worstTilt = 0;
  const bool turned = StepUntil(
      [&] {
        // Keeps the largest lean of the whole turn, since the car may be level again by the time
        // it ends.
        worstTilt = std::max(worstTilt, TiltDegrees(car));
        // DeltaAngle takes the short way round the circle, so a turn from 350 to 80 counts as 90
        // and not as -270.
        return Engine::Math::DeltaAngle(start, Heading(car)) >= 90;
      },
      60 * 8);
  EXPECT_TRUE(turned);
  EXPECT_LT(worstTilt, 12.0f) << "it leans but does not roll";
  Drive(car, 0, 0, true);
  Step(240);
  EXPECT_LT(TiltDegrees(car), 2.0f);
  EXPECT_TRUE(AllWheelsGrounded(car));
}

TEST_P(Handling, AKerbTakenAtThirtyKilometresAnHourSquareOrAtAnAngleLeavesItUpright) {
  for (float angle : {0.0f, 35.0f}) {
    SCOPED_TRACE(angle);
    // Centred at half its height, the kerb rests on the ground and stands 15 cm high.
    Engine::GameObject* kerb = Box("Kerb", {0, 0.075f, 30}, {60, 0.15f, 0.3f}, {0, angle, 0});
    Engine::GameObject* car = MakeCar(GetParam(), {angle * 2, 0, 0});
    Drive(car, 1);
    ASSERT_TRUE(StepUntil([car] { return Speed(car) >= 30 / 3.6f; }, 60 * 10));
    Drive(car, 0.2f);
    float worstTilt = 0;
    ASSERT_TRUE(StepUntil(
        [&] {
          worstTilt = std::max(worstTilt, TiltDegrees(car));
          return car->GetTransform().Position().z > 40;
        },
        60 * 10));
    EXPECT_LT(worstTilt, 20.0f);
    // The brake stays set in the shared input after this round; the next round's Drive releases
    // it, as its brake argument defaults to false.
    Drive(car, 0, 0, true);
    Step(180);
    EXPECT_LT(TiltDegrees(car), 2.0f);
    EXPECT_TRUE(AllWheelsGrounded(car));
    // Both rounds run in one world, so the old car and kerb are removed and a frame is run before
    // the next pair is made.
    Engine::Destroy(car);
    Engine::Destroy(kerb);
    Step();
  }
}

// The template's name serves as the test's name, so it may hold only characters GoogleTest accepts
// there: letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cars, Handling, ::testing::Values(Saloon, Pickup),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

}  // namespace
}  // namespace CarTests
