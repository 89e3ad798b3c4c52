// The headless interface world.
#include "ui_fixture.h"

#include "platform/window/screen.h"

namespace UITest {

using namespace Engine;

// The size must match the 960 and 540 in Screen, which are half of it. One frame runs before a
// test adds its objects.
UIWorld::UIWorld() {
  Screen::SetSize(1920, 1080);
  EventSystem::Install(world.Runtime());
  canvasObject = GameObject::Create("Canvas", true);
  canvas = canvasObject->AddComponent<Canvas>();
  world.Step();
}

// Input and the screen size are static and outlive the test, so both are put back for the next
// one.
UIWorld::~UIWorld() {
  Input::Reset();
  Screen::SetSize(1920, 1080);
}

GameObject* UIWorld::Rect(const std::string& name, Vec2 position, Vec2 size, GameObject* parent) {
  GameObject* go = GameObject::Create(name, true);
  go->GetTransform().SetParent(&(parent ? parent : canvasObject)->GetTransform(), false);
  RectTransform* r = go->GetRectTransform();
  // With both anchors at the parent's centre, the size delta is the whole size.
  r->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  r->SetPivot({0.5f, 0.5f});
  r->SetSizeDelta(size);
  r->SetAnchoredPosition(position);
  return go;
}

GameObject* UIWorld::ImageRect(const std::string& name, Vec2 position, Vec2 size, GameObject* parent) {
  GameObject* go = Rect(name, position, size, parent);
  go->AddComponent<Image>();
  return go;
}

}  // namespace UITest
