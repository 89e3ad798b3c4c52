// Base: the behaviour base of the game's components, with placement helpers that treat interface
// rectangles and 3D nodes alike, tween and sequence helpers, and one-shot delayed actions.
//
// A rectangle is an object whose placement is an Engine::RectTransform: its position is the anchored
// position (x, y; z reads as 0) and its Z operations are not supported: they log a not-implemented
// error and change nothing. Colour operations act on the object's image, else on its text; with
// neither they log the same kind of error. Game code throws nothing, so both return a safe value.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"
#include "platform/tween/tween.h"

#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace Norvik::Core {

class Base : public Engine::Component {
 public:
  // Room for a few sequences from the start, so the first ones started in play allocate nothing.
  Base() { sequences_.reserve(4); }
  ~Base() override = default;

  // Activation.
  void Activate();
  void Deactivate();

  // Hierarchy: detach from the parent keeping the world placement; order among siblings.
  virtual void Unparent();
  virtual void SetSiblingIndex(int index);

  // Position (world; the anchored position on a rectangle).
  virtual Engine::Vec3 GetPosition();
  virtual float GetPositionX();
  virtual float GetPositionY();
  virtual float GetPositionZ();
  virtual Engine::Vec3 GetLocalPosition();
  virtual float GetLocalPositionX();
  virtual float GetLocalPositionY();
  virtual float GetLocalPositionZ();

  // Rotation; Euler angles in degrees.
  virtual Engine::Quat GetRotation();
  virtual Engine::Quat GetLocalRotation();
  virtual Engine::Vec3 GetEulerRotation();
  virtual Engine::Vec3 GetLocalEulerRotation();
  virtual float GetRotationX();
  virtual float GetRotationY();
  virtual float GetRotationZ();
  virtual float GetLocalRotationX();
  virtual float GetLocalRotationY();
  virtual float GetLocalRotationZ();

  // Scale (always local).
  virtual Engine::Vec3 GetScale();
  virtual float GetScaleX();
  virtual float GetScaleY();
  virtual float GetScaleZ();

  // Position writes: one component replaced, the others kept.
  virtual void SetPosition(Engine::Vec3 position);
  virtual void SetPositionX(float x);
  virtual void SetPositionY(float y);
  virtual void SetPositionZ(float z);
  virtual void SetLocalPosition(Engine::Vec3 position);
  virtual void SetLocalPositionX(float x);
  virtual void SetLocalPositionY(float y);
  virtual void SetLocalPositionZ(float z);

  // Rotation writes; the one-angle forms keep the other two angles.
  virtual void SetRotation(Engine::Quat rotation);
  virtual void SetRotation(Engine::Vec3 euler);
  virtual void SetLocalRotation(Engine::Quat rotation);
  virtual void SetLocalRotation(Engine::Vec3 euler);
  virtual void SetRotationX(float x);
  virtual void SetRotationY(float y);
  virtual void SetRotationZ(float z);
  virtual void SetLocalRotationX(float x);
  virtual void SetLocalRotationY(float y);
  virtual void SetLocalRotationZ(float z);

  // Scale writes.
  virtual void SetScale(Engine::Vec3 scale);
  virtual void SetScale(float uniform);
  virtual void SetScale(float x, float y, float z);
  virtual void SetScaleX(float x);
  virtual void SetScaleY(float y);
  virtual void SetScaleZ(float z);

  // The disable hook: kills this object's sequences where they stand (no jump to their end).
  // Derived classes that override it call Base::OnDisable().
  void OnDisable() override;

  // Starts a sequence of the given tweens, one after another. Objects on the "UI" layer get a
  // sequence in unscaled time (it runs while the game is paused); others follow game time. The
  // sequence is kept in Sequences() until it is killed (completed, killed here or by the facility).
  virtual Engine::Sequence Sequence(std::initializer_list<Engine::Tween> tweens);
  template <class... T>
  Engine::Sequence Sequence(T... tweens) {
    return Sequence({static_cast<Engine::Tween>(tweens)...});
  }
  // By id: a sequence matches when its id is set and equal. No match does nothing.
  virtual void PauseSequence(std::string_view id);
  virtual void PauseSequences();
  virtual void ResumeSequence(std::string_view id);
  virtual void ResumeSequences();
  // complete = true jumps each sequence to its end state (running its callbacks) before the kill.
  virtual void KillSequence(std::string_view id, bool complete = false);
  virtual void KillSequences(bool complete = false);
  virtual bool ContainsSequence(std::string_view id);
  // True while any sequence of this object is alive, also a paused one.
  virtual bool IsAnySequenceRunning();

