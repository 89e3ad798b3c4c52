// A headless world for tests: a fresh runtime on a fixed frame time, a seeded random source, and
// stepping helpers. Facilities add themselves through Install hooks so one fixture serves all.
#pragma once

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace Testkit {

class HeadlessWorld {
 public:
  explicit HeadlessWorld(float frameTime = 1.0f / 60.0f, Engine::RuntimeConfig config = {});
  ~HeadlessWorld();

  Engine::Runtime& Runtime() { return *runtime_; }
  float FrameTime() const { return frameTime_; }
  void SetFrameTime(float t) { frameTime_ = t; }

  // Runs n frames of the fixed frame time.
  void Step(int frames = 1);
  // Steps until the condition holds (checked after each frame); false if maxFrames pass first.
  bool StepUntil(const std::function<bool()>& condition, int maxFrames);

 private:
  std::unique_ptr<Engine::Runtime> runtime_;
  float frameTime_;
};

// A fixture owning a HeadlessWorld per test.
class HeadlessTest : public ::testing::Test {
 protected:
  HeadlessWorld world;
};

}  // namespace Testkit
