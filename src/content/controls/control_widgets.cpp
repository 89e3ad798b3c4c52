// Interface rectangles, round buttons and the grenade count of the on-screen controls.
#include "content/controls/control_widgets.h"

#include "input/player_mobile_input.h"
#include "platform/core/layers.h"
#include "platform/core/rect_transform.h"
#include "platform/store/store.h"
#include "platform/ui/sprite.h"
#include "progress/stored_keys.h"

namespace Content::Controls {

using Engine::GameObject;
using Engine::Vec2;

GameObject* Rect(const char* name, GameObject& parent, Vec2 anchor, Vec2 position, Vec2 size) {
  GameObject* g = GameObject::Create(name, true);
  g->SetLayer(Engine::LayerMask::UI);
  g->GetTransform().SetParent(&parent.GetTransform(), false);
  Engine::RectTransform* r = g->GetRectTransform();
  r->SetAnchors(anchor, anchor);
  r->SetPivot({0.5f, 0.5f});
  r->SetSizeDelta(size);
  r->SetAnchoredPosition(position);
  return g;
}

GameObject* Stretch(const char* name, GameObject& parent) {
  GameObject* g = Rect(name, parent, {0.5f, 0.5f}, {0, 0}, {0, 0});
  g->GetRectTransform()->SetAnchors({0, 0}, {1, 1});
  g->GetRectTransform()->SetSizeDelta({0, 0});
  return g;
}

Engine::Image* AddImage(GameObject& object, const char* sprite, Engine::Color color, bool hit) {
  auto* image = object.AddComponent<Engine::Image>();
  image->sprite = sprite ? Engine::Sprites::Get(sprite) : nullptr;
  image->color = color;
  image->raycastTarget = hit;
  image->preserveAspect = true;
  return image;
}

GameObject* RoundButton(const char* name, GameObject& parent, Vec2 anchor, Vec2 position, float diameter,
                        const char* icon, Engine::Color rim, float iconScale) {
  // The disc takes the touch over its whole square: a thumb that lands just off the circle still
  // presses the button rather than turning the camera under it.
  GameObject* button = Rect(name, parent, anchor, position, {diameter, diameter});
  AddImage(*button, "circle", Disc, true);
  GameObject* ring = Stretch("Rim", *button);
  AddImage(*ring, "ring", rim, false);
  const float side = diameter * iconScale;
  GameObject* glyph = Rect("Icon", *button, {0.5f, 0.5f}, {0, 0}, {side, side});
  AddImage(*glyph, icon, Icon, false);
  return button;
}

Engine::Text* AddLabel(GameObject& parent, const char* name, float fontSize, Engine::TextAnchor alignment) {
  GameObject* g = Stretch(name, parent);
  auto* text = g->AddComponent<Engine::Text>();
  text->fontSize = fontSize;
  text->bold = true;
  text->alignment = alignment;
  text->color = Icon;
  text->raycastTarget = false;
  return text;
}

void GrenadeCountLabel::OnEnable() {
  Refresh(true);
}

void GrenadeCountLabel::Update() {
  Refresh(false);
}

void GrenadeCountLabel::Refresh(bool force) {
  // Store reads come from its in-memory cache; the text is rebuilt only on a change. Without a
  // store (nothing owned can be known) the label stays as it is rather than log every frame.
  if (!Engine::Store::IsOpen()) return;
  const int count = StoredKeys::grenades.Get();
  if (!force && count == shown_) return;
  shown_ = count;
  if (Engine::Text* t = text.Get()) t->SetText(std::to_string(count));
}

}  // namespace Content::Controls
