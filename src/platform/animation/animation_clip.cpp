// Clip authoring and curve sampling.
#include "platform/animation/animation_clip.h"

#include "platform/animation/animation_hash.h"
#include "platform/core/log.h"

#include <algorithm>
#include <cmath>

namespace Engine {

Quat AnimEuler(Vec3 d) {
  const Quat qx = glm::angleAxis(glm::radians(d.x), Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(glm::radians(d.y), Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(glm::radians(d.z), Vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

namespace {

// Index of the last key at or before t (keys sorted, at least two, t inside the key range).
template <class Key>
size_t Segment(const std::vector<Key>& keys, float t) {
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
  size_t i = static_cast<size_t>(it - keys.begin());
  return i == 0 ? 0 : std::min(i - 1, keys.size() - 2);
}

template <class T>
T CatmullRom(const T& p0, const T& p1, const T& p2, const T& p3, float u) {
  const float u2 = u * u, u3 = u2 * u;
  return 0.5f * ((2.0f * p1) + (-p0 + p2) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * u3);
}

Vec4 AsVec4(Quat q) {
  return {q.x, q.y, q.z, q.w};
}

}  // namespace

Quat BoneCurve::SampleRotation(float t) const {
  if (rotation.empty()) return Quat(1, 0, 0, 0);
  if (rotation.size() == 1 || t <= rotation.front().time) return rotation.front().value;
  if (t >= rotation.back().time) return rotation.back().value;
  const size_t i = Segment(rotation, t);
  const RotationKey& a = rotation[i];
  const RotationKey& b = rotation[i + 1];
  const float span = b.time - a.time;
  const float u = span > 0 ? (t - a.time) / span : 0.0f;
  if (interpolation == CurveInterpolation::Linear) return glm::slerp(a.value, b.value, u);
  // Catmull-Rom on the quaternion's components, each neighbour flipped into the same hemisphere
  // as the segment's start so the curve never takes the long way round.
  const Quat q1 = a.value;
  auto aligned = [&](Quat q) { return glm::dot(q, q1) < 0 ? -q : q; };
  const Quat q0 = aligned(i > 0 ? rotation[i - 1].value : a.value);
  const Quat q2 = aligned(b.value);
  const Quat q3 = aligned(i + 2 < rotation.size() ? rotation[i + 2].value : b.value);
  const Vec4 v = CatmullRom(AsVec4(q0), AsVec4(q1), AsVec4(q2), AsVec4(q3), u);
  return glm::normalize(Quat(v.w, v.x, v.y, v.z));
}

Vec3 BoneCurve::SamplePosition(float t) const {
  if (position.empty()) return Vec3(0);
  if (position.size() == 1 || t <= position.front().time) return position.front().value;
  if (t >= position.back().time) return position.back().value;
  const size_t i = Segment(position, t);
  const PositionKey& a = position[i];
  const PositionKey& b = position[i + 1];
  const float span = b.time - a.time;
  const float u = span > 0 ? (t - a.time) / span : 0.0f;
  if (interpolation == CurveInterpolation::Linear) return glm::mix(a.value, b.value, u);
  const Vec3 p0 = i > 0 ? position[i - 1].value : a.value;
  const Vec3 p3 = i + 2 < position.size() ? position[i + 2].value : b.value;
  return CatmullRom(p0, a.value, b.value, p3, u);
}

AnimationClip::AnimationClip(std::string name, float lengthSeconds, bool loop)
    : name_(std::move(name)), length_(lengthSeconds), loop_(loop) {
  if (!(length_ > 0)) {
    Log::Errorf("AnimationClip '{}': length {} is not positive; using 1 second.", name_, lengthSeconds);
    length_ = 1;
  }
}

BoneCurve& AnimationClip::Curve(const std::string& path, CurveInterpolation interpolation) {
  for (BoneCurve& c : curves_)
    if (c.path == path) return c;
  BoneCurve& c = curves_.emplace_back();
  c.path = path;
  c.interpolation = interpolation;
  return c;
}

void AnimationClip::AddRotationKey(const std::string& path, float time, Vec3 eulerDegrees) {
  AddRotationKey(path, time, AnimEuler(eulerDegrees));
}

void AnimationClip::AddRotationKey(const std::string& path, float time, Quat rotation) {
  auto& keys = Curve(path).rotation;
  RotationKey k{time, glm::normalize(rotation)};
  keys.insert(std::upper_bound(keys.begin(), keys.end(), time,
                               [](float v, const RotationKey& e) { return v < e.time; }),
              k);
}

void AnimationClip::AddPositionKey(const std::string& path, float time, Vec3 position) {
  auto& keys = Curve(path).position;
  PositionKey k{time, position};
  keys.insert(std::upper_bound(keys.begin(), keys.end(), time,
                               [](float v, const PositionKey& e) { return v < e.time; }),
              k);
}

void AnimationClip::AddEvent(float time, std::string functionName) {
  if (time < 0 || time > length_) {
    Log::Warningf("AnimationClip '{}': event '{}' at {} s lies outside 0..{}; clamped.", name_, functionName,
                  time, length_);
    time = std::clamp(time, 0.0f, length_);
  }
  AnimationEvent e{time, std::move(functionName), 0};
  e.hash = AnimHash(e.functionName);
  events_.insert(std::upper_bound(events_.begin(), events_.end(), time,
                                  [](float v, const AnimationEvent& x) { return v < x.time; }),
                 std::move(e));
}

const BoneCurve* AnimationClip::FindCurve(const std::string& path) const {
  for (const BoneCurve& c : curves_)
    if (c.path == path) return &c;
  return nullptr;
}

bool AnimationClip::HasEvent(const std::string& functionName) const {
  return std::any_of(events_.begin(), events_.end(),
                     [&](const AnimationEvent& e) { return e.functionName == functionName; });
}

float AnimationClip::WrapTime(float t) const {
  if (t <= 0) return 0;
  if (!loop_) return std::min(t, length_);
  const float w = std::fmod(t, length_);
  return w < 0 ? w + length_ : w;
}

}  // namespace Engine
