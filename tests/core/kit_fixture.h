// A headless world with the tween facility in the frame and the kit started, and small helpers
// for the kit's tests.
#pragma once

#include "core/auto_loader.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/tween/tween.h"
#include "testkit/headless_world.h"

#include <functional>
#include <utility>

namespace KitTest {

// Runs a function once, from its first frame update (inside a frame, as game code would).
struct OnNextUpdate : Engine::Component {
  std::function<void()> action;
  void Update() override {
    if (auto a = std::exchange(action, nullptr)) a();
  }
};

class KitWorld : public Testkit::HeadlessTest {
 protected:
  KitWorld() {
    Engine::Tweens::Install(world.Runtime());
    Norvik::Core::AutoLoader::LoadAutoLoadableObjects();
  }

  // Runs the function inside the next frame (in the frame-update phase), then steps that frame.
  void InFrame(std::function<void()> f) {
    auto* host = Engine::GameObject::Create("InFrame")->AddComponent<OnNextUpdate>();
    host->action = std::move(f);
    world.Step();
  }
};

}  // namespace KitTest
