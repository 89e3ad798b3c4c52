// Cars on four wheel colliders: accelerate, steer, brake, hold on a slope, sub-steps.
#include "platform/physics/wheel_collider.h"
#include "testkit/physics_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// Builds a car from a box body and four wheel colliders, sets torque, steering and brake on the
// wheels, steps the world a fixed number of times and checks where the car ended up and how fast
// it moves. Car() must run first, since it fills the wheel list that Drive and the tests work
// through. Most tests let the car drop and settle before they measure, so that the landing doesn't
// count as movement. ParkedCars reuses the same car for a table of cases on a slope.
class Cars : public ::testing::Test {
 protected:
  Testkit::PhysicsWorld world;
  // Filled by Car() in the order front pair, rear pair, so front() is a front wheel and back() a
  // rear one. Car() only appends: a second car in the same test would add its wheels here and
  // Drive would then drive both.
  std::vector<WheelCollider*> wheels;

  GameObject* Car(Vec3 at, Quat rotation = Math::Identity()) {
    GameObject* car = GameObject::Create("Car");
    car->GetTransform().SetPositionAndRotation(at, rotation);
    car->AddComponent<BoxCollider>()->SetSize(Vec3(1.8f, 0.6f, 4.0f));
    car->AddComponent<Rigidbody>()->SetMass(1500);
    // The sign of z is what later tells front wheels from rear ones, here in Drive and in
    // ParkedCars.
    for (Vec3 p : {Vec3(-0.8f, -0.2f, 1.4f), Vec3(0.8f, -0.2f, 1.4f), Vec3(-0.8f, -0.2f, -1.4f),
                   Vec3(0.8f, -0.2f, -1.4f)}) {
      GameObject* w = GameObject::Create("Wheel");
      w->GetTransform().SetParent(&car->GetTransform(), false);
      w->GetTransform().SetLocalPosition(p);
      auto* wc = w->AddComponent<WheelCollider>();
      wc->SetRadius(0.35f);
      wheels.push_back(wc);
    }
    // The second argument is the number of sub-steps at low speed. ParkedCars calls this again to
    // put its own count in place of the 5.
    wheels.front()->ConfigureVehicleSubsteps(5, 5, 1);
    return car;
  }
  // Rear wheels drive, front wheels steer and all four brake. Each call replaces all three
  // settings, so Drive(0, 0, 3000) also lets go of the motor and straightens the wheels. They then
  // hold over the steps that follow.
  void Drive(float torque, float steer, float brake) {
    for (WheelCollider* w : wheels) {
      const bool front = w->GetTransform().LocalPosition().z > 0;
      w->SetMotorTorque(front ? 0 : torque);
      w->SetSteerAngle(front ? steer : 0);
      w->SetBrakeTorque(brake);
    }
  }
  // Ground speed: the velocity along the ground, without the suspension's vertical part.
  float Speed(GameObject* car) {
    const Vec3 v = car->GetComponent<Rigidbody>()->Velocity();
    return Math::Magnitude(Vec3(v.x, 0, v.z));
  }
};

TEST_F(Cars, SettlesOnItsWheelsAcceleratesSteersAndBrakesToAStop) {
  world.Box("Ground", Vec3(0, -0.5f, 0), Vec3(400, 1, 400));
  GameObject* car = Car(Vec3(0, 1.0f, 0));
  world.Step(100);
  for (WheelCollider* w : wheels) {
    EXPECT_TRUE(w->IsGrounded());
    Vec3 p;
    Quat q;
    w->GetWorldPose(p, q);
    // A wheel standing on ground at y 0 has its centre one radius up, at 0.35.
    EXPECT_NEAR(p.y, w->Radius(), 0.05f);
  }
  EXPECT_LT(Speed(car), 0.05f);
  const float restY = car->GetTransform().Position().y;
  EXPECT_GT(restY, 0.35f);

  Drive(2000, 0, 0);
  world.Step(150);
  EXPECT_GT(car->GetTransform().Position().z, 5.0f);
  EXPECT_GT(Speed(car), 4.0f);
  EXPECT_NEAR(car->GetTransform().Position().x, 0.0f, 0.5f);
  EXPECT_GT(wheels.back()->Rpm(), 50.0f);

  const float headingBefore = Math::EulerAngles(car->GetTransform().Rotation()).y;
  Drive(1000, 25, 0);
  world.Step(100);
  // DeltaAngle takes the short way round, so a heading going from 350 to 10 degrees counts as a
  // turn of 20 and not -340.
  const float turned = Math::DeltaAngle(headingBefore, Math::EulerAngles(car->GetTransform().Rotation()).y);
  EXPECT_GT(turned, 20.0f) << "positive steering turns right";
  EXPECT_GT(car->GetTransform().Position().x, 1.0f);

  Drive(0, 0, 3000);
  world.Step(250);
  EXPECT_LT(Speed(car), 0.1f);
  EXPECT_NEAR(car->GetTransform().Position().y, restY, 0.1f) << "still upright on its wheels";
}

TEST_F(Cars, ComesToRestOnItsSuspensionWithoutBouncingAndReadsStill) {
  world.Box("Ground", Vec3(0, -0.5f, 0), Vec3(400, 1, 400));
  GameObject* car = Car(Vec3(0, 1.0f, 0));
  world.Step(50);
  // Both start far outside any real height, so the first sample sets low and high alike.
  float low = 1e9f, high = -1e9f;
  for (int i = 0; i < 100; ++i) {
    world.Step();
    const float y = car->GetTransform().Position().y;
    low = std::min(low, y);
    high = std::max(high, y);
  }
  EXPECT_LT(high - low, 0.01f) << "the springs have settled a second after landing";
  // The whole velocity, the vertical part too: the suspension's pushes must not linger in it.
  EXPECT_LT(Math::Magnitude(car->GetComponent<Rigidbody>()->Velocity()), 0.01f);
  // A much looser bound than the one on linear velocity, which is the quantity held tight here.
  EXPECT_LT(Math::Magnitude(car->GetComponent<Rigidbody>()->AngularVelocity()), 1.0f);
}

