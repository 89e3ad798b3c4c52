// The scalar, vector and quaternion helpers with the game's conventions.
#include "platform/core/math.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace Engine {

Color Color::Lerp(const Color& a, const Color& b, float t) {
  // Only t is limited; channel values outside 0..1 pass through as they are.
  t = Math::Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

namespace Math {

float Clamp(float v, float lo, float hi) {
  // NaN fails both comparisons and comes back unchanged.
  return v < lo ? lo : (v > hi ? hi : v);
}
int Clamp(int v, int lo, int hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
float Clamp01(float v) {
  return Clamp(v, 0.0f, 1.0f);
}
float Lerp(float a, float b, float t) {
  return a + (b - a) * Clamp01(t);
}
float LerpUnclamped(float a, float b, float t) {
  return a + (b - a) * t;
}
float InverseLerp(float a, float b, float v) {
  // A descending range works too: a = 10, b = 0, v = 7 gives -3 / -10 = 0.3. The equality test
  // keeps the division away from zero.
  return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
}

float Repeat(float t, float length) {
  if (length == 0) return 0;
  // floor rounds toward minus infinity, so negative input wraps upward: t = -30 with length 360
  // gives -30 + 360 = 330. The clamp catches rounding that would land just outside the range.
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
  t = Repeat(t, length * 2);
  // A triangle wave folded out of a sawtooth of twice the length: length 3 and t = 4 give 3 - |4 -
  // 3| = 2.
  return length - std::fabs(t - length);
}

float DeltaAngle(float current, float target) {
  float d = Repeat(target - current, 360.0f);
  // Differences above half a turn go the other way round: from 10 to 350 is 340, so -20. Exactly
  // 180 stays positive.
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float LerpAngle(float a, float b, float t) {
  // The result is not wrapped: halfway from 350 to 10 is 360, not 0.
  return a + DeltaAngle(a, b) * Clamp01(t);
}

float MoveTowards(float current, float target, float maxDelta) {
  // Landing on the target here prevents overshoot. A negative maxDelta never passes this test and
  // moves away from the target.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
  float d = DeltaAngle(current, target);
  // Within reach the caller's own target is returned, not its equivalent near current. From 350
  // toward 10, a step of 30 gives 10, while a step of 5 heads for 370 and gives 355.
  if (-maxDelta < d && d < maxDelta) return target;
  return MoveTowards(current, current + d, maxDelta);
}

float Sign(float v) {
  return v >= 0 ? 1.0f : -1.0f;
}

float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  // 3t² - 2t³ has zero slope at both ends, so the blend starts and stops gently; t = 0.25 becomes
  // 0.15625.
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
  // A critically damped spring solved with a rational approximation of exp; stays finite at
  // deltaTime 0 because smoothTime is kept away from 0 and the maths has no division by deltaTime.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTo = target;
  float maxChange = maxSpeed * smoothTime;
  // Limiting the distance the spring sees is what caps its speed. The target is then moved to
  // match, which is why the real one was saved in originalTo.
  change = Clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * e;
  float output = target + (change + temp) * e;
  // True when output has reached or passed the goal, whether rising or falling. Output then snaps
  // to the goal and velocity becomes 0, so the spring does not swing back.
  if ((originalTo - current > 0.0f) == (output > originalTo)) {
    output = originalTo;
    velocity = deltaTime > 0 ? (output - originalTo) / deltaTime : 0.0f;
  }
  return output;
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                      float deltaTime) {
  // Restating the target within half a turn of current makes the spring take the shorter way. The
  // result can leave 0..360: from 350 toward 10 it heads for 370.
  target = current + DeltaAngle(current, target);
  return SmoothDamp(current, target, velocity, smoothTime, maxSpeed, deltaTime);
}

bool Approximately(float a, float b) {
  // The tolerance is a millionth of the larger magnitude. The tiny floor matters at zero: without
  // it, 0 against 0 would test 0 < 0 and fail.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1.17549435e-38f * 8);
}

int RoundToInt(float v) {
  return static_cast<int>(std::nearbyint(v));
}
int FloorToInt(float v) {
  return static_cast<int>(std::floor(v));
}
int CeilToInt(float v) {
  return static_cast<int>(std::ceil(v));
}

float Magnitude(Vec3 v) {
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
float SqrMagnitude(Vec3 v) {
  return v.x * v.x + v.y * v.y + v.z * v.z;
}
Vec3 Normalized(Vec3 v) {
  float m = Magnitude(v);
  // AngleAxis, LookRotation and FromToRotation test for this zero vector to detect input without a
  // direction.
  return m > 1e-5f ? v / m : Vec3(0);
}
float Distance(Vec3 a, Vec3 b) {
  return Magnitude(a - b);
}
float Dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Cross(Vec3 a, Vec3 b) {
  return glm::cross(a, b);
}
Vec3 Lerp(Vec3 a, Vec3 b, float t) {
  return a + (b - a) * Clamp01(t);
}
Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) {
  return a + (b - a) * t;
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
  Vec3 d = target - current;
  float sq = SqrMagnitude(d);
  // Squaring loses the sign, so maxDelta is checked first; a negative one moves away from the
  // target. The zero test prevents a division by zero below.
  if (sq == 0 || (maxDelta >= 0 && sq <= maxDelta * maxDelta)) return target;
  return current + d / std::sqrt(sq) * maxDelta;
}

Vec3 ClampMagnitude(Vec3 v, float maxLength) {
  float sq = SqrMagnitude(v);
  if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
  return v;
}

Vec3 Project(Vec3 v, Vec3 onNormal) {
  float sq = Dot(onNormal, onNormal);
  if (sq < Epsilon) return Vec3(0);
  // Dividing by the squared length means onNormal need not be unit length.
  return onNormal * (Dot(v, onNormal) / sq);
}

Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal) {
  return v - Project(v, planeNormal);
}
Vec3 Reflect(Vec3 d, Vec3 n) {
  // n must be unit length: (1, -1, 0) against (0, 1, 0) gives (1, 1, 0).
  return d - 2.0f * Dot(d, n) * n;
}

float Angle(Vec3 from, Vec3 to) {
  float denom = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
  if (denom < 1e-15f) return 0;
  // Rounding can push the cosine slightly past 1, where acos returns NaN, hence the clamp.
  return std::acos(Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Rad2Deg;
}

float SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
  float a = Angle(from, to);
  // With axis up, forward to right is +90. A zero dot product counts as positive.
  float s = Sign(Dot(axis, Cross(from, to)));
  return a * s;
}

Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed,
                float deltaTime) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vec3 change = current - target;
  Vec3 originalTo = target;
  // The limit applies to the whole length, not per axis, so the direction of travel is kept.
  change = ClampMagnitude(change, maxSpeed * smoothTime);
  target = current - change;
  Vec3 temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * e;
  Vec3 output = target + (change + temp) * e;
  // Positive when output lies beyond the goal along the direction of travel.
  if (Dot(originalTo - current, output - originalTo) > 0) {
    output = originalTo;
    velocity = deltaTime > 0 ? (output - originalTo) / deltaTime : Vec3(0);
  }
  return output;
}