  // Pieces for Sequence: a sequence holding only an interval (seconds), or only a callback.
  virtual Engine::Sequence Delay(float seconds);
  virtual Engine::Sequence OnFinish(std::function<void()> callback);

  // Move tweens (world or local position; the anchored position on a rectangle).
  virtual Engine::Tween Move(Engine::Vec3 end, float duration);
  virtual Engine::Tween MoveX(float end, float duration);
  virtual Engine::Tween MoveY(float end, float duration);
  virtual Engine::Tween MoveZ(float end, float duration);
  virtual Engine::Tween MoveLocal(Engine::Vec3 end, float duration);
  virtual Engine::Tween MoveLocalX(float end, float duration);
  virtual Engine::Tween MoveLocalY(float end, float duration);
  virtual Engine::Tween MoveLocalZ(float end, float duration);

  // Rotate tweens; the one-angle forms tween to that angle with the current other two.
  virtual Engine::Tween Rotate(Engine::Quat end, float duration);
  virtual Engine::Tween Rotate(Engine::Vec3 endEuler, float duration);
  virtual Engine::Tween RotateX(float angle, float duration);
  virtual Engine::Tween RotateY(float angle, float duration);
  virtual Engine::Tween RotateZ(float angle, float duration);
  virtual Engine::Tween RotateLocal(Engine::Quat end, float duration);
  virtual Engine::Tween RotateLocal(Engine::Vec3 endEuler, float duration);
  virtual Engine::Tween RotateLocalX(float angle, float duration);
  virtual Engine::Tween RotateLocalY(float angle, float duration);
  virtual Engine::Tween RotateLocalZ(float angle, float duration);

  // Scale tweens (local scale).
  virtual Engine::Tween Scale(Engine::Vec3 end, float duration);
  virtual Engine::Tween Scale(float end, float duration);
  virtual Engine::Tween ScaleX(float end, float duration);
  virtual Engine::Tween ScaleY(float end, float duration);
  virtual Engine::Tween ScaleZ(float end, float duration);

  // Colour of the image (else the text): tweens and direct access. Fade changes the alpha only.
  virtual Engine::Tween Fade(float alpha, float duration);
  virtual Engine::Tween Color(Engine::Color color, float duration);
  virtual float GetFade();
  virtual void SetFade(float alpha);
  virtual Engine::Color GetColor();
  virtual void SetColor(Engine::Color color);

  // Runs action once, on the first frame whose earlier frames since the call (the call's own frame
  // included) add up to more than delay (seconds); never in the call's own frame. Frame times are
  // game time (stopped while the time scale is 0) unless timeIndependent. Stops with the handle, or when this
  // object is disabled or destroyed.
  Engine::RoutineHandle DelayAction(float delay, std::function<void()> action, bool timeIndependent = false);

  // The sequences started through Sequence and still alive, in start order.
  const std::vector<Engine::Sequence>& Sequences() const { return sequences_; }

 protected:
  // Whether the object's placement is an interface rectangle.
  bool IsRect() const;

 private:
  Engine::RectTransform& Rect() const;
  // Logs the not-implemented error of an operation (Z on a rectangle, colour without a graphic).
  void NotImplemented(std::string_view operation, std::string_view why) const;
  bool RectZ(std::string_view operation) const;
  bool NoGraphic(std::string_view operation) const;
  void RemoveSequence(const Engine::Sequence& sequence);
  Engine::Routine DelayRoutine(float delay, std::function<void()> action, bool timeIndependent);

  std::vector<Engine::Sequence> sequences_;
};

}  // namespace Norvik::Core
