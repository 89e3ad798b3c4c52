// First light of the core: objects, components, steps.
#include "testkit/headless_world.h"

namespace {

struct Counter : Engine::Component {
  int updates = 0;
  void Update() override { ++updates; }
};

TEST(CoreSmoke, ComponentUpdatesEveryFrame) {
  Testkit::HeadlessWorld world;
  auto* obj = Engine::GameObject::Create("A");
  auto* c = obj->AddComponent<Counter>();
  world.Step(3);
  EXPECT_EQ(c->updates, 3);
}

}  // namespace
