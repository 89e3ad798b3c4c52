// The camera rig's object chain and settings.
#include "content/camera/camera_rig.h"

#include "camera/tps_camera.h"
#include "platform/render/camera.h"
#include "player/head_bob.h"
#include "player/scope_view_kick.h"
#include "player/weapon_sway.h"

namespace Content {

Engine::GameObject* AddMainCamera(Engine::GameObject& container, const char* name) {
  Engine::GameObject* feel = Engine::GameObject::Create(ViewFeelNode);
  feel->GetTransform().SetParent(&container.GetTransform(), false);
  feel->AddComponent<Gunward::WeaponSway>()->scopeViewOnly = true;
  feel->AddComponent<Gunward::ScopeViewKick>();
  Engine::GameObject* cameraObject = Engine::GameObject::Create(name);
  cameraObject->SetTag("MainCamera");
  cameraObject->GetTransform().SetParent(&feel->GetTransform(), false);
  cameraObject->AddComponent<Engine::Camera>();
  cameraObject->AddComponent<Gunward::HeadBob>()->scopeViewOnly = true;
  return cameraObject;
}

Engine::GameObject* AddCameraRig(Engine::GameObject* target) {
  Engine::GameObject* rig = Engine::GameObject::Create("CameraRig");
  // Settings go in before the rig's creation hooks run.
  rig->SetActive(false);
  Engine::GameObject* pivot = Engine::GameObject::Create("Pivot");
  pivot->GetTransform().SetParent(&rig->GetTransform(), false);
  pivot->GetTransform().SetLocalPosition({0, 1.6f, 0});
  Engine::GameObject* container = Engine::GameObject::Create("CameraContainer");
  container->GetTransform().SetParent(&pivot->GetTransform(), false);
  // Over the right shoulder: the character stands left of centre and the crosshair's line of
  // fire passes well clear of its right arm and weapon.
  container->GetTransform().SetLocalPosition({0.8f, 0.05f, -3.1f});
  Engine::GameObject* cameraObject = AddMainCamera(*container, "MainCamera");
  auto* camera = cameraObject->GetComponent<Engine::Camera>();
  camera->fieldOfView = 60;
  camera->nearClipPlane = 0.05f;

  auto* tps = rig->AddComponent<Gunward::TPSCamera>();
  tps->target = target;
  tps->pivot = pivot;
  tps->cameraContainer = container;
  tps->cameraTransform = cameraObject;
  if (target) rig->GetTransform().SetPosition(target->GetTransform().Position());
  rig->SetActive(true);
  return rig;
}

}  // namespace Content
