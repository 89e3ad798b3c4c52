// The kit's text wrapper: texts, numbers and the colour, fade and typing tweens.
#include "core/ui/base_text.h"

#include "platform/core/game_object.h"
#include "platform/render/render2d.h"
#include "platform/ui/graphic.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Norvik::UI {

using Engine::Tween;
namespace Tweens = Engine::Tweens;

void BaseText::Awake() {
  // Looked up once; while the handle is empty, setting a text does nothing.
  textComponent = GetComponent<Engine::Text>();
}

Engine::Text* BaseText::GetTextComponent() {
  return textComponent.Get();
}

void BaseText::SetText(const std::string& text) {
  if (Engine::Text* t = textComponent.Get()) t->SetText(text);
}

void BaseText::SetText(int value) {
  // Goes through the virtual string overload, so an override of that one sees numbers too.
  SetText(std::to_string(value));
}

Tween BaseText::TweenColor(Engine::Color to, float duration) {
  // The callbacks capture this handle rather than the wrapper, so they stay valid if either object
  // is destroyed during the tween.
  Engine::Handle<Engine::Text> h = textComponent;
  return Tweens::To([h] { return h ? h->color : Engine::Color(); },
                    [h](Engine::Color c) {
                      if (h) h->color = c;
                    },
                    to, duration)
      .SetTarget(h.Get());
}

Tween BaseText::TweenFade(float to, float duration) {
  Engine::Handle<Engine::Text> h = textComponent;
  return Tweens::Fade([h] { return h ? h->color : Engine::Color(); },
                      [h](Engine::Color c) {
                        if (h) h->color = c;
                      },
                      to, duration)
      .SetTarget(h.Get());
}

Tween BaseText::TweenText(const std::string& to, float duration) {
  // Characters are code points, so a typed-out accent never shows half a byte sequence.
  std::vector<size_t> ends;
  for (size_t i = 0; i < to.size();) {
    // Decoding advances i past one character, which is the loop's only step. For "né!" the
    // recorded end offsets are 1, 3 and 4.
    Engine::Render2D::DecodeUtf8(to, i);
    ends.push_back(i);
  }
  Engine::Handle<Engine::Text> h = textComponent;
  const float count = static_cast<float>(ends.size());
  return Tweens::Float(
             0, count, duration,
             [h, to, ends](float n) {
               if (!h) return;
               // The small addition keeps a value such as 1.99995, meant as 2, from being cut to
               // 1.
               const auto shown = static_cast<size_t>(n + 1e-4f);
               // For "né!", n = 2.3 shows 2 characters, up to byte 3. Zero is handled apart
               // because there is no end offset before the first, which also covers an empty text;
               // the clamp guards against values above the count.
               h->SetText(shown == 0 ? std::string() : to.substr(0, ends[std::min(shown, ends.size()) - 1]));
             })
      .SetTarget(h.Get());
}

}  // namespace Norvik::UI
