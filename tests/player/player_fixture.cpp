// The player test world.
#include "player_fixture.h"

#include "content/player/player_template.h"
#include "input/input_controller.h"
#include "platform/animation/animation_system.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

namespace PlayerTests {

using Engine::Vec3;

PlayerTest::PlayerTest() {
  Engine::Physics::Install(world.Runtime());
  Engine::Animation::Install(world.Runtime());
  Engine::Input::Install(world.Runtime());
  // Input state is static, so it is cleared here as well as in the destructor, whatever ran
  // earlier in the process.
  Gunward::InputController::Reset();
  // Centre -0.5 and height 1 put the top face at y = 0, just below the default feet height of
  // 0.05.
  Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
}

PlayerTest::~PlayerTest() {
  Gunward::InputController::Reset();
  // The time scale is global, and a test that changed it would otherwise alter the frame time of
  // the next one.
  Engine::Time::SetTimeScale(1);
}

Engine::GameObject* PlayerTest::Box(const char* name, Vec3 centre, Vec3 size, int layer) {
  Engine::GameObject* g = Engine::GameObject::Create(name);
  g->SetLayer(layer);
  g->GetTransform().SetPosition(centre);
  g->AddComponent<Engine::BoxCollider>()->SetSize(size);
  return g;
}

Gunward::PlayerBehaviour* PlayerTest::MakePlayer(std::initializer_list<int> weapons, Vec3 feet) {
  Engine::GameObject* g = Content::BuildPlayerCharacter(weapons, feet);
  auto* p = g->GetComponent<Gunward::PlayerBehaviour>();
  WaitIdle(p);
  return p;
}

bool PlayerTest::WaitIdle(Gunward::PlayerBehaviour* p, int maxFrames) {
  // All three must be clear in the same frame, so the wait cannot end in a gap between a requested
  // change and the swap itself.
  return StepUntil([p] { return !p->IsWeaponChangePending() && !p->IsSwapingWeapon() && !p->IsReloading(); },
                   maxFrames);
}

}  // namespace PlayerTests
