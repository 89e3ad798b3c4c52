// Buttons of the kit: interactability through the own image, the appearance animations and the three
// press styles.
#include "core/ui/base_button.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/ui/graphic.h"

namespace Norvik::UI {

using Engine::Tween;
namespace Tweens = Engine::Tweens;

// --- BaseButton ---

void BaseButton::Awake() {
  image = GetComponent<Engine::Image>();
  if (!image) Engine::Log::Errorf("{}: a button needs an image on its own object", GetGameObject().Name());
  // This fallback relies on the own image having been looked up first. With no image at all both
  // handles stay empty, and the methods below check for that.
  if (!target) target = image;
  SetIsInteractable(true);
  // Only the button's own rectangle takes touches. When the target is the own image it stays the
  // hit target, or the button could never be pressed.
  if (Engine::Image* t = target.Get(); t && t != image.Get()) t->raycastTarget = false;
}

bool BaseButton::IsInteractable() const {
  // A missing or destroyed image reads as not interactable.
  return image && image->raycastTarget;
}

void BaseButton::SetIsInteractable(bool interactable) {
  if (Engine::Image* i = image.Get()) i->raycastTarget = interactable;
}

void BaseButton::OnPointerClick(Engine::PointerEventData& eventData) {
  // Interactability is not tested here; the image's hit-test flag is what keeps pointer events
  // away.
  if (eventData.button != 0) return;
  onClick.Invoke();
}

void BaseButton::OnPointerDown(Engine::PointerEventData& eventData) {
  if (eventData.button == 0) AnimatePress();
}

void BaseButton::OnPointerUp(Engine::PointerEventData& eventData) {
  if (eventData.button == 0) AnimateUnpress();
}

void BaseButton::ShowAnimationUtil(const std::function<void()>& preAction, Tween tween, float delay) {
  // A killed appearance never reaches the step that turns touches back on, so the sequence started
  // below has to do it.
  KillSequences(false);
  SetIsInteractable(false);
  // preAction runs at once, not after the delay, so the button holds its starting look while
  // waiting. With delay 0.5 and a 0.3 s tween, touches return after 0.8 s.
  if (preAction) preAction();
  Sequence(Delay(delay), tween, OnFinish([this] { SetIsInteractable(true); }));
}

void BaseButton::AnimateFadeShow(float delay, float showTime) {
  Engine::Image* t = target.Get();
  if (!t) {
    // With nothing to animate, an interval of the same length stands in, so touches are blocked
    // just as long.
    ShowAnimationUtil(nullptr, Delay(showTime), delay);
    return;
  }
  // The tween outlives this call, so its callbacks hold a handle and check it on each use instead
  // of keeping a raw pointer.
  Engine::Handle<Engine::Image> h = t;
  Tween fade = Tweens::Fade([h] { return h ? h->color : Engine::Color(); },
                            [h](Engine::Color c) {
                              if (h) h->color = c;
                            },
                            1.0f, showTime)
                   .SetEase(Engine::Ease::InSine)
                   .SetTarget(t);
  // Clearing alpha is left to preAction so that it happens after older sequences are killed. It
  // runs within this call, where the image is known to exist, hence no check.
  ShowAnimationUtil([h] { h->color.a = 0; }, fade, delay);
}

void BaseButton::AnimateScaleShow(float delay, float showTime) {
  Engine::Image* t = target.Get();
  if (!t) {
    ShowAnimationUtil(nullptr, Delay(showTime), delay);
    return;
  }
  Engine::Transform& tr = t->GetTransform();
  Tween grow = Tweens::Scale(tr, 1.0f, showTime).SetEase(Engine::Ease::OutBack);
  // The captured reference is used only during this call. OutBack overshoots full size before
  // settling at 1.
  ShowAnimationUtil([&tr] { tr.SetLocalScale({0, 0, 0}); }, grow, delay);
}

// --- ButtonColor ---

void ButtonColor::Awake() {
  BaseButton::Awake();
  // The base must have found the image by now. The captured colour replaces any value set earlier;
  // without an image the existing one stays.
  if (Engine::Image* i = image.Get()) normalColor = i->color;
}

void ButtonColor::AnimatePress() {
  // A quick tap would otherwise leave the press and release tweens writing the same colour.
  KillSequences(false);
  if (image) Sequence(Color(pressedColor, 0.2f));
}

void ButtonColor::AnimateUnpress() {
  KillSequences(false);
  if (image) Sequence(Color(normalColor, 0.2f));
}

// --- ButtonImage ---

void ButtonImage::Awake() {
  BaseButton::Awake();
  // This overwrites the sprite the target already had, even when normalImage is null.
  if (Engine::Image* t = target.Get()) t->sprite = normalImage;
}

void ButtonImage::AnimatePress() {
  if (Engine::Image* t = target.Get()) t->sprite = pressedImage;
}

void ButtonImage::AnimateUnpress() {
  if (Engine::Image* t = target.Get()) t->sprite = normalImage;
}

// --- ButtonScale ---

void ButtonScale::AnimatePress() {
  KillSequences(false);
  // The goal is absolute, so repeated presses do not shrink the target further.
  if (Engine::Image* t = target.Get()) Sequence(Tweens::Scale(t->GetTransform(), 0.8f, 0.1f));
}

void ButtonScale::AnimateUnpress() {
  KillSequences(false);
  // A release halfway through the press starts near 0.9 and still takes the full 0.1 s to reach 1.
  if (Engine::Image* t = target.Get()) Sequence(Tweens::Scale(t->GetTransform(), 1.0f, 0.1f));
}

}  // namespace Norvik::UI
