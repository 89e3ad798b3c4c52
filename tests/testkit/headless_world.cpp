// The headless test world.
#include "testkit/headless_world.h"

namespace Testkit {

HeadlessWorld::HeadlessWorld(float frameTime, Engine::RuntimeConfig config)
    : runtime_(std::make_unique<Engine::Runtime>(config)), frameTime_(frameTime) {
  Engine::Log::SetEchoLevel(Engine::LogLevel::Warning);
}

HeadlessWorld::~HeadlessWorld() {
  runtime_.reset();
}

void HeadlessWorld::Step(int frames) {
  for (int i = 0; i < frames; ++i) runtime_->Step(frameTime_);
}

// The frame runs before the check, so a condition that already holds still costs one frame. With
// maxFrames at 0 or below it returns false without calling the condition.
bool HeadlessWorld::StepUntil(const std::function<bool()>& condition, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    runtime_->Step(frameTime_);
    if (condition()) return true;
  }
  return false;
}

}  // namespace Testkit