TEST_F(Cars, ParkingBrakeHoldsOnASlopeWhileAFreeCarRollsDown) {
  GameObject* hill = world.Box("Hill", Vec3(0, 0, 0), Vec3(40, 1, 80));
  // A pitch of -10 raises the +z end of the hill, so uphill is +z and rolling down makes z
  // smaller. The car gets the same rotation, so its four wheels meet the slope evenly.
  hill->GetTransform().SetRotation(Math::Euler(-10, 0, 0));
  GameObject* car = Car(Vec3(0, 2.0f, 0), Math::Euler(-10, 0, 0));
  Drive(500, 0, 30000);  // the motor torque left on is held by the brake
  world.Step(100);       // it lands and settles on its springs
  const Vec3 parked = car->GetTransform().Position();
  world.Step(200);
  EXPECT_LT(Math::Distance(car->GetTransform().Position(), parked), 0.005f);
  EXPECT_LT(Math::Magnitude(car->GetComponent<Rigidbody>()->Velocity()), 0.01f);
  // Releasing the same car shows that the brake was what held it, and not the slope being too
  // gentle to roll on.
  Drive(0, 0, 0);
  world.Step(150);
  EXPECT_LT(car->GetTransform().Position().z, parked.z - 1.0f) << "released, it rolls down the hill";
}

// A car left on a 10° slope: whether it stays put depends on its brakes, its heading and its grip.
struct Parking {
  // Also becomes part of the test's name, so it must be unique in the table and use only letters
  // and digits.
  const char* name;
  float yaw;           // heading on the slope, degrees; 0 faces uphill
  int substeps;        // wheel sub-steps at low speed
  bool rearBrakeOnly;  // a handbrake
  float brake;         // newton-metres
  float grip;          // tyre friction stiffness
  // True asks for less than 0.005 of movement over the last 200 steps, false for more than 1.0.
  bool holds;
};

// GoogleTest finds this through the argument's namespace, so it must stay beside Parking; without
// it a failure would print the struct's raw bytes.
void PrintTo(const Parking& c, std::ostream* os) {
  *os << c.name;
}

// Takes WithParamInterface and not TestWithParam, because Cars already derives from Test and a
// second Test base would be ambiguous.
class ParkedCars : public Cars, public ::testing::WithParamInterface<Parking> {};

TEST_P(ParkedCars, StayOrSlideAsTheirTyresAllow) {
  const Parking& c = GetParam();
  const Quat slope = Math::Euler(-10, 0, 0);
  GameObject* hill = world.Box("Hill", Vec3(0, 0, 0), Vec3(40, 1, 80));
  hill->GetTransform().SetRotation(slope);
  // The order matters: yaw turns the car about its own upright axis first, then the slope tilts
  // the result. The other way round, a car with yaw 90 would lean along the wrong axis and not sit
  // flat on the hill.
  GameObject* car = Car(Vec3(0, 2.0f, 0), slope * Math::Euler(0, c.yaw, 0));
  wheels.front()->ConfigureVehicleSubsteps(5, c.substeps, 1);
  for (WheelCollider* w : wheels) {
    const bool rear = w->GetTransform().LocalPosition().z < 0;
    // Reads as (rear or not rearBrakeOnly) ? brake : 0. In the Handbrake case the rear wheels get
    // 30000 and the front ones 0; with rearBrakeOnly false all four get the brake.
    w->SetBrakeTorque(rear || !c.rearBrakeOnly ? c.brake : 0);
    // These are copies: only the stiffness is changed, and nothing reaches the wheel until they
    // are set back.
    WheelFrictionCurve forward = w->ForwardFriction(), sideways = w->SidewaysFriction();
    forward.stiffness = sideways.stiffness = c.grip;
    w->SetForwardFriction(forward);
    w->SetSidewaysFriction(sideways);
  }
  world.Step(100);
  const Vec3 parked = car->GetTransform().Position();
  world.Step(200);
  const float moved = Math::Distance(car->GetTransform().Position(), parked);
  if (c.holds) {
    EXPECT_LT(moved, 0.005f);
    EXPECT_LT(Math::Magnitude(car->GetComponent<Rigidbody>()->Velocity()), 0.01f);
  } else {
    EXPECT_GT(moved, 1.0f) << "grip below the slope's pull cannot hold it";
    EXPECT_LT(car->GetTransform().Position().z, parked.z) << "it slides downhill";
  }
}

// In WeakBrakeSlips, 50 Nm at a radius of 0.35 holds about 143 N per wheel, 571 N in all, while a
// gravity of 9.81 pulls 1500 kg down a 10° slope with about 2555 N. AcrossTheSlopeUnbraked has no
// brake at all, so sideways grip alone must hold it.
INSTANTIATE_TEST_SUITE_P(OnATenDegreeSlope, ParkedCars,
                         ::testing::Values(Parking{"OneSubstep", 0, 1, false, 30000, 1, true},
                                           Parking{"Handbrake", 0, 5, true, 30000, 1, true},
                                           Parking{"FacingDownhill", 180, 5, false, 30000, 1, true},
                                           Parking{"AcrossTheSlopeUnbraked", 90, 5, false, 0, 1, true},
                                           Parking{"WeakBrakeSlips", 0, 5, false, 50, 1, false},
                                           Parking{"IcyTyresSlideBraked", 0, 5, false, 30000, 0.1f, false}),
                         [](const ::testing::TestParamInfo<Parking>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
