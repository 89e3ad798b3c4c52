// A world for car tests: real physics on a flat 200 m ground on a fixed frame time of 1/60 s, the
// store in a temporary folder, audio on the loopback device, the car templates, and helpers to drive a car
// through the shared input, place the player and a camera.
#pragma once

#include "input/input_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "player/player_behaviour.h"
#include "testkit/headless_world.h"
#include "testkit/temp_dir.h"
#include "vehicles/vehicle.h"
#include "vehicles/vehicle_hp.h"
#include "vehicles/wheel_drive.h"

#include <gtest/gtest.h>

namespace CarTests {

class CarTest : public ::testing::Test {
 protected:
  CarTest();
  ~CarTest() override;

  // A car of a template standing on the ground at `ground`, facing yaw degrees; it has run its first
  // frame and settled on its springs.
  Engine::GameObject* MakeCar(const char* templateName, Engine::Vec3 ground = {0, 0, 0}, float yaw = 0,
                              Engine::Quat tilt = Engine::Math::Identity());
  static Gunward::Vehicle* VehicleOf(Engine::GameObject* car) {
    return car->GetComponent<Gunward::Vehicle>();
  }
  static Gunward::VehicleHP* HpOf(Engine::GameObject* car) { return car->GetComponent<Gunward::VehicleHP>(); }
  // Puts someone at the wheel (without a player character) and sets the shared input.
  static void Drive(Engine::GameObject* car, float vertical, float horizontal = 0, bool brake = false);
  // Ground speed in metres per second.
  static float Speed(Engine::GameObject* car);
  Engine::GameObject* Box(const char* name, Engine::Vec3 centre, Engine::Vec3 size,
                          Engine::Vec3 euler = {0, 0, 0});
  // The player from its template, feet at feet, facing yaw; its weapon drawn.
  Gunward::PlayerBehaviour* MakePlayer(Engine::Vec3 feet, float yaw = 0);
  // A main camera at `at` looking at `target`: the player's aim follows its centre.
  Engine::GameObject* LookFrom(Engine::Vec3 at, Engine::Vec3 target);

  void Step(int frames = 1) { world.Step(frames); }
  bool StepUntil(const std::function<bool()>& condition, int maxFrames) {
    return world.StepUntil(condition, maxFrames);
  }

  Testkit::TempDir dir;
  Testkit::HeadlessWorld world;
  Engine::Handle<Engine::GameObject> camera;
};

}  // namespace CarTests
