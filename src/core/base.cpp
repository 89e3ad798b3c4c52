// Base: placement helpers, sequence bookkeeping, tween helpers and delayed actions.
#include "core/base.h"

#include "core/graphic_color.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/rect_transform.h"
#include "platform/core/time.h"

#include <algorithm>

namespace Norvik::Core {

using Engine::Color;
using Engine::Quat;
using Engine::Tween;
using Engine::Vec2;
using Engine::Vec3;
namespace Tweens = Engine::Tweens;

// ---------------------------------------------------------------------------------------------
// Shared helpers

bool Base::IsRect() const {
  // A null rect transform marks a plain 3D node. The position helpers and move tweens branch on
  // this test, so one call works for both kinds of object.
  return GetGameObject().GetRectTransform() != nullptr;
}

// Dereferences without a check, so a caller must have seen IsRect() return true first; on a 3D
// node the pointer is null.
Engine::RectTransform& Base::Rect() const {
  return *GetGameObject().GetRectTransform();
}

// Only logs and returns; each caller then hands back its own harmless value. The class part of the
// message is the fixed text "Base", whichever derived class made the call, so the object's name is
// what tells where it came from.
void Base::NotImplemented(std::string_view operation, std::string_view why) const {
  Engine::Log::Errorf("NotImplementedException: {}.{} on '{}': {}", "Base", operation, GetGameObject().Name(),
                      why);
}

// A guard for the Z operations: true means the error is already logged and the caller must return
// at once. On a 3D node it returns false and logs nothing.
bool Base::RectZ(std::string_view operation) const {
  if (!IsRect()) return false;
  NotImplemented(operation, "a UI rectangle has no Z axis");
  return true;
}

// The same kind of guard for colour operations: true means there is nothing to colour and the
// error has been logged.
bool Base::NoGraphic(std::string_view operation) const {
  if (HasGraphicColor(GetGameObject())) return false;
  NotImplemented(operation, "the object has neither an image nor a text");
  return true;
}

// ---------------------------------------------------------------------------------------------
// Activation and hierarchy

void Base::Activate() {
  GetGameObject().SetActive(true);
}

void Base::Deactivate() {
  GetGameObject().SetActive(false);
}

void Base::Unparent() {
  GetTransform().SetParent(nullptr, true);
}

void Base::SetSiblingIndex(int index) {
  GetTransform().SetSiblingIndex(index);
}

// ---------------------------------------------------------------------------------------------
// Position

Vec3 Base::GetPosition() {
  // World and local position are the same anchored value on a rectangle, so GetPosition and
  // GetLocalPosition agree there.
  if (IsRect()) {
    Vec2 a = Rect().AnchoredPosition();
    return {a.x, a.y, 0};
  }
  return GetTransform().Position();
}

// X and Y go through the virtual GetPosition, so an override of it changes them too. GetPositionZ
// reads the transform directly and does not follow such an override.
float Base::GetPositionX() {
  return GetPosition().x;
}

float Base::GetPositionY() {
  return GetPosition().y;
}

// Asking a rectangle for Z alone logs an error, while GetPosition gives z = 0 for it silently.
float Base::GetPositionZ() {
  if (RectZ("GetPositionZ")) return 0;
  return GetTransform().Position().z;
}

Vec3 Base::GetLocalPosition() {
  if (IsRect()) {
    Vec2 a = Rect().AnchoredPosition();
    return {a.x, a.y, 0};
  }
  return GetTransform().LocalPosition();
}

float Base::GetLocalPositionX() {
  return GetLocalPosition().x;
}

float Base::GetLocalPositionY() {
  return GetLocalPosition().y;
}

float Base::GetLocalPositionZ() {
  if (RectZ("GetLocalPositionZ")) return 0;
  return GetTransform().LocalPosition().z;
}

void Base::SetPosition(Vec3 position) {
  // The z of the argument is dropped on a rectangle without an error; only the single-axis Z calls
  // log one.
  if (IsRect()) {
    Rect().SetAnchoredPosition({position.x, position.y});
    return;
  }
  GetTransform().SetPosition(position);
}

// Reads the whole position, replaces one part and writes it back: at (3, 5, 7), SetPositionX(1)
// writes (1, 5, 7). On a rectangle the z read as 0 is dropped again by SetPosition, so the same
// steps serve both kinds.
void Base::SetPositionX(float x) {
  Vec3 p = GetPosition();
  p.x = x;
  SetPosition(p);
}

void Base::SetPositionY(float y) {
  Vec3 p = GetPosition();
  p.y = y;
  SetPosition(p);
}

void Base::SetPositionZ(float z) {
  if (RectZ("SetPositionZ")) return;
  Vec3 p = GetTransform().Position();
  p.z = z;
  GetTransform().SetPosition(p);
}

void Base::SetLocalPosition(Vec3 position) {
  if (IsRect()) {
    Rect().SetAnchoredPosition({position.x, position.y});
    return;
  }
  GetTransform().SetLocalPosition(position);
}

void Base::SetLocalPositionX(float x) {
  Vec3 p = GetLocalPosition();
  p.x = x;
  SetLocalPosition(p);
}

void Base::SetLocalPositionY(float y) {
  Vec3 p = GetLocalPosition();
  p.y = y;
  SetLocalPosition(p);
}

void Base::SetLocalPositionZ(float z) {
  if (RectZ("SetLocalPositionZ")) return;
  Vec3 p = GetTransform().LocalPosition();
  p.z = z;
  GetTransform().SetLocalPosition(p);
}

// ---------------------------------------------------------------------------------------------
// Rotation and scale

Quat Base::GetRotation() {
  return GetTransform().Rotation();
}

Quat Base::GetLocalRotation() {
  return GetTransform().LocalRotation();
}

Vec3 Base::GetEulerRotation() {
  return GetTransform().EulerAngles();
}

Vec3 Base::GetLocalEulerRotation() {
  return GetTransform().LocalEulerAngles();
}

float Base::GetRotationX() {
  return GetEulerRotation().x;
}

float Base::GetRotationY() {
  return GetEulerRotation().y;
}

float Base::GetRotationZ() {
  return GetEulerRotation().z;
}

float Base::GetLocalRotationX() {
  return GetLocalEulerRotation().x;
}

float Base::GetLocalRotationY() {
  return GetLocalEulerRotation().y;
}

float Base::GetLocalRotationZ() {
  return GetLocalEulerRotation().z;
}

Vec3 Base::GetScale() {
  return GetTransform().LocalScale();
}

float Base::GetScaleX() {
  return GetScale().x;
}

float Base::GetScaleY() {
  return GetScale().y;
}

float Base::GetScaleZ() {
  return GetScale().z;
}

void Base::SetRotation(Quat rotation) {
  GetTransform().SetRotation(rotation);
}

void Base::SetRotation(Vec3 euler) {
  GetTransform().SetEulerAngles(euler);
}

void Base::SetLocalRotation(Quat rotation) {
  GetTransform().SetLocalRotation(rotation);
}

void Base::SetLocalRotation(Vec3 euler) {
  GetTransform().SetLocalEulerAngles(euler);
}

// Reads all three world angles, replaces one and writes them back together. Because e is a Vec3,
// the Euler overload of SetRotation is chosen, not the quaternion one.
void Base::SetRotationX(float x) {
  Vec3 e = GetEulerRotation();
  e.x = x;
  SetRotation(e);
}

void Base::SetRotationY(float y) {
  Vec3 e = GetEulerRotation();
  e.y = y;
  SetRotation(e);
}

void Base::SetRotationZ(float z) {
  Vec3 e = GetEulerRotation();
  e.z = z;
  SetRotation(e);
}

void Base::SetLocalRotationX(float x) {
  Vec3 e = GetLocalEulerRotation();
  e.x = x;
  SetLocalRotation(e);
}

void Base::SetLocalRotationY(float y) {
  Vec3 e = GetLocalEulerRotation();
  e.y = y;
  SetLocalRotation(e);
}

void Base::SetLocalRotationZ(float z) {
  Vec3 e = GetLocalEulerRotation();
  e.z = z;
  SetLocalRotation(e);
}

void Base::SetScale(Vec3 scale) {
  GetTransform().SetLocalScale(scale);
}

// Both convenience forms build a Vec3 and call the Vec3 overload, so that one is the single place
// where a scale is written: SetScale(0.5f) writes (0.5, 0.5, 0.5).
void Base::SetScale(float uniform) {
  SetScale(Vec3{uniform, uniform, uniform});
}

void Base::SetScale(float x, float y, float z) {
  SetScale(Vec3{x, y, z});
}

void Base::SetScaleX(float x) {
  Vec3 s = GetScale();
  s.x = x;
  SetScale(s);
}

void Base::SetScaleY(float y) {
  Vec3 s = GetScale();
  s.y = y;
  SetScale(s);
}

void Base::SetScaleZ(float z) {
  Vec3 s = GetScale();
  s.z = z;
  SetScale(s);
}

// ---------------------------------------------------------------------------------------------
// Sequences

void Base::OnDisable() {
  // Reaches only what is in sequences_. A tween returned by Move, Fade and the like that was never
  // passed to Sequence is not listed there, so this call does not end it.
  KillSequences(false);
}

Engine::Sequence Base::Sequence(std::initializer_list<Tween> tweens) {
  Engine::Sequence sequence = Tweens::CreateSequence();
  if (GetGameObject().Layer() == Engine::LayerMask::NameToLayer("UI")) sequence.SetUpdate(true);
  // Append places each tween after the end of the one before: tweens of 0.5 s and 0.25 s give a
  // sequence of 0.75 s.
  for (const Tween& t : tweens) sequence.Append(t);
  // The callback may run after this component is gone (the facility kills a sequence whenever it
  // likes), so it reaches the component through a handle.
  Engine::Handle<Base> self(this);
  // This callback takes a sequence off the list when it ends without KillSequence or KillSequences
  // being called, which keeps IsAnySequenceRunning and ContainsSequence truthful.
  sequence.OnKill([self, sequence] {
    if (Base* b = self.Get()) b->RemoveSequence(sequence);
  });
  sequences_.push_back(sequence);
  return sequence;
}

// Finding nothing is a normal case: the kill methods take entries out of the list before killing
// them, and the kill callback still arrives here afterwards.
void Base::RemoveSequence(const Engine::Sequence& sequence) {
  auto it = std::find(sequences_.begin(), sequences_.end(), sequence);
  if (it != sequences_.end()) sequences_.erase(it);
}

namespace {
// A sequence without an id never matches, so searching for an empty id selects nothing rather than
// every unnamed sequence.
bool Matches(const Engine::Sequence& s, std::string_view id) {
  std::string_view own = s.Id();
  return !own.empty() && own == id;
}
}  // namespace

void Base::PauseSequence(std::string_view id) {
  // Pausing runs no callback, so the list cannot change under the walk.
  for (Engine::Sequence& s : sequences_)
    if (Matches(s, id)) s.Pause();
}

void Base::PauseSequences() {
  for (Engine::Sequence& s : sequences_) s.Pause();
}

void Base::ResumeSequence(std::string_view id) {
  for (Engine::Sequence& s : sequences_)
    if (Matches(s, id)) s.Play();
}

void Base::ResumeSequences() {
  for (Engine::Sequence& s : sequences_) s.Play();
}

void Base::KillSequence(std::string_view id, bool complete) {
  // Take the matches out first: a completed sequence's callbacks may start or kill others.
  size_t matches = 0, last = 0;
  // The comma keeps both steps under the if. For ids a, b, a, a search for b gives matches = 1 and
  // last = 1; a search for a gives matches = 2, and last is then not used.
  for (size_t i = 0; i < sequences_.size(); ++i)
    if (Matches(sequences_[i], id)) ++matches, last = i;
  if (matches == 0) return;
  if (matches == 1) {
    // The usual case, without a list of its own.
    Engine::Sequence doomed = sequences_[last];
    // The copy above keeps the sequence reachable after the erase. Erasing must come before Kill,
    // since callbacks may change the list and make the index stale.
    sequences_.erase(sequences_.begin() + static_cast<std::ptrdiff_t>(last));
    doomed.Kill(complete);
    return;
  }
  std::vector<Engine::Sequence> doomed;
  // Walking backwards means an erase shifts only entries already visited. The condition tests i
  // before lowering it, so the unsigned index stops cleanly at 0. With a1, b, a2 and id a, it
  // collects a2, then a1, and leaves b.
  for (size_t i = sequences_.size(); i-- > 0;) {
    if (!Matches(sequences_[i], id)) continue;
    doomed.push_back(sequences_[i]);
    sequences_.erase(sequences_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Runs newest first, because the list was collected from the back. The callbacks can alter
  // sequences_ freely, as this loop walks a separate vector.
  for (Engine::Sequence& s : doomed) s.Kill(complete);
}

void Base::KillSequences(bool complete) {
  // Sequences started by the kill callbacks themselves are new and stay.
  std::vector<Engine::Sequence> doomed;
  // After the swap the member list is empty, so the kill callbacks find nothing to remove and
  // cannot disturb the walk below. A callback that asks IsAnySequenceRunning sees only sequences
  // started since the swap.
  doomed.swap(sequences_);
  for (size_t i = doomed.size(); i-- > 0;) doomed[i].Kill(complete);
  // The emptied list goes back with its room when the callbacks started nothing.
  doomed.clear();
  // clear() keeps the vector's capacity, so swapping back saves the next Sequence call an
  // allocation. If callbacks did start sequences, the member list stays as it is and the old
  // storage is freed on return.
  if (sequences_.empty()) sequences_.swap(doomed);
}

bool Base::ContainsSequence(std::string_view id) {
  for (const Engine::Sequence& s : sequences_)
    if (Matches(s, id)) return true;
  return false;
}

bool Base::IsAnySequenceRunning() {
  return !sequences_.empty();
}

// Built directly by the tween library, not through Sequence, so it is not in sequences_. Played by
// itself it is out of reach of KillSequences and OnDisable; passed to Sequence, it is ended along
// with the sequence that holds it.
Engine::Sequence Base::Delay(float seconds) {
  return Tweens::CreateSequence().AppendInterval(seconds);
}

// Like Delay, this is not tracked by itself. As the last argument of Sequence, its callback runs
// once the earlier tweens have played.
Engine::Sequence Base::OnFinish(std::function<void()> callback) {
  return Tweens::CreateSequence().AppendCallback(std::move(callback));
}

// ---------------------------------------------------------------------------------------------
// Move, rotate and scale tweens

Tween Base::Move(Vec3 end, float duration) {
  // On a rectangle Move and MoveLocal build the same anchored tween, and the z of the end point is
  // ignored.
  if (IsRect()) return Tweens::MoveAnchored(Rect(), {end.x, end.y}, duration);
  return Tweens::Move(GetTransform(), end, duration);
}

Tween Base::MoveX(float end, float duration) {
  if (IsRect()) return Tweens::MoveAnchoredX(Rect(), end, duration);
  return Tweens::MoveX(GetTransform(), end, duration);
}

Tween Base::MoveY(float end, float duration) {
  if (IsRect()) return Tweens::MoveAnchoredY(Rect(), end, duration);
  return Tweens::MoveY(GetTransform(), end, duration);
}

Tween Base::MoveZ(float end, float duration) {
  // The caller receives a default-constructed Tween here, with the error already logged.
  if (RectZ("MoveZ")) return {};
  return Tweens::MoveZ(GetTransform(), end, duration);
}

Tween Base::MoveLocal(Vec3 end, float duration) {
  if (IsRect()) return Tweens::MoveAnchored(Rect(), {end.x, end.y}, duration);
  return Tweens::MoveLocal(GetTransform(), end, duration);
}

Tween Base::MoveLocalX(float end, float duration) {
  if (IsRect()) return Tweens::MoveAnchoredX(Rect(), end, duration);
  return Tweens::MoveLocalX(GetTransform(), end, duration);
}

Tween Base::MoveLocalY(float end, float duration) {
  if (IsRect()) return Tweens::MoveAnchoredY(Rect(), end, duration);
  return Tweens::MoveLocalY(GetTransform(), end, duration);
}

Tween Base::MoveLocalZ(float end, float duration) {
  if (RectZ("MoveLocalZ")) return {};
  return Tweens::MoveLocalZ(GetTransform(), end, duration);
}

Tween Base::Rotate(Quat end, float duration) {
  return Tweens::Rotate(GetTransform(), end, duration);
}

Tween Base::Rotate(Vec3 endEuler, float duration) {
  return Tweens::Rotate(GetTransform(), endEuler, duration);
}

// The other two angles are read when this is called, not when the tween starts. From (0, 0, 0),
// Sequence(RotateX(90, 1), RotateY(90, 1)) builds both ends before playing: (90, 0, 0), then (0,
// 90, 0), so the second step also turns X back to 0.
Tween Base::RotateX(float angle, float duration) {
  Vec3 e = GetEulerRotation();
  return Rotate(Vec3{angle, e.y, e.z}, duration);
}

Tween Base::RotateY(float angle, float duration) {
  Vec3 e = GetEulerRotation();
  return Rotate(Vec3{e.x, angle, e.z}, duration);
}

Tween Base::RotateZ(float angle, float duration) {
  Vec3 e = GetEulerRotation();
  return Rotate(Vec3{e.x, e.y, angle}, duration);
}

Tween Base::RotateLocal(Quat end, float duration) {
  return Tweens::RotateLocal(GetTransform(), end, duration);
}

Tween Base::RotateLocal(Vec3 endEuler, float duration) {
  return Tweens::RotateLocal(GetTransform(), endEuler, duration);
}

// Fixes the other two local angles at the time of the call, as RotateX does for the world angles.
Tween Base::RotateLocalX(float angle, float duration) {
  Vec3 e = GetLocalEulerRotation();
  return RotateLocal(Vec3{angle, e.y, e.z}, duration);
}

Tween Base::RotateLocalY(float angle, float duration) {
  Vec3 e = GetLocalEulerRotation();
  return RotateLocal(Vec3{e.x, angle, e.z}, duration);
}

Tween Base::RotateLocalZ(float angle, float duration) {
  Vec3 e = GetLocalEulerRotation();
  return RotateLocal(Vec3{e.x, e.y, angle}, duration);
}

Tween Base::Scale(Vec3 end, float duration) {
  return Tweens::Scale(GetTransform(), end, duration);
}

Tween Base::Scale(float end, float duration) {
  return Tweens::Scale(GetTransform(), end, duration);
}

Tween Base::ScaleX(float end, float duration) {
  return Tweens::ScaleX(GetTransform(), end, duration);
}

Tween Base::ScaleY(float end, float duration) {
  return Tweens::ScaleY(GetTransform(), end, duration);
}

Tween Base::ScaleZ(float end, float duration) {
  return Tweens::ScaleZ(GetTransform(), end, duration);
}

// ---------------------------------------------------------------------------------------------
// Colour

namespace {
// Getter and setter of an object's graphic colour that stay safe once the object is gone (the
// tween is also bound to the object, so the facility ends it then).
std::function<Color()> ColorGetter(Engine::GameObject& object) {
  Engine::Handle<Engine::GameObject> h(&object);
  return [h] {
    // This value is returned both when the object is gone and when it no longer has a graphic to
    // read, since the result of GetGraphicColor is not checked.
    Color c = Color::Clear();
    if (Engine::GameObject* g = h.Get()) GetGraphicColor(*g, c);
    return c;
  };
}

std::function<void(Color)> ColorSetter(Engine::GameObject& object) {
  Engine::Handle<Engine::GameObject> h(&object);
  return [h](Color c) {
    if (Engine::GameObject* g = h.Get()) SetGraphicColor(*g, c);
  };
}
}  // namespace

Tween Base::Fade(float alpha, float duration) {
  // Checked before the tween is built, so an object without a graphic gets one error now instead
  // of a tween with nothing to colour.
  if (NoGraphic("Fade")) return {};
  Engine::GameObject& g = GetGameObject();
  return Tweens::Fade(ColorGetter(g), ColorSetter(g), alpha, duration).SetTarget(&g);
}

Tween Base::Color(Engine::Color color, float duration) {
  if (NoGraphic("Color")) return {};
  Engine::GameObject& g = GetGameObject();
  return Tweens::To(ColorGetter(g), ColorSetter(g), color, duration).SetTarget(&g);
}

float Base::GetFade() {
  // GetColor would log too, but under its own name; checking here makes the error name the
  // operation that was called.
  if (NoGraphic("GetFade")) return 0;
  return GetColor().a;
}

void Base::SetFade(float alpha) {
  // Without this check an object with no graphic would log two errors, one from GetColor and one
  // from SetColor, and neither would name SetFade.
  if (NoGraphic("SetFade")) return;
  // Inside the class the plain name Color finds the member function, so the type has to be written
  // with its namespace.
  Engine::Color c = GetColor();
  c.a = alpha;
  SetColor(c);
}

Engine::Color Base::GetColor() {
  Engine::Color c = Engine::Color::Clear();
  // NoGraphic is called only for its log, and only after the read failed, so a successful read
  // needs no separate test. On failure c keeps the clear colour set above.
  if (!GetGraphicColor(GetGameObject(), c)) NoGraphic("GetColor");
  return c;
}

void Base::SetColor(Engine::Color color) {
  if (!SetGraphicColor(GetGameObject(), color)) NoGraphic("SetColor");
}

// ---------------------------------------------------------------------------------------------
// Delayed actions

Engine::RoutineHandle Base::DelayAction(float delay, std::function<void()> action, bool timeIndependent) {
  return StartCoroutine(DelayRoutine(delay, std::move(action), timeIndependent));
}

// The parameters are taken by value and so live in the coroutine's own frame, which keeps the
// action valid after DelayAction has returned.
Engine::Routine Base::DelayRoutine(float delay, std::function<void()> action, bool timeIndependent) {
  // The first pass runs in the caller's frame and already counts that frame, so the action can
  // only run on a later frame, even for a delay of 0.
  float time = delay;
  while (true) {
    // The test is strict, so reaching exactly 0 waits one more frame. With a delay of 0.25 and
    // frames of 0.125, time goes 0.25, 0.125, 0, -0.125, and the action runs on the third frame
    // after the call.
    if (time < 0) {
      // Calling an empty std::function would throw, so an empty action just lets the wait end.
      if (action) action();
      co_return;
    }
    // While game time stands still the scaled step is 0, so even a delay of 0 stays at 0 and does
    // not fire until time moves again.
    time -= timeIndependent ? Engine::Time::UnscaledDeltaTime() : Engine::Time::DeltaTime();
    co_await Engine::NextFrame{};
  }
}

}  // namespace Norvik::Core
