// Vectors, quaternions and the scalar helpers, with the game's conventions fixed once:
// metres and degrees; y up, z forward, x right (left-handed); Euler angles applied z, then x, then y;
// positive pitch looks down, positive yaw turns right.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>

namespace Engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;

// A linear RGBA colour, components 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Blue() { return {0, 0, 1, 1}; }
  static constexpr Color Yellow() { return {1, 0.92f, 0.016f, 1}; }
  static Color Lerp(const Color& a, const Color& b, float t);  // t clamped to 0..1
};

// An axis-aligned 2D rectangle: x, y of its lower-left corner, width and height.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  Vec2 Min() const { return {x, y}; }
  Vec2 Max() const { return {x + width, y + height}; }
  Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
};

namespace Vec3s {
inline constexpr Vec3 Zero{0, 0, 0};
inline constexpr Vec3 One{1, 1, 1};
inline constexpr Vec3 Up{0, 1, 0};
inline constexpr Vec3 Down{0, -1, 0};
inline constexpr Vec3 Forward{0, 0, 1};
inline constexpr Vec3 Back{0, 0, -1};
inline constexpr Vec3 Right{1, 0, 0};
inline constexpr Vec3 Left{-1, 0, 0};
}  // namespace Vec3s

namespace Math {

inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;
inline constexpr float Epsilon = 1.17549435e-38f;

float Clamp(float v, float lo, float hi);
int Clamp(int v, int lo, int hi);
float Clamp01(float v);
float Lerp(float a, float b, float t);  // t clamped to 0..1
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float v);  // 0..1; 0 when a == b
float LerpAngle(float a, float b, float t);    // degrees, along the shorter way
float MoveTowards(float current, float target, float maxDelta);
float MoveTowardsAngle(float current, float target, float maxDelta);
float Repeat(float t, float length);  // t wrapped into [0, length)
float PingPong(float t, float length);
float DeltaAngle(float current, float target);  // shortest signed difference, -180..180
float Sign(float v);                            // 1 for v >= 0, else -1
float SmoothStep(float from, float to, float t);
// Critically damped spring toward target; velocity is carried between calls. Finite at deltaTime 0.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                      float deltaTime);
bool Approximately(float a, float b);
int RoundToInt(float v);  // halves to even
int FloorToInt(float v);
int CeilToInt(float v);

// Vectors.
float Magnitude(Vec3 v);
float SqrMagnitude(Vec3 v);
Vec3 Normalized(Vec3 v);  // zero for a (near) zero vector
float Distance(Vec3 a, Vec3 b);
float Dot(Vec3 a, Vec3 b);
Vec3 Cross(Vec3 a, Vec3 b);
Vec3 Lerp(Vec3 a, Vec3 b, float t);  // t clamped
Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t);
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta);
Vec3 ClampMagnitude(Vec3 v, float maxLength);
Vec3 Project(Vec3 v, Vec3 onNormal);
Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal);
Vec3 Reflect(Vec3 direction, Vec3 normal);
float Angle(Vec3 from, Vec3 to);                   // unsigned degrees 0..180
float SignedAngle(Vec3 from, Vec3 to, Vec3 axis);  // degrees, sign by the axis
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed, float deltaTime);
Vec3 Slerp(Vec3 a, Vec3 b, float t);
Vec2 Lerp(Vec2 a, Vec2 b, float t);
float Magnitude(Vec2 v);
Vec2 Normalized(Vec2 v);
Vec2 MoveTowards(Vec2 current, Vec2 target, float maxDelta);

// Quaternions.
Quat Identity();
Quat Euler(Vec3 degrees);  // applied z, then x, then y
Quat Euler(float x, float y, float z);
Vec3 EulerAngles(Quat q);  // each angle in 0..360
Quat AngleAxis(float degrees, Vec3 axis);
Quat LookRotation(Vec3 forward, Vec3 up = Vec3s::Up);  // identity for a zero forward
Quat FromToRotation(Vec3 from, Vec3 to);
Quat Slerp(Quat a, Quat b, float t);  // t clamped; shorter way
Quat Lerp(Quat a, Quat b, float t);   // normalised linear, t clamped
Quat RotateTowards(Quat from, Quat to, float maxDegrees);
float Angle(Quat a, Quat b);  // degrees 0..180
Quat Inverse(Quat q);
Vec3 Rotate(Quat q, Vec3 v);
Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale);

}  // namespace Math
}  // namespace Engine
