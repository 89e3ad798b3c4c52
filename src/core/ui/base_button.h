// The pressable button base of the kit and its three press styles (colour, image swap, scale).
//
// A button takes pointer events through its own image: the image's hit-test flag is the button's
// interactable state, so a button that is not interactable lets touches through to what lies below.
#pragma once

#include "core/base.h"
#include "platform/core/object.h"
#include "platform/tween/tween.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_event.h"

#include <functional>

namespace Engine {
class Image;
class Sprite;
}  // namespace Engine

namespace Norvik::UI {

class BaseButton : public Core::Base,
                   public Engine::IPointerClickHandler,
                   public Engine::IPointerDownHandler,
                   public Engine::IPointerUpHandler {
 public:
  // The image that is animated; the button's own image when left empty.
  Engine::Handle<Engine::Image> target;
  // Click listeners, called in the order they were added.
  Engine::UIEvent<> onClick;
  // The image on the button's own object (taken at creation); its hit-test flag decides whether the
  // button receives pointer events.
  Engine::Handle<Engine::Image> image;

  // Creation: takes the own image, makes it interactable and the target (when it is another image)
  // no hit target, so only the button's own rectangle takes touches.
  void Awake() override;
  void OnPointerClick(Engine::PointerEventData& eventData) override;
  void OnPointerDown(Engine::PointerEventData& eventData) override;
  void OnPointerUp(Engine::PointerEventData& eventData) override;

  // Appearance animations: the button ignores touches from the call until the end of the sequence
  // (delay, then showTime seconds).
  virtual void AnimateFadeShow(float delay, float showTime);   // target alpha 0 → 1, sine ease-in
  virtual void AnimateScaleShow(float delay, float showTime);  // target scale 0 → 1, back ease-out
  virtual void AnimatePress() = 0;
  virtual void AnimateUnpress() = 0;

  bool IsInteractable() const;
  void SetIsInteractable(bool interactable);

 protected:
  // Kills the button's sequences where they stand, makes it not interactable, runs preAction and
  // starts a sequence of: an interval of delay seconds, tween, and making it interactable again.
  void ShowAnimationUtil(const std::function<void()>& preAction, Engine::Tween tween, float delay);
};

// Press: the own image's colour tweens to pressedColor in 0.2 s; release: back to normalColor.
class ButtonColor : public BaseButton {
 public:
  Engine::Color pressedColor{0.784314f, 0.784314f, 0.784314f, 1};
  Engine::Color normalColor{1, 1, 1, 1};  // captured at creation from the own image

  void Awake() override;
  void AnimatePress() override;
  void AnimateUnpress() override;
};

// Press shows pressedImage on the target, release normalImage (shown from creation on).
class ButtonImage : public BaseButton {
 public:
  const Engine::Sprite* normalImage = nullptr;  // sprites live for the whole process
  const Engine::Sprite* pressedImage = nullptr;

  void Awake() override;
  void AnimatePress() override;
  void AnimateUnpress() override;
};

// Press scales the target to 0.8 in 0.1 s; release back to 1, each from the current scale.
class ButtonScale : public BaseButton {
 public:
  void AnimatePress() override;
  void AnimateUnpress() override;
};

}  // namespace Norvik::UI
