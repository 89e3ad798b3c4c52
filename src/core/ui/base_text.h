// The kit's text wrapper: sets texts and numbers, and builds colour, fade and typing tweens.
#pragma once

#include "core/base.h"
#include "platform/core/object.h"
#include "platform/tween/tween.h"

#include <string>

namespace Engine {
class Text;
}

namespace Norvik::UI {

// The tweens start by themselves on the next tween update (they are not placed in a sequence).
class BaseText : public Core::Base {
 public:
  Engine::Handle<Engine::Text> textComponent;  // the text of the same object, taken at creation

  void Awake() override;
  virtual Engine::Text* GetTextComponent();
  virtual void SetText(const std::string& text);
  virtual void SetText(int value);  // its decimal form
  virtual Engine::Tween TweenColor(Engine::Color to, float duration);
  virtual Engine::Tween TweenFade(float to, float duration);
  // Types the text out: after t of the duration, the first t × length characters of `to` show.
  virtual Engine::Tween TweenText(const std::string& to, float duration);
};

}  // namespace Norvik::UI
