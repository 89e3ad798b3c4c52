// The level props: the end prop's trigger, the breakable fence and the scrolling screen.
#include "levels/level_props.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/templates.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"

#include <cmath>

namespace {
constexpr const char* PlayerTag = "Player";
constexpr const char* PlayerCarTag = "PlayerCar";
}  // namespace

void PCTrigger::OnTriggerEnter(Engine::Collider& other) {
  // The tag filter keeps other bodies, such as enemies, from showing the button; the exit handler
  // uses the same filter, so they cannot hide it either.
  if (!other.GetGameObject().CompareTag(PlayerTag)) return;
  if (Engine::GameObject* button = Level5Button.Get()) button->SetActive(true);
}

void PCTrigger::OnTriggerExit(Engine::Collider& other) {
  if (!other.GetGameObject().CompareTag(PlayerTag)) return;
  if (Engine::GameObject* button = Level5Button.Get()) button->SetActive(false);
}

void FenceDestroy::OnTriggerEnter(Engine::Collider& other) {
  // A car touching with several colliders in one step breaks the fence once.
  if (broken_ || !other.GetGameObject().CompareTag(PlayerCarTag)) return;
  // Set before the copy is made and the fence destroyed, so a further enter event returns at the
  // test above.
  broken_ = true;
  const Engine::Transform& t = GetTransform();
  if (!Engine::Templates::Instantiate(DestructableObject, t.Position(), t.Rotation()))
    Engine::Log::Errorf("FenceDestroy: '{}' has no broken version '{}'.", GetGameObject().Name(),
                        DestructableObject);
  // The fence goes even when its template is missing; the error is then the only trace of the
  // broken version.
  Engine::Destroy(&GetGameObject());
}

void PC_Programing::Start() {
  Engine::MeshRenderer* renderer = GetComponent<Engine::MeshRenderer>();
  if (!renderer || !renderer->material) {
    Engine::Log::Errorf("PC_Programing: '{}' has no material to scroll.", GetGameObject().Name());
    SetEnabled(false);
    return;
  }
  // Scrolling continues from the material's present offset, so the picture does not jump when the
  // component starts.
  curX = renderer->material->textureOffset.x;
  curY = renderer->material->textureOffset.y;
  // Each speed is repaired in place and on its own, so one bad axis stops while the other still
  // scrolls. A value that is not a number would otherwise stay in the running offset after the
  // first addition.
  for (float* speed : {&speedX, &speedY}) {
    if (std::isfinite(*speed)) continue;
    Engine::Log::Errorf("PC_Programing: '{}' has a scroll speed that is not a number; it stands still.",
                        GetGameObject().Name());
    *speed = 0;
  }
}

void PC_Programing::FixedUpdate() {
  Engine::MeshRenderer* renderer = GetComponent<Engine::MeshRenderer>();
  // The renderer is looked up again on each step, so one that has lost its material is skipped.
  if (!renderer || !renderer->material) return;
  const float step = Engine::Time::DeltaTime();
  // At the default speed of 0.1, a step of 0.02 s moves the offset by 0.002, which is one whole
  // texture width in ten seconds.
  curX += step * speedX;
  curY += step * speedY;
  renderer->material->textureOffset = {curX, curY};
}
