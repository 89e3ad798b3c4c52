// Clip authoring and curve sampling.
#include "platform/animation/animation_clip.h"

#include "platform/animation/animation_hash.h"
#include "platform/core/log.h"

#include <algorithm>
#include <cmath>

namespace Engine {

// Builds animation clips key by key and samples their bone curves at a given time. Adding a key or
// event inserts it in time order, which the segment search relies on, and adding a rotation key
// also rebuilds the curve's cached cubic coefficients. Sampling holds the end keys outside the
// curve's range; inside it, it finds the surrounding pair of keys and blends them linearly or with
// a Catmull-Rom curve. Euler angles in degrees become quaternions here by turning about z first,
// then x, then y; another order would give different poses.
Quat AnimEuler(Vec3 d) {
  const Quat qx = glm::angleAxis(glm::radians(d.x), Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(glm::radians(d.y), Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(glm::radians(d.z), Vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

namespace {

// Index of the last key at or before t, at most the last but one (keys sorted, at least two, t
// inside the key range). Keys are mostly evenly spaced, so the search starts where even spacing puts
// t and steps from there.
template <class Key>
size_t Segment(const std::vector<Key>& keys, float t) {
  // With fewer than two keys this subtraction would wrap around, so callers deal with zero or one
  // key first.
  const size_t last = keys.size() - 2;
  const float first = keys.front().time, span = keys.back().time - first;
  // For keys at 0, 0.1, 0.2 and 4 and t = 0.15 the guess is about 0.11, so the search starts at
  // segment 0 and one step forward reaches segment 1.
  const float guess = span > 0 ? (t - first) / span * static_cast<float>(last + 1) : 0.0f;
  size_t i = guess > 0 ? std::min(static_cast<size_t>(guess), last) : 0;
  while (i > 0 && keys[i].time > t) --i;
  while (i < last && keys[i + 1].time <= t) ++i;
  return i;
}

// The polynomial's coefficients through p0..p3, and its value at u from them. Sampling from kept
// coefficients gives the same bits as working them out on the spot: the same sums in the same order.
template <class T>
void CatmullRomCoefficients(const T& p0, const T& p1, const T& p2, const T& p3, T c[4]) {
  // These are twice the true coefficients; CatmullRomAt halves the sum. For the values 0, 0, 1, 1
  // they are 0, 1, 3, -2, which gives 0 at u = 0, 0.5 at u = 0.5 and 1 at u = 1.
  c[0] = 2.0f * p1;
  c[1] = -p0 + p2;
  c[2] = 2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3;
  c[3] = -p0 + 3.0f * p1 - 3.0f * p2 + p3;
}

template <class T>
T CatmullRomAt(const T c[4], float u) {
  const float u2 = u * u, u3 = u2 * u;
  return 0.5f * (c[0] + c[1] * u + c[2] * u2 + c[3] * u3);
}

template <class T>
T CatmullRom(const T& p0, const T& p1, const T& p2, const T& p3, float u) {
  T c[4];
  CatmullRomCoefficients(p0, p1, p2, p3, c);
  return CatmullRomAt(c, u);
}

Vec4 AsVec4(Quat q) {
  return {q.x, q.y, q.z, q.w};
}

// The four keys of segment i for the rotation's Catmull-Rom, each neighbour flipped into the same
// hemisphere as the segment's start so the curve never takes the long way round.
void RotationSegment(const std::vector<RotationKey>& rotation, size_t i, Vec4 p[4]) {
  const Quat q1 = rotation[i].value;
  // A quaternion and its negative are the same rotation, so flipping the sign changes only the
  // path of the blend.
  auto aligned = [&](Quat q) { return glm::dot(q, q1) < 0 ? -q : q; };
  // At the ends of the curve the missing neighbour is replaced by the segment's own end key.
  p[0] = AsVec4(aligned(i > 0 ? rotation[i - 1].value : q1));
  p[1] = AsVec4(q1);
  p[2] = AsVec4(aligned(rotation[i + 1].value));
  p[3] = AsVec4(aligned(i + 2 < rotation.size() ? rotation[i + 2].value : rotation[i + 1].value));
}

}  // namespace

// Stores one set of coefficients for each pair of neighbouring keys. It must run again after any
// change to the rotation keys, or sampling uses stale curves.
void BoneCurve::PrepareRotation() {
  rotationCubic.clear();
  if (rotation.size() < 2) return;
  rotationCubic.resize(rotation.size() - 1);
  for (size_t i = 0; i + 1 < rotation.size(); ++i) {
    Vec4 p[4];
    RotationSegment(rotation, i, p);
    CatmullRomCoefficients(p[0], p[1], p[2], p[3], rotationCubic[i].c);
  }
}

Quat BoneCurve::SampleRotation(float t) const {
  // The constructor takes w first, so this is the identity: a curve without rotation keys leaves
  // the bone unturned.
  if (rotation.empty()) return Quat(1, 0, 0, 0);
  if (rotation.size() == 1 || t <= rotation.front().time) return rotation.front().value;
  if (t >= rotation.back().time) return rotation.back().value;
  const size_t i = Segment(rotation, t);
  const RotationKey& a = rotation[i];
  const RotationKey& b = rotation[i + 1];
  const float span = b.time - a.time;
  // Keys that share a time give a span of 0; the test avoids dividing by it.
  const float u = span > 0 ? (t - a.time) / span : 0.0f;
  if (interpolation == CurveInterpolation::Linear) return glm::slerp(a.value, b.value, u);
  // Catmull-Rom on the quaternion's components.
  Vec4 v;
  // The cache is used only when its size fits the keys, so curves filled without PrepareRotation
  // still sample correctly, just more slowly. A changed key value with an unchanged count is not
  // noticed here.
  if (rotationCubic.size() + 1 == rotation.size()) {
    v = CatmullRomAt(rotationCubic[i].c, u);
  } else {
    Vec4 p[4];
    RotationSegment(rotation, i, p);
    v = CatmullRom(p[0], p[1], p[2], p[3], u);
  }
  // Blending components leaves the unit length, so the result is normalised. The vector holds x,
  // y, z, w while the constructor wants w first.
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
  // At the first and last segments the end key stands in for the missing neighbour, as in
  // RotationSegment.
  const Vec3 p0 = i > 0 ? position[i - 1].value : a.value;
  const Vec3 p3 = i + 2 < position.size() ? position[i + 2].value : b.value;
  return CatmullRom(p0, a.value, b.value, p3, u);
}

AnimationClip::AnimationClip(std::string name, float lengthSeconds, bool loop)
    : name_(std::move(name)), length_(lengthSeconds), loop_(loop) {
  // Written as a negation so that NaN is caught too. WrapTime divides by the length, so it has to
  // be positive.
  if (!(length_ > 0)) {
    Log::Errorf("AnimationClip '{}': length {} is not positive; using 1 second.", name_, lengthSeconds);
    length_ = 1;
  }
}

// Finds the curve for a path or adds it. The interpolation applies only when the curve is created;
// an existing one keeps its own.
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
  BoneCurve& curve = Curve(path);
  auto& keys = curve.rotation;
  RotationKey k{time, glm::normalize(rotation)};
  // Inserts after keys with an equal time, so the order stays sorted and duplicates keep the order
  // in which they were added.
  keys.insert(std::upper_bound(keys.begin(), keys.end(), time,
                               [](float v, const RotationKey& e) { return v < e.time; }),
              k);
  curve.PrepareRotation();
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
  // Hashed from the stored name, because the parameter has been moved from by now.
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

// For a length of 2, a looping clip maps 4.5 to 0.5 and exactly 4 to 0, while a non-looping one
// holds 2 for both. Negative times give 0 in either case.
float AnimationClip::WrapTime(float t) const {
  if (t <= 0) return 0;
  if (!loop_) return std::min(t, length_);
  const float w = std::fmod(t, length_);
  return w < 0 ? w + length_ : w;
}

}  // namespace Engine
