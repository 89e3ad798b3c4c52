// The interface kit's builders: canvas, backdrop, frame, buttons, labels, bars, counters and the
// key shortcuts of buttons.
#include "content/interface/interface_kit.h"

#include "content/controls/control_widgets.h"
#include "core/ui/base_button.h"
#include "input/input_mode.h"
#include "platform/core/layers.h"
#include "platform/core/rect_transform.h"
#include "platform/core/time.h"
#include "platform/render/render2d.h"
#include "platform/ui/canvas.h"
#include "platform/ui/sprite.h"

#include <string>

namespace Content::Interface {

using Controls::Rect;
using Controls::Stretch;
using Engine::GameObject;
using Engine::Vec2;

namespace {

// Nine-slice drawing keeps the corners in shape while the middle stretches, so one small mask
// serves a wide title strip as well as a narrow key plate. Aspect keeping is switched off because
// the mask has to fill the whole rectangle.
Engine::Image* SlicedImage(GameObject& object, const char* sprite, Engine::Color color, bool hit) {
  Engine::Image* image = Controls::AddImage(object, sprite, color, hit);
  image->type = Engine::ImageType::Sliced;
  image->preserveAspect = false;
  return image;
}

// Secondary lands in the default branch, and so would a style added later. TextButton picks the
// rim strength and the ink by testing the style itself, so a new style needs a look there too.
Engine::Color BodyColor(ButtonStyle style) {
  switch (style) {
    case ButtonStyle::Primary:
      return Palette::Accent;
    case ButtonStyle::Danger:
      return Palette::Danger;
    default:
      return Palette::Secondary;
  }
}

}  // namespace

GameObject* CreateCanvas(const char* name, int sortingOrder) {
  RegisterSprites();
  GameObject* canvasObject = GameObject::Create(name, true);
  canvasObject->SetLayer(Engine::LayerMask::UI);
  canvasObject->SetActive(false);
  auto* canvas = canvasObject->AddComponent<Engine::Canvas>();
  // A value of 1 scales by height alone: on a screen 2160 pixels high, a button of 156 units is
  // 312 pixels high however wide the screen is.
  canvas->matchWidthOrHeight = 1;
  canvas->sortingOrder = sortingOrder;
  return canvasObject;
}

GameObject* Backdrop(GameObject& parent, const char* name) {
  GameObject* shade = Stretch(name, parent);
  Controls::AddImage(*shade, "white", Palette::Shade, true)->preserveAspect = false;
  return shade;
}

GameObject* Frame(GameObject& parent, const char* name, Vec2 size, std::string_view title,
                  Engine::Color titleColor) {
  RegisterSprites();
  GameObject* frame = Rect(name, parent, {0.5f, 0.5f}, {0, 0}, size);
  SlicedImage(*frame, Art::Frame, Palette::Frame, true);
  // The strip hangs from the frame's top centre and is placed by its own centre, so the offset of
  // -70 makes it cover 10 to 130 units below the top. A frame 900 wide gets a strip of 880, 10
  // clear on both sides.
  GameObject* strip =
      Rect("Strip", *frame, {0.5f, 1}, {0, -StripHeight * 0.5f - 10}, {size.x - 20, StripHeight});
  SlicedImage(*strip, Art::Button, Palette::Header, false);
  GameObject* edge = Stretch("Edge", *frame);
  SlicedImage(*edge, Art::FrameEdge, Palette::FrameEdge, false);
  Label(*strip, "Title", {0.5f, 0.5f}, {0, 0}, {size.x - 60, StripHeight}, FontSize::Title,
        Engine::TextAnchor::MiddleCenter, titleColor)
      ->SetText(std::string(title));
  return frame;
}

Norvik::UI::BaseButton* TextButton(GameObject& parent, const char* name, Vec2 anchor, Vec2 position,
                                   Vec2 size, std::string_view label, const char* icon, ButtonStyle style,
                                   std::string_view keyHint) {
  RegisterSprites();
  // Only the height is raised, and the position stays the centre: a button asked for at 100 high
  // becomes 156 and reaches 28 units further both up and down. Neighbours have to be spaced for
  // the raised height.
  if (size.y < MinTouch) size.y = MinTouch;
  GameObject* button = Rect(name, parent, anchor, position, size);
  // The body takes the touches over the whole rectangle; the scaled target is a child holding
  // everything drawn, so the touch area stays put while the look shrinks.
  Controls::AddImage(*button, nullptr, {1, 1, 1, 0}, true);
  GameObject* look = Stretch("Look", *button);
  Engine::Image* body = SlicedImage(*look, Art::Button, BodyColor(style), false);
  GameObject* edge = Stretch("Edge", *look);
  SlicedImage(*edge, Art::ButtonEdge, {1, 1, 1, style == ButtonStyle::Secondary ? 0.45f : 0.7f}, false);
  const Engine::Color ink = style == ButtonStyle::Primary ? Palette::AccentDark : Palette::Text;
  const float iconSide = icon ? size.y * 0.42f : 0;
  // The input mode is read once, while the button is built. A later change between touch and keys
  // neither adds nor removes the plate on an existing button.
  const bool hint = !keyHint.empty() && ShowKeyHints();
  // The hint is measured in the same size and weight its Label draws with, plus 14 units of
  // padding on both sides.
  const float hintWidth = hint ? 28.0f + Engine::Render2D::MeasureText(
                                             Engine::Render2D::LoadFont(FontSize::KeyHint, true), keyHint)
                               : 0;
  // Icon, label and key plate are centred as one line. Where the line would reach into the
  // chamfered rim, the key plate goes under the label instead, so nothing crowds the edge.
  const float labelWidth =
      Engine::Render2D::MeasureText(Engine::Render2D::LoadFont(FontSize::Button, true), label);
  const float spacing = 18;
  const float line = iconSide + (icon ? spacing : 0) + labelWidth;
  // With an icon of 65.5, a label of 200 and a plate of 60, the line is 283.5 and needs 361.5 with
  // the plate. A button 560 wide has 504 free, so the plate goes beside; one 300 wide has 244, so
  // it goes below.
  const bool hintBeside = hint && line + spacing + hintWidth <= size.x - 2 * ButtonInset;
  const bool hintBelow = hint && !hintBeside;
  // A plate below the label is left out of the total, so icon and label stay centred by
  // themselves.
  const float total = line + (hintBeside ? spacing + hintWidth : 0);
  const float lineY = hintBelow ? 20.0f : 0.0f;
  float x = -total * 0.5f;
  if (icon) {
    GameObject* glyph = Rect("Icon", *look, {0.5f, 0.5f}, {x + iconSide * 0.5f, lineY}, {iconSide, iconSide});
    Controls::AddImage(*glyph, icon, ink, false);
    x += iconSide + spacing;
  }
  // Raising the line by 20 also takes 40 off the label's height: in a button 156 high the label
  // box spans -38 to 78, so its top still meets the button's top.
  Label(*look, "Label", {0.5f, 0.5f}, {x + labelWidth * 0.5f, lineY}, {labelWidth + 4, size.y - 2 * lineY},
        FontSize::Button, Engine::TextAnchor::MiddleCenter, ink)
      ->SetText(std::string(label));
  x += labelWidth;
  if (hint) {
    x += spacing;
    const Vec2 at = hintBeside ? Vec2{x + hintWidth * 0.5f, 0} : Vec2{0, -38};
    GameObject* plate = Rect("Key", *look, {0.5f, 0.5f}, at, {hintWidth, 44});
    SlicedImage(*plate, Art::Chip, {0, 0, 0, 0.35f}, false);
    Label(*plate, "Text", {0.5f, 0.5f}, {0, 0}, {hintWidth, 44}, FontSize::KeyHint,
          Engine::TextAnchor::MiddleCenter, ink)
        ->SetText(std::string(keyHint));
  }
  // The press component sits on the outer object, next to the invisible hit image. A KeyShortcut
  // has to be added to this same object, because it looks for the button there.
  auto* press = button->AddComponent<Norvik::UI::ButtonScale>();
  press->target = body;
  // The scale tween works on the target's object: the whole look shrinks together.
  return press;
}

Engine::Text* Label(GameObject& parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size,
                    float fontSize, Engine::TextAnchor alignment, Engine::Color color, bool bold) {
  GameObject* g = Rect(name, parent, anchor, position, size);
  auto* text = g->AddComponent<Engine::Text>();
  text->fontSize = fontSize;
  text->bold = bold;
  text->alignment = alignment;
  text->color = color;
  // Labels lie on top of buttons, and a text that took hits would come between the finger and the
  // button's body.
  text->raycastTarget = false;
  text->horizontalOverflow = Engine::HorizontalWrapMode::Overflow;
  return text;
}

Engine::Image* Bar(GameObject& parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size,
                   Engine::Color fill) {
  RegisterSprites();
  GameObject* bar = Rect(name, parent, anchor, position, size);
  Controls::AddImage(*bar, "white", {0, 0, 0, 0.55f}, false)->preserveAspect = false;
  GameObject* fillObject = Stretch("Fill", *bar);
  // The size delta is added to the parent's size, so -8 leaves a border of 4 units of track on
  // each side: a bar of 520 by 44 has a fill of 512 by 36. The rim below grows by 2 units per side
  // instead.
  fillObject->GetRectTransform()->SetSizeDelta({-8, -8});
  Engine::Image* image = Controls::AddImage(*fillObject, "white", fill, false);
  image->preserveAspect = false;
  image->type = Engine::ImageType::Filled;
  image->fillMethod = Engine::FillMethod::Horizontal;
  image->fillOrigin = Engine::FillOrigin::Left;
  GameObject* rim = Stretch("Rim", *bar);
  rim->GetRectTransform()->SetSizeDelta({4, 4});
  SlicedImage(*rim, Art::ButtonEdge, {1, 1, 1, 0.6f}, false);
  return image;
}

Engine::Text* Counter(GameObject& parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size,
                      const char* icon, Engine::Color iconColor, float fontSize) {
  RegisterSprites();
  GameObject* chip = Rect(name, parent, anchor, position, size);
  SlicedImage(*chip, Art::Chip, Palette::Glass, false);
  // Everything scales with the chip's height. At 280 by 80 the icon is 52.8 wide around x = 44,
  // and the value runs from 84 to 264, 16 short of the right end. The chip must be wider than 1.05
  // times its height plus 16, or no width is left for the value.
  const float side = size.y * 0.66f;
  GameObject* glyph = Rect("Icon", *chip, {0, 0.5f}, {size.y * 0.55f, 0}, {side, side});
  Controls::AddImage(*glyph, icon, iconColor, false);
  const float left = size.y * 1.05f;
  return Label(*chip, "Value", {0, 0.5f}, {left + (size.x - left - 16) * 0.5f, 0},
               {size.x - left - 16, size.y}, fontSize, Engine::TextAnchor::MiddleLeft);
}

bool ShowKeyHints() {
  return !Gunward::InputMode::IsTouch();
}

void KeyShortcut::OnEnable() {
  enabledFrame_ = Engine::Time::FrameCount();
}

void KeyShortcut::LateUpdate() {
  if (keyCode <= 0 || !Engine::Input::GetKeyDown(keyCode)) return;
  // If Esc opens the panel in frame 100, the key still counts as down in this frame's LateUpdate
  // and is skipped here. By frame 101 it is no longer newly down.
  if (Engine::Time::FrameCount() == enabledFrame_) return;
  auto* button = GetGameObject().GetComponent<Norvik::UI::BaseButton>();
  if (!button || !button->IsInteractable()) return;
  button->AnimatePress();
  button->AnimateUnpress();
  // The listeners run last because one of them may close the panel that holds this button; nothing
  // after the call uses the button.
  button->onClick.Invoke();
}

}  // namespace Content::Interface