Vec3 Slerp(Vec3 a, Vec3 b, float t) {
  t = Clamp01(t);
  float la = Magnitude(a), lb = Magnitude(b);
  // A near-zero vector has no direction to turn, so the blend is straight. Otherwise direction
  // turns and length blends separately.
  if (la < 1e-6f || lb < 1e-6f) return Lerp(a, b, t);
  Vec3 na = a / la, nb = b / lb;
  float angle = std::acos(Clamp(Dot(na, nb), -1.0f, 1.0f));
  float len = la + (lb - la) * t;
  if (angle < 1e-5f) return Normalized(Lerp(na, nb, t)) * len;
  Vec3 axis = Cross(na, nb);
  if (SqrMagnitude(axis) < 1e-12f) {  // opposite: turn about any perpendicular axis
    // X serves unless na lies nearly along it, where the cross product would vanish.
    axis = Cross(na, std::fabs(na.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0));
  }
  Quat q = glm::angleAxis(angle * t, Normalized(axis));
  return (q * na) * len;
}

Vec2 Lerp(Vec2 a, Vec2 b, float t) {
  return a + (b - a) * Clamp01(t);
}
float Magnitude(Vec2 v) {
  return std::sqrt(v.x * v.x + v.y * v.y);
}
Vec2 Normalized(Vec2 v) {
  float m = Magnitude(v);
  return m > 1e-5f ? v / m : Vec2(0);
}
Vec2 MoveTowards(Vec2 current, Vec2 target, float maxDelta) {
  Vec2 d = target - current;
  float m = Magnitude(d);
  if (m <= maxDelta || m == 0) return target;
  return current + d / m * maxDelta;
}

Quat Identity() {
  // The constructor takes w first, here and in the other quaternions built by component.
  return Quat(1, 0, 0, 0);
}

Quat AngleAxis(float degrees, Vec3 axis) {
  Vec3 n = Normalized(axis);
  if (SqrMagnitude(n) == 0) return Identity();
  return glm::angleAxis(degrees * Deg2Rad, n);
}

