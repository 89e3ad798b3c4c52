// The showcase panel: one of each press style, so their look and feel can be judged side by side,
// and a text that types itself out and counts the presses.
#include "content/showcase/showcase_panel.h"

#include "core/ui/base_button.h"
#include "core/ui/base_text.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/rect_transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/sprite.h"

#include <string>

namespace Content {
namespace {

using Engine::Color;
using Engine::GameObject;
using Engine::Vec2;

// Both anchors share one point, so the size is fixed and position runs from that point to the
// rectangle's centre. The panel, anchored top left at 330, -250 with size 560 by 420, thus lies 50
// from the left edge and 40 below the top.
GameObject* Rect(const char* name, Engine::Transform& parent, Vec2 anchor, Vec2 position, Vec2 size) {
  GameObject* g = GameObject::Create(name, true);
  g->SetLayer(Engine::LayerMask::UI);
  g->GetTransform().SetParent(&parent, false);
  Engine::RectTransform* r = g->GetRectTransform();
  r->SetAnchors(anchor, anchor);
  r->SetPivot({0.5f, 0.5f});
  r->SetSizeDelta(size);
  r->SetAnchoredPosition(position);
  return g;
}

// Slicing keeps the sprite's corners in shape when the rectangle is stretched, which the rounded
// sprite needs and the circle does not.
Engine::Image* AddImage(GameObject* g, const char* sprite, Color color, bool sliced = false) {
  auto* img = g->AddComponent<Engine::Image>();
  img->sprite = Engine::Sprites::Get(sprite);
  img->color = color;
  if (sliced) img->type = Engine::ImageType::Sliced;
  return img;
}

Engine::Text* AddLabel(GameObject* parent, const std::string& text, float size) {
  GameObject* label = Rect("Label", parent->GetTransform(), {0.5f, 0.5f}, {0, 0}, {0, 0});
  Engine::RectTransform* r = label->GetRectTransform();
  // Replaces the point anchor from Rect: with anchors at opposite corners and no size delta, the
  // label always fills its parent.
  r->SetAnchors({0, 0}, {1, 1});
  r->SetSizeDelta({0, 0});
  auto* t = label->AddComponent<Engine::Text>();
  t->SetText(text);
  t->fontSize = size;
  t->bold = true;
  t->alignment = Engine::TextAnchor::MiddleCenter;
  // Lets a press on the letters go through to the button underneath.
  t->raycastTarget = false;
  return t;
}

// Counts presses of every button into the status text.
struct PressCounter : Engine::Component {
  Engine::Handle<Norvik::UI::BaseText> status;
  int presses = 0;
  // The press is counted even if the status text is gone; only the display is skipped. A third
  // press on the last button shows "SCALE pressed  -  3 in all".
  void Pressed(const char* which) {
    ++presses;
    if (auto* s = status.Get())
      s->SetText(std::string(which) + " pressed  -  " + std::to_string(presses) + " in all");
  }
};

// Types the title out once the panel is live (its text component is taken at creation).
struct TypeOnStart : Engine::Component {
  // Must be set before Start runs, which reads it once.
  std::string text;
  void Start() override {
    if (auto* t = GetGameObject().GetComponent<Norvik::UI::BaseText>()) t->TweenText(text, 1.2f);
  }
};

}  // namespace

// Builds from the outside in: canvas, panel, then title, buttons and status as children of the
// panel. Measured from the panel's lower edge, the status spans 35 to 85, the buttons 135 to 295
// at most and the title 342 to 402, so the rows stay apart.
void BuildShowcasePanel() {
  GameObject* canvasObj = GameObject::Create("Canvas", true);
  canvasObj->SetLayer(Engine::LayerMask::UI);
  canvasObj->AddComponent<Engine::Canvas>();
  // One counter on the canvas serves all the buttons, which is why the total runs across them.
  auto* counter = canvasObj->AddComponent<PressCounter>();

  GameObject* panel = Rect("Panel", canvasObj->GetTransform(), {0, 1}, {330, -250}, {560, 420});
  AddImage(panel, "rounded", Color(0.08f, 0.1f, 0.12f, 0.82f), true);

  GameObject* title = Rect("Title", panel->GetTransform(), {0.5f, 1}, {0, -48}, {520, 60});
  auto* titleText = title->AddComponent<Engine::Text>();
  titleText->fontSize = 32;
  titleText->bold = true;
  titleText->alignment = Engine::TextAnchor::MiddleCenter;
  titleText->color = Color(1, 0.82f, 0.3f, 1);
  titleText->raycastTarget = false;
  // Works together with the Text added above; TypeOnStart then finds it on the same object.
  title->AddComponent<Norvik::UI::BaseText>();
  title->AddComponent<TypeOnStart>()->text = "GUNWARD  TRAINING YARD";

  struct Style {
    const char* name;
    const char* label;
    Color color;
  };
  const Style styles[] = {{"ColorButton", "COLOUR", Color(0.2f, 0.55f, 0.95f, 1)},
                          {"ImageButton", "IMAGE", Color(0.25f, 0.75f, 0.35f, 1)},
                          {"ScaleButton", "SCALE", Color(0.95f, 0.45f, 0.2f, 1)}};
  // The centres fall at -170, 0 and 170, which leaves gaps of 20 between buttons 150 wide and
  // keeps the outer edges at 245, inside the panel's half width of 280.
  for (int i = 0; i < 3; ++i) {
    GameObject* b =
        Rect(styles[i].name, panel->GetTransform(), {0.5f, 0.5f}, {-170.0f + 170.0f * i, 10}, {150, 150});
    Norvik::UI::BaseButton* button = nullptr;
    if (i == 0) {
      AddImage(b, "rounded", styles[i].color, true);
      button = b->AddComponent<Norvik::UI::ButtonColor>();
    } else if (i == 1) {
      AddImage(b, "circle", styles[i].color);
      auto* bi = b->AddComponent<Norvik::UI::ButtonImage>();
      // The same sprite as the image starts with, so the button looks alike before the first press
      // and after a release.
      bi->normalImage = Engine::Sprites::Get("circle");
      bi->pressedImage = Engine::Sprites::Get("ring");
      button = bi;
    } else {
      AddImage(b, "rounded", styles[i].color, true);
      button = b->AddComponent<Norvik::UI::ButtonScale>();
    }
    AddLabel(b, styles[i].label, 28);
    // The listener outlives the local styles array, but the pointer it copies leads to a string
    // literal, which lasts as long as the program.
    const char* label = styles[i].label;
    // A handle is captured instead of the raw pointer, so a press after the counter is gone does
    // nothing.
    Engine::Handle<PressCounter> hc(counter);
    button->onClick.AddListener([hc, label] {
      if (auto* c = hc.Get()) c->Pressed(label);
    });
  }

  GameObject* status = Rect("Status", panel->GetTransform(), {0.5f, 0}, {0, 60}, {520, 50});
  auto* statusText = status->AddComponent<Engine::Text>();
  statusText->fontSize = 26;
  statusText->alignment = Engine::TextAnchor::MiddleCenter;
  statusText->color = Color(0.9f, 0.92f, 0.95f, 1);
  statusText->raycastTarget = false;
  statusText->SetText("Press a button");
  // Set after the listeners are added, which is fine because Pressed looks the status up only when
  // a button is pressed.
  counter->status = status->AddComponent<Norvik::UI::BaseText>();
}

}  // namespace Content
