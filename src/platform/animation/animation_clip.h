// Keyframed animation clips: per-bone local rotation (and optional position) curves, a length, a
// loop flag and named events at clip times.
#pragma once

#include "platform/core/math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

enum class CurveInterpolation : uint8_t {
  Linear,  // straight blend between neighbouring keys (slerp for rotations)
  Cubic,   // Catmull-Rom through the keys: smooth speed changes at every key
};

struct RotationKey {
  float time = 0;  // seconds from the clip start
  Quat value{1, 0, 0, 0};
};

struct PositionKey {
  float time = 0;  // seconds from the clip start
  Vec3 value{0, 0, 0};
};

// The curves of one bone. The bone is named by its slash-separated path below the animated object
// ("Hips/Spine/Chest"). Keys are kept sorted by time.
struct BoneCurve {
  std::string path;
  CurveInterpolation interpolation = CurveInterpolation::Cubic;
  std::vector<RotationKey> rotation;  // empty: the clip leaves the bone's rotation alone
  std::vector<PositionKey> position;  // empty: the clip leaves the bone's position alone

  // The Catmull-Rom polynomial of each rotation segment (keys i and i + 1, its neighbours flipped
  // into the hemisphere of key i), worked out once by PrepareRotation so that sampling only
  // evaluates it: 0.5 (c0 + c1 u + c2 u^2 + c3 u^3). AnimationClip::AddRotationKey keeps it; a curve
  // whose keys were changed without it (the counts disagree) is sampled from the keys alone.
  struct CubicSegment {
    Vec4 c[4];
  };
  std::vector<CubicSegment> rotationCubic;
  void PrepareRotation();

  Quat SampleRotation(float time) const;  // time clamped to the first/last key
  Vec3 SamplePosition(float time) const;
};

// A named moment in a clip; listeners registered on the animator under the same name are called
// when playback passes it.
struct AnimationEvent {
  float time = 0;  // seconds from the clip start, 0..length
  std::string functionName;
  int32_t hash = 0;  // StringToHash(functionName), filled by AnimationClip::AddEvent
};

class AnimationClip {
 public:
  AnimationClip(std::string name, float lengthSeconds, bool loop);

  const std::string& Name() const { return name_; }
  float Length() const { return length_; }  // seconds, > 0
  bool IsLooping() const { return loop_; }
  void SetLooping(bool loop) { loop_ = loop; }

  // Authoring. Rotation keys given as Euler degrees (applied z, then x, then y). Keys may come in
  // any order; they are sorted. Adding to a path that already has a curve extends that curve.
  BoneCurve& Curve(const std::string& path, CurveInterpolation interpolation = CurveInterpolation::Cubic);
  void AddRotationKey(const std::string& path, float time, Vec3 eulerDegrees);
  void AddRotationKey(const std::string& path, float time, Quat rotation);
  void AddPositionKey(const std::string& path, float time, Vec3 position);
  // An event at a clip time; times outside 0..length are clamped (and logged).
  void AddEvent(float time, std::string functionName);

  const std::vector<BoneCurve>& Curves() const { return curves_; }
  const std::vector<AnimationEvent>& Events() const { return events_; }  // sorted by time
  const BoneCurve* FindCurve(const std::string& path) const;
  bool HasEvent(const std::string& functionName) const;

  // Maps a playback time (seconds since the clip started, any value >= 0) to a clip time:
  // wrapped for a looping clip, clamped to the length otherwise.
  float WrapTime(float playbackTime) const;

 private:
  std::string name_;
  float length_;
  bool loop_;
  std::vector<BoneCurve> curves_;
  std::vector<AnimationEvent> events_;
};

// Euler degrees (applied z, then x, then y) to a rotation; the engine's convention.
Quat AnimEuler(Vec3 degrees);

}  // namespace Engine
