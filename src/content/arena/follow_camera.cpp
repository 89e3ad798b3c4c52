// The plain follow camera.
#include "content/arena/follow_camera.h"

#include "input/input_controller.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"
#include "player/layers.h"
#include "player/player_behaviour.h"

#include <algorithm>

namespace Content {

using Engine::Vec3;

void FollowCamera::Start() {
  // Taking the body's current yaw keeps Place from snapping the player round to yaw 0 on the first
  // frame.
  if (Gunward::PlayerBehaviour* p = Gunward::PlayerBehaviour::GetInstance())
    yaw_ = p->GetTransform().EulerAngles().y;
  Place();
}

void FollowCamera::LateUpdate() {
  yaw_ += Gunward::InputController::HorizontalRotation;
  // Positive pitch looks down, so upward input is subtracted: from 10, an input of 4 gives 6. Yaw
  // is left to grow without wrapping.
  pitch_ = std::clamp(pitch_ - Gunward::InputController::VerticalRotation, minPitch, maxPitch);
  Place();
}

void FollowCamera::Place() {
  Gunward::PlayerBehaviour* p = Gunward::PlayerBehaviour::GetInstance();
  if (!p) return;
  Engine::Transform& body = p->GetTransform();
  // A dead or driving player keeps its own rotation, while the camera still turns with the input.
  if (p->IsAlive() && !p->IsDrivingVehicle()) body.SetEulerAngles({0, yaw_, 0});
  const Engine::Quat view = Engine::Math::Euler(pitch_, yaw_, 0);
  const Vec3 pivot = body.Position() + Vec3(0, p->IsCrouching() ? pivotHeight - 0.5f : pivotHeight, 0);
  Vec3 wanted = pivot + Engine::Math::Rotate(view, offset);
  // Pull in front of walls between the pivot and the wanted place.
  Engine::RaycastHit hit;
  const Vec3 toCamera = wanted - pivot;
  const float length = Engine::Math::Magnitude(toCamera);
  // Leaves out the player's layer, so the cast can't stop on the very body the camera follows.
  const uint32_t mask = Engine::Physics::DefaultRaycastLayers & ~(1u << Gunward::Layers::PlayerLayer);
  // The length test also guards the division below. A hit at 1.6 along a length of 3.2 puts the
  // camera halfway out, its view angles unchanged.
  if (length > 0 && Engine::Physics::SphereCast(pivot, 0.2f, toCamera, hit, length, mask,
                                                Engine::QueryTriggerInteraction::Ignore))
    wanted = pivot + toCamera * (hit.distance / length);
  GetTransform().SetPositionAndRotation(wanted, view);
}

}  // namespace Content
