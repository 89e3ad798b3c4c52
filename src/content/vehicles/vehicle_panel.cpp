// Layout of the get-in / get-out panel.
#include "content/vehicles/vehicle_panel.h"

#include "content/controls/control_widgets.h"
#include "core/ui/base_button.h"
#include "core/ui/canvas_element.h"
#include "platform/core/layers.h"
#include "platform/core/rect_transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "vehicles/vehicle_detection.h"

#include <cctype>
#include <string>

namespace Content {
namespace {

using Engine::GameObject;
namespace N = VehiclePanelNames;

// A wide rounded button with a label, answering a tap with the panel's use request.
GameObject* UseButton(GameObject& panelObject, Gunward::UI::VehicleDetection& panel, const char* name,
                      const std::string& label) {
  // Both buttons get this same rectangle, so they cover one another if shown at the same time.
  GameObject* b = Controls::Rect(name, panelObject, {1, 0.5f}, {-250, 150}, {300, 110});
  Engine::Image* disc = Controls::AddImage(*b, "rounded", Controls::Disc, true);
  // Slicing keeps the sprite's corners round while its middle stretches; with the aspect kept as
  // well, the image would not fill the 300 by 110 shape.
  disc->type = Engine::ImageType::Sliced;
  disc->preserveAspect = false;
  GameObject* rim = Controls::Stretch("Rim", *b);
  Engine::Image* rimImage = Controls::AddImage(*rim, "rounded_outline", Controls::Rim, false);
  rimImage->type = Engine::ImageType::Sliced;
  rimImage->preserveAspect = false;
  Engine::Text* text = Controls::AddLabel(*b, "Label", 40, Engine::TextAnchor::MiddleCenter);
  text->SetText(label);
  auto* press = b->AddComponent<Norvik::UI::ButtonScale>();
  // The listener holds a handle instead of the raw pointer and checks it at each tap, so a tap
  // after the panel is gone does nothing.
  Engine::Handle<Gunward::UI::VehicleDetection> target(&panel);
  press->onClick.AddListener([target] {
    if (auto* p = target.Get()) p->OnUseVehicleClick();
  });
  return b;
}

}  // namespace

GameObject* AddVehicleDetectionPanel(int keyHint) {
  GameObject* canvasObject = GameObject::Create(N::Canvas, true);
  canvasObject->SetLayer(Engine::LayerMask::UI);
  // Stays inactive while it is built, so the panel's two button fields are set before the object
  // first becomes active at the end.
  canvasObject->SetActive(false);
  auto* canvas = canvasObject->AddComponent<Engine::Canvas>();
  canvas->matchWidthOrHeight = 1;
  GameObject* panelObject = Controls::Stretch(N::Panel, *canvasObject);
  auto* panel = panelObject->AddComponent<Gunward::UI::VehicleDetection>();
  std::string hint;
  // These bounds keep the value valid for toupper and the cast to char: 'e' (101) gives "GET IN
  // [E]", while 0 leaves the label plain.
  if (keyHint > 0 && keyHint < 128)
    hint = std::string("  [") + static_cast<char>(std::toupper(keyHint)) + "]";
  // Both buttons send the same request, so the panel is not told which one was tapped.
  panel->getInVehichleUI = UseButton(*panelObject, *panel, N::GetIn, "GET IN" + hint);
  panel->getOutVehicleUI = UseButton(*panelObject, *panel, N::GetOut, "GET OUT" + hint);
  canvasObject->AddComponent<Norvik::UI::CanvasManager>();
  canvasObject->SetActive(true);
  return canvasObject;
}

}  // namespace Content
