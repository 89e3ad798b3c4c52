// A small physics world with ground and the player character from its template, on a fixed frame
// time of 1/60 s, with the animation and input facilities installed.
#pragma once

#include "player/player_behaviour.h"
#include "testkit/headless_world.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace PlayerTests {

class PlayerTest : public ::testing::Test {
 protected:
  PlayerTest();
  ~PlayerTest() override;

  // A player carrying these catalogue weapons (slot order), feet at feet; steps until its first
  // weapon is drawn.
  Gunward::PlayerBehaviour* MakePlayer(std::initializer_list<int> weapons = {0},
                                       Engine::Vec3 feet = {0, 0.05f, 0});
  Engine::GameObject* Box(const char* name, Engine::Vec3 centre, Engine::Vec3 size, int layer = 0);
  void Step(int frames = 1) { world.Step(frames); }
  bool StepUntil(const std::function<bool()>& condition, int maxFrames) {
    return world.StepUntil(condition, maxFrames);
  }
  // Waits for the animation events that end a reload or a weapon change.
  bool WaitIdle(Gunward::PlayerBehaviour* p, int maxFrames = 400);

  Testkit::HeadlessWorld world;
};

}  // namespace PlayerTests
