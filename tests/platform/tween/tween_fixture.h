// A headless world with the tween phase installed, stepping on a frame time that adds up exactly.
#pragma once

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/tween/tween.h"
#include "testkit/headless_world.h"

#include <gtest/gtest.h>

namespace TweenTests {

class TweenTest : public ::testing::Test {
 protected:
  static constexpr float Frame = 0.125f;  // exact in binary, so times add up without drift
  TweenTest() : world(Frame) { Engine::Tweens::Install(world.Runtime()); }
  void Step(int frames = 1) { world.Step(frames); }
  Engine::GameObject* Make(const char* name = "Node", bool rect = false) {
    return Engine::GameObject::Create(name, rect);
  }
  Testkit::HeadlessWorld world;
};

}  // namespace TweenTests
