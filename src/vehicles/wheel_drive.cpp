// Steering, motor and brake commands for the wheels, from the shared input.
#include "vehicles/wheel_drive.h"

#include "input/input_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/templates.h"
#include "platform/physics/wheel_collider.h"
#include "vehicles/vehicle.h"

namespace Gunward {

// Gathers the car's active wheel colliders once and drives them from the player's input. Start
// collects them, hangs a visual wheel on each and looks up the Vehicle. While the player is in
// that vehicle, Update stores the commands in angle, torque and handBrake and applies them by
// wheel position. Brake and DeactivateBrake collect the wheels themselves, so they also work
// before Start.
void WheelDrive::CollectWheels() {
  if (wheelsFound_) return;
  wheelsFound_ = true;
  std::vector<Engine::WheelCollider*> found;
  GetGameObject().GetComponentsInChildren(found);
  m_Wheels.clear();
  for (Engine::WheelCollider* w : found)
    if (w->IsActiveAndEnabled()) m_Wheels.emplace_back(w);
}

void WheelDrive::Start() {
  CollectWheels();
  if (!wheelShape.empty()) {
    for (auto& h : m_Wheels) {
      Engine::WheelCollider* w = h.Get();
      if (!w) continue;
      Engine::Transform& t = w->GetTransform();
      Engine::Templates::Instantiate(wheelShape, t.Position(), t.Rotation(), &t);
    }
  }
  PlaceVisualWheels();
  vehicleScirpt = GetComponent<Vehicle>();
}

void WheelDrive::PlaceVisualWheels() {
  if (wheelShape.empty()) return;
  for (auto& h : m_Wheels) {
    Engine::WheelCollider* w = h.Get();
    // Child 0 is taken for the visual wheel, so nothing else may precede it under the collider.
    if (!w || w->GetTransform().ChildCount() == 0) continue;
    Engine::Vec3 p;
    Engine::Quat q;
    w->GetWorldPose(p, q);
    w->GetTransform().Child(0)->SetPositionAndRotation(p, q);
  }
}

void WheelDrive::Update() {
  const Vehicle* car = vehicleScirpt.Get();
  if (car && car->IsPlayerIn() && !m_Wheels.empty()) {
    if (Engine::WheelCollider* first = m_Wheels.front().Get())
      first->ConfigureVehicleSubsteps(criticalSpeed, stepsBelow, stepsAbove);
    angle = maxAngle * InputController::HorizontalMovement;
    torque = maxTorque * InputController::VerticalMovement;
    handBrake = InputController::IsBrakePressed ? brakeTorque : 0;
    for (auto& h : m_Wheels) {
      Engine::WheelCollider* w = h.Get();
      if (!w) continue;
      // The sign of local z tells front from rear. With RearWheelDrive, a wheel at z = -1.2 gets
      // hand brake and motor, one at 1.2 only steering. A wheel at exactly 0 is neither steered
      // nor hand-braked, but the other two drive types power it.
      const float z = w->GetTransform().LocalPosition().z;
      if (z > 0) w->SetSteerAngle(angle);
      if (z < 0) {
        w->SetBrakeTorque(handBrake);
        if (driveType != DriveType::FrontWheelDrive) w->SetMotorTorque(torque);
      } else if (driveType != DriveType::RearWheelDrive) {
        w->SetMotorTorque(torque);
      }
    }
  }
  // The visual wheels follow the simulated ones also while parked: a car pushed by a blast or
  // settling on its springs keeps its wheels where they are.
  PlaceVisualWheels();
}

// Unlike the hand brake in Update, this reaches the front wheels too; Update never releases those,
// so DeactivateBrake must.
void WheelDrive::Brake() {
  CollectWheels();
  for (auto& h : m_Wheels)
    if (Engine::WheelCollider* w = h.Get()) w->SetBrakeTorque(brakeTorque);
}

void WheelDrive::DeactivateBrake() {
  CollectWheels();
  for (auto& h : m_Wheels)
    if (Engine::WheelCollider* w = h.Get()) w->SetBrakeTorque(0);
}

}  // namespace Gunward
