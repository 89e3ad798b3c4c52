// Rectangle layout: the anchored position is kept and the local position follows from the parent's
// rectangle, so a parent that changes size moves its children as anchors say.
#include "platform/core/rect_transform.h"

#include "platform/core/game_object.h"

namespace Engine {

namespace {
RectTransform* ParentRect(const Transform& t) {
  Transform* p = t.Parent();
  return p ? p->AsRect() : nullptr;
}
}  // namespace

Vec2 RectTransform::ParentSize() const {
  RectTransform* p = ParentRect(*this);
  return p ? p->Size() : Vec2(0);
}

Vec2 RectTransform::Size() const {
  return ParentSize() * (anchorMax_ - anchorMin_) + sizeDelta_;
}

Rect RectTransform::GetRect() const {
  Vec2 s = Size();
  return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

void RectTransform::SetSize(Vec2 size) {
  SetSizeDelta(size - ParentSize() * (anchorMax_ - anchorMin_));
}

void RectTransform::Relayout() {
  RectTransform* p = ParentRect(*this);
  Vec3 local = LocalPosition();
  if (p) {
    Rect pr = p->GetRect();
    Vec2 ref = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
    Vec2 xy = pr.Min() + Vec2(pr.width, pr.height) * ref + anchoredPosition_;
    local.x = xy.x;
    local.y = xy.y;
  } else {
    local.x = anchoredPosition_.x;
    local.y = anchoredPosition_.y;
  }
  SetLocalPositionQuiet(local);
  for (int i = 0; i < ChildCount(); ++i)
    if (RectTransform* c = Child(i)->AsRect()) c->Relayout();
}

void RectTransform::LocalPositionWritten() {
  RectTransform* p = ParentRect(*this);
  Vec2 xy(LocalPosition().x, LocalPosition().y);
  if (p) {
    Rect pr = p->GetRect();
    Vec2 ref = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
    anchoredPosition_ = xy - (pr.Min() + Vec2(pr.width, pr.height) * ref);
  } else {
    anchoredPosition_ = xy;
  }
}

// Kept world placement: the anchored position follows from where the node now sits; otherwise the
// layout values stay and the node moves into place in its new parent's rectangle.
void RectTransform::ParentChanged(bool worldPositionStays) {
  if (worldPositionStays)
    LocalPositionWritten();
  else
    Relayout();
}

void RectTransform::SetAnchorMin(Vec2 v) {
  anchorMin_ = v;
  Relayout();
}
void RectTransform::SetAnchorMax(Vec2 v) {
  anchorMax_ = v;
  Relayout();
}
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  anchorMin_ = min;
  anchorMax_ = max;
  Relayout();
}
void RectTransform::SetPivot(Vec2 v) {
  pivot_ = v;
  Relayout();
}
void RectTransform::SetAnchoredPosition(Vec2 v) {
  anchoredPosition_ = v;
  Relayout();
}
void RectTransform::SetSizeDelta(Vec2 v) {
  sizeDelta_ = v;
  Relayout();
}

}  // namespace Engine
