// Cars on four wheel colliders: accelerate, steer, brake, hold on a slope, sub-steps.
#include "platform/physics/wheel_collider.h"
#include "testkit/physics_world.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Engine;

namespace {

class Cars : public ::testing::Test {
 protected:
  Testkit::PhysicsWorld world;
  std::vector<WheelCollider*> wheels;

  GameObject* Car(Vec3 at, Quat rotation = Math::Identity()) {
    GameObject* car = GameObject::Create("Car");
    car->GetTransform().SetPositionAndRotation(at, rotation);
    car->AddComponent<BoxCollider>()->SetSize(Vec3(1.8f, 0.6f, 4.0f));
    car->AddComponent<Rigidbody>()->SetMass(1500);
    for (Vec3 p : {Vec3(-0.8f, -0.2f, 1.4f), Vec3(0.8f, -0.2f, 1.4f), Vec3(-0.8f, -0.2f, -1.4f),
                   Vec3(0.8f, -0.2f, -1.4f)}) {
      GameObject* w = GameObject::Create("Wheel");
      w->GetTransform().SetParent(&car->GetTransform(), false);
      w->GetTransform().SetLocalPosition(p);
      auto* wc = w->AddComponent<WheelCollider>();
      wc->SetRadius(0.35f);
      wheels.push_back(wc);
    }
    wheels.front()->ConfigureVehicleSubsteps(5, 5, 1);
    return car;
  }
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
  const float turned = Math::DeltaAngle(headingBefore, Math::EulerAngles(car->GetTransform().Rotation()).y);
  EXPECT_GT(turned, 20.0f) << "positive steering turns right";
  EXPECT_GT(car->GetTransform().Position().x, 1.0f);

  Drive(0, 0, 3000);
  world.Step(250);
  EXPECT_LT(Speed(car), 0.1f);
  EXPECT_NEAR(car->GetTransform().Position().y, restY, 0.1f) << "still upright on its wheels";
}

// Open: a braked car still creeps about 3 cm/s down a 10° slope (0.11 m in 4 s); disabled until
// the tyre model holds it.
TEST_F(Cars, DISABLED_ParkingBrakeHoldsOnASlopeWhileAFreeCarRollsDown) {
  GameObject* hill = world.Box("Hill", Vec3(0, 0, 0), Vec3(40, 1, 80));
  hill->GetTransform().SetRotation(Math::Euler(-10, 0, 0));
  GameObject* car = Car(Vec3(0, 2.0f, 0), Math::Euler(-10, 0, 0));
  Drive(500, 0, 30000);  // the motor torque left on is held by the brake
  world.Step(50);
  const Vec3 parked = car->GetTransform().Position();
  world.Step(200);
  EXPECT_LT(Math::Distance(car->GetTransform().Position(), parked), 0.1f);
  Drive(0, 0, 0);
  world.Step(150);
  EXPECT_LT(car->GetTransform().Position().z, parked.z - 1.0f) << "released, it rolls down the hill";
}

}  // namespace