Quat Euler(Vec3 d) {
  // Applied roll (z) first, then pitch (x), then yaw (y): q = qy * qx * qz.
  Quat qx = glm::angleAxis(d.x * Deg2Rad, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(d.y * Deg2Rad, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(d.z * Deg2Rad, Vec3(0, 0, 1));
  return qy * qx * qz;
}

Quat Euler(float x, float y, float z) {
  return Euler(Vec3(x, y, z));
}

static float Wrap360(float a) {
  a = std::fmod(a, 360.0f);
  // fmod keeps the sign of its input, so -90 becomes 270. A tiny negative can round up to 360
  // itself, which the next test turns into 0.
  if (a < 0) a += 360.0f;
  if (a >= 360.0f) a -= 360.0f;
  return a;
}

Vec3 EulerAngles(Quat q) {
  q = glm::normalize(q);
  // The rotation matrix of R = Ry * Rx * Rz; m[col][row] in glm.
  Mat3 m = glm::mat3_cast(q);
  // Row 1, column 2 holds -sin(pitch).
  float sp = -m[2][1];
  float x, y, z;
  if (sp >= 0.99999f || sp <= -0.99999f) {
    // Gimbal lock: fold roll into yaw.
    x = (sp > 0 ? 90.0f : -90.0f);
    // At pitch ±90 yaw and roll turn about the same line, so only their combination can be read:
    // Euler(90, 50, 20) comes back as (90, 30, 0).
    y = std::atan2(-m[0][2], m[0][0]) * Rad2Deg;
    z = 0;
  } else {
    x = std::asin(Clamp(sp, -1.0f, 1.0f)) * Rad2Deg;
    y = std::atan2(m[2][0], m[2][2]) * Rad2Deg;
    // Both arguments carry the same factor cos(pitch), which is positive here and cancels; yaw
    // works likewise.
    z = std::atan2(m[0][1], m[1][1]) * Rad2Deg;
  }
  return {Wrap360(x), Wrap360(y), Wrap360(z)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = Normalized(forward);
  if (SqrMagnitude(f) == 0) return Identity();
  Vec3 r = Cross(up, f);
  if (SqrMagnitude(r) < 1e-12f) {
    // Forward parallel to up: pick any right that is perpendicular.
    r = Cross(std::fabs(f.y) < 0.999f ? Vec3(0, 1, 0) : Vec3(1, 0, 0), f);
  }
  r = Normalized(r);
  // Up is rebuilt from f and r, so the given up is only a hint while forward is kept exactly.
  Vec3 u = Cross(f, r);
  Mat3 m(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

Quat FromToRotation(Vec3 from, Vec3 to) {
  Vec3 a = Normalized(from), b = Normalized(to);
  if (SqrMagnitude(a) == 0 || SqrMagnitude(b) == 0) return Identity();
  float d = Dot(a, b);
  if (d > 0.999999f) return Identity();
  // For opposite directions 1 + d and the cross product both vanish, so a half turn about a
  // perpendicular axis is used.
  if (d < -0.999999f) {
    Vec3 axis = Cross(Vec3(1, 0, 0), a);
    if (SqrMagnitude(axis) < 1e-6f) axis = Cross(Vec3(0, 1, 0), a);
    return glm::angleAxis(Pi, Normalized(axis));
  }
  Vec3 axis = Cross(a, b);
  // This is the half-angle quaternion before scaling: at 90 degrees d = 0, and normalising gives w
  // = cos 45.
  Quat q(1 + d, axis.x, axis.y, axis.z);
  return glm::normalize(q);
}

Quat Slerp(Quat a, Quat b, float t) {
  t = Clamp01(t);
  // q and -q are the same rotation; flipping one picks the shorter arc.
  if (glm::dot(a, b) < 0) b = -b;
  return glm::normalize(glm::slerp(a, b, t));
}

Quat Lerp(Quat a, Quat b, float t) {
  t = Clamp01(t);
  if (glm::dot(a, b) < 0) b = -b;
  Quat q(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
  return glm::normalize(q);
}

float Angle(Quat a, Quat b) {
  float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  // Very small angles read as exactly 0, which RotateTowards takes as arrival.
  return d > 0.9999999f ? 0.0f : std::acos(d) * 2.0f * Rad2Deg;
}

Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle == 0) return to;
  // An angle of 90 with a step of 30 gives t = 1/3. Slerp clamps t, so a negative step stays at
  // from.
  return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Quat Inverse(Quat q) {
  return glm::inverse(q);
}
Vec3 Rotate(Quat q, Vec3 v) {
  return q * v;
}

Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale) {
  Mat4 m = glm::mat4_cast(rotation);
  // Scaling the rotation's columns applies scale first, along the object's own axes, then
  // rotation, then position.
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = Vec4(position, 1);
  return m;
}

}  // namespace Math
}  // namespace Engine
